/*
 * Builds the frame shared by the selection dialogs: a search field with its hint, a stacked area
 * holding either the check list or a progress indicator, and a "Seleccionar" button, all inside a
 * transparent scroll area. Subclasses pass in their model, which the dialog adopts, and supply
 * algunoSeleccionado and resultado. seleccionar either shows an alert or emits seleccionado with
 * the result. The stacked area's height follows the window's height on every show and resize, and
 * an accessibility factory, installed once, reports each SelectionDialog as a modal dialog.
 */
#include "selection_dialog.h"

#include "base/theme.h"
#include "check_list_view.h"
#include "search_field.h"
#include "widgets/alert_overlay.h"
#include "widgets/circular_progress.h"
#include "widgets/herramientas.h"
#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A modal dialog to screen readers, though it is drawn as a sheet in the window.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

// Returning nullptr for any other object leaves it to the other factories and to Qt's default
// interfaces.
QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* dialog = qobject_cast<SelectionDialog*>(object))
        return new DialogAccessible(dialog);
    return nullptr;
}

} // namespace

SelectionDialog::SelectionDialog(const QString& etiquetaBusqueda, QAbstractItemModel* modelo, QWidget* parent)
    : QWidget(parent)
{
    // The function-local static runs the installation once for all dialogs; the comma expression
    // gives the static a value to hold.
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    const auto theme = FFTheme::of(this);
    // The dialog owns the model, so the model is deleted along with it.
    modelo->setParent(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector also makes the scroll area's viewport and the column inside it transparent.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // This widget has no parent until scroll->setWidget takes it at the end.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The field and its hint close together, so that the column still fits a sheet at 600 px.
    auto* campo = new QVBoxLayout;
    campo->setSpacing(2);
    busqueda_ = new SearchField(etiquetaBusqueda, theme->primaryColor, column);
    campo->addWidget(busqueda_);
    pista_ = new QLabel(column);
    pista_->setObjectName(QStringLiteral("pistaBusqueda"));
    pista_->setIndent(13); // under the field's text
    QFont small = pista_->font();
    small.setPixelSize(12);
    pista_->setFont(small);
    QPalette grey = pista_->palette();
    grey.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    pista_->setPalette(grey);
    pista_->hide();
    campo->addWidget(pista_);
    layout->addLayout(campo);

    area_ = new QStackedWidget(column);
    vista_ = new CheckListView(theme->primaryColor, area_);
    vista_->setModel(modelo);
    progreso_ = new CircularProgress(theme->primaryColor, area_);
    area_->addWidget(vista_);
    area_->addWidget(progreso_);
    layout->addWidget(area_);

    seleccionar_ = new QPushButton(QStringLiteral("Seleccionar"), column);
    seleccionar_->setObjectName(QStringLiteral("seleccionar"));
    // The button is not made an auto-default button; activateOnReturn is applied to it instead.
    seleccionar_->setAutoDefault(false);
    seleccionar_->setCursor(Qt::PointingHandCursor);
    activateOnReturn(seleccionar_);
    QFont f = seleccionar_->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Bold);
    seleccionar_->setFont(f);
    seleccionar_->setStyleSheet(styles::dialogButton(theme->tertiaryColor));
    connect(seleccionar_, &QPushButton::clicked, this, &SelectionDialog::seleccionar);
    layout->addWidget(seleccionar_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    scroll->setWidget(column);

    // Focus given to the dialog lands in the search field.
    setFocusProxy(busqueda_);
}

void SelectionDialog::muestraProgreso(bool cargando)
{
    // Focus is read before the switch, because the list loses it once hidden.
    const bool tenia = vista_->hasFocus();
    area_->setCurrentWidget(cargando ? static_cast<QWidget*>(progreso_) : vista_);
    if (cargando && tenia)
        busqueda_->setFocus(); // focus never stays on a hidden list
}

void SelectionDialog::seleccionar()
{
    if (!algunoSeleccionado()) {
        AlertOverlay* alert
            = Herramientas::mensaje(QString(), QStringLiteral("Selecciona por lo menos una casilla"), false, this);
        // Once the alert closes, focus goes back to the button that raised it.
        connect(alert, &AlertOverlay::closed, seleccionar_, [this] { seleccionar_->setFocus(); });
        return;
    }
    emit seleccionado(resultado());
}

void SelectionDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ajustaAltura();
}

void SelectionDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ajustaAltura();
}

void SelectionDialog::ajustaAltura()
{
    // The + 0.5 before truncation rounds the height to the nearest pixel.
    area_->setFixedHeight(int(window()->height() * kListShare + 0.5));
}
