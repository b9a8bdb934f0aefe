#include "selecciona_cliente.h"

#include "base/theme.h"
#include "check_list_view.h"
#include "screens/selection/logic/clientes_list_model.h"
#include "search_field.h"
#include "widgets/alert_overlay.h"
#include "widgets/error_completion.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

SeleccionaCliente::SeleccionaCliente(DataSource& fuente, const QString& filtroSucursales,
                                     SharedList<clientes>& listaClientes, QWidget* parent)
    : SelectionDialog(QStringLiteral("Busca el nombre del cliente"), new ClientesListModel(listaClientes), parent),
      fuente_(fuente), filtroSucursales_(filtroSucursales), modelo_(static_cast<ClientesListModel*>(vista()->model())),
      consultar_(new QToolButton)
{
    setAccessibleName(QStringLiteral("Clientes"));
    vista()->setAccessibleName(QStringLiteral("Clientes encontrados"));
    consultar_->setObjectName(QStringLiteral("consultarClientes"));
    consultar_->setToolTip(QStringLiteral("Consultar"));
    consultar_->setAccessibleName(QStringLiteral("Consultar"));
    consultar_->setCursor(Qt::PointingHandCursor);
    consultar_->setFocusPolicy(Qt::StrongFocus);
    consultar_->setIconSize(QSize(18, 18));
    consultar_->setFixedSize(34, 34);
    activateOnReturn(consultar_);
    campoBusqueda()->setTrailingWidget(consultar_);
    campoBusqueda()->setMaxLength(kMaximoBusqueda);
    pista()->setText(QStringLiteral("Escribe por lo menos %1 letras").arg(kMinimoBusqueda));
    QSizePolicy keepsRoom = pista()->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true); // the list does not jump at the fourth letter
    pista()->setSizePolicy(keepsRoom);

    connect(campoBusqueda(), &QLineEdit::textChanged, this, [this](const QString& texto) {
        busquedaHabilitada_ = texto.size() >= kMinimoBusqueda; // as typed: spaces count
        redraw();
    });
    // Return and the button both go through busca, whose guard ignores them below the minimum
    // length.
    connect(campoBusqueda(), &QLineEdit::returnPressed, this, &SeleccionaCliente::busca);
    connect(consultar_, &QToolButton::clicked, this, &SeleccionaCliente::busca);
    connect(vista(), &CheckListView::filaTocada, modelo_, &ClientesListModel::tocaFila);
    redraw();
}

void SeleccionaCliente::busca()
{
    if (!busquedaHabilitada_)
        return;
    // Progress is shown before the list is cleared and the query is sent.
    cargando_ = true;
    sinResultados_ = false;
    redraw();
    limpiaLista();
    consultaClientes();
}

void SeleccionaCliente::consultaClientes()
{
    // Each call takes a new turn, so the answer to any earlier call is dropped when it arrives.
    const quint64 turno = consultas_.next();
    // Unlike busca, this does not clear the list or raise cargando_ itself, and the answer is
    // appended to whatever the list already holds.
    const QString patron = u'%' + campoBusqueda()->text() + u'%';
    fuente_.getClientes(
        filtroSucursales_, patron, this,
        [this, turno](QList<clientes> respuesta) {
            if (!consultas_.accepts(turno))
                return;
            sinResultados_ = respuesta.isEmpty();
            modelo_->agrega(std::move(respuesta));
            cargando_ = false;
            redraw();
        },
        [this, turno](const BackendFailure& failure) {
            // A stale failure is dropped just like a stale answer; after a current one, cargando_
            // stays true.
            if (consultas_.accepts(turno, failure))
                errorConsulta(failure);
        });
}

void SeleccionaCliente::limpiaLista()
{
    modelo_->limpiaLista();
    redraw();
}

QStringList SeleccionaCliente::clientesString() const
{
    return modelo_->clientesString();
}

bool SeleccionaCliente::algunoSeleccionado() const
{
    return modelo_->algunoSeleccionado();
}

void SeleccionaCliente::closeEvent(QCloseEvent* event)
{
    // An answer that comes after the dialog closed changes nothing.
    consultas_.supersede();
    event->accept();
}

void SeleccionaCliente::errorConsulta(const BackendFailure& failure)
{
    // The list area keeps its progress indicator until a later query succeeds.
    AlertOverlay* alert = errorCompletion(failure, this);
    connect(alert, &AlertOverlay::closed, campoBusqueda(), [this] { campoBusqueda()->setFocus(); });
}

void SeleccionaCliente::redraw()
{
    // aspectoHabilitado_ starts at -1, which matches neither state, so the first redraw always
    // styles the button. Later redraws restyle it only when the enabled state changes.
    if (aspectoHabilitado_ != int(busquedaHabilitada_)) {
        aspectoHabilitado_ = int(busquedaHabilitada_);
        const auto theme = FFTheme::of(this);
        const QColor fondo = busquedaHabilitada_ ? theme->primaryColor : QColor(0x61, 0x61, 0x61);
        const QColor icono = busquedaHabilitada_ ? QColor(Qt::black) : QColor(0xC8, 0xC8, 0xC8);
        consultar_->setIcon(icons::search(icono));
        // 17 is half of the button's 34 px side.
        consultar_->setStyleSheet(styles::roundButton(fondo, 17));
    }
    pista()->setVisible(!busquedaHabilitada_);
    vista()->setAviso(sinResultados_ ? QStringLiteral("Sin resultados") : QString());
    muestraProgreso(cargando_);
}
