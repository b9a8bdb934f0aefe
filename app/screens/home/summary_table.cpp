#include "summary_table.h"

#include "summary_table_accessible.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

constexpr int kColumnShares[6] = {27, 17, 11, 17, 11, 17};
// With "Cambio", so that seven columns still fit 800 pixels.
constexpr int kComparedShares[7] = {27, 15, 9, 15, 9, 14, 11};
constexpr int kRowHeight = 48;
constexpr int kSeparatorHeight = 24;

QFont cellFont(const QFont& base, int weight, bool italic)
{
    QFont f = base;
    f.setPixelSize(16);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

QLabel* cellLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the column's share decides
    return label;
}

} // namespace

SummaryTable::SummaryTable(QColor accent, QColor buttonColor, QWidget* parent)
    : QWidget(parent), accent_(accent), buttonColor_(buttonColor)
{
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(summaryTableAccessible), true);
    setAccessibleName(QStringLiteral("Resumen de ventas"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // as high as its rows, at its width
    setFilas({});
}

void SummaryTable::setFilas(const QList<FilaTabla>& filas)
{
    // Rebuilt whole: an answer replaces every row.
    delete grid_;
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    filas_ = filas;
    columnas_ = filas.isEmpty() ? 6 : std::clamp(int(filas.first().celdas.size()), 6, 7);
    botones_ = QList<QToolButton*>(filas.size(), nullptr);
    encabezados_.clear();
    celdas_.clear();
    filasRegistros_.clear();
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    for (int column = 0; column < columnas_; ++column)
        grid_->setColumnStretch(column, columnas_ == 7 ? kComparedShares[column] : kColumnShares[column]);

    // Tab reaches the chart buttons in row order, after the controls above the table.
    QWidget* previous = previousInFocusChain();
    while (previous != this && !(previous->focusPolicy() & Qt::TabFocus))
        previous = previous->previousInFocusChain();
    const bool dark = palette().color(QPalette::Window).lightness() < 128; // for the change's colour
    for (int row = 0; row < filas.size(); ++row) {
        const FilaTabla& fila = filas[row];
        if (fila.tipo == FilaTabla::Tipo::Separador) {
            auto* band = new QWidget(this);
            band->setFixedHeight(kSeparatorHeight);
            band->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            grid_->addWidget(band, row, 0);
            continue;
        }
        grid_->setRowMinimumHeight(row, kRowHeight);
        const bool header = fila.tipo == FilaTabla::Tipo::Encabezado;
        QList<QWidget*> cells(columnas_, nullptr);
        if (header) {
            cells[0] = cellLabel(QString(), cellFont(font(), 700, true), this); // a header cell for readers
            grid_->addWidget(cells[0], row, 0);
        }
        for (int column = 1; column < columnas_; ++column) {
            auto* label = cellLabel(fila.celdas.value(column), cellFont(font(), header ? 700 : 400, header), this);
            label->setToolTip(fila.ayudas.value(column));
            label->setAccessibleDescription(fila.ayudas.value(column));
            if (const QColor trend = change_text::color(fila.tendencia, dark); column == 6 && trend.isValid()) {
                QPalette colored = label->palette();
                colored.setColor(QPalette::WindowText, trend);
                label->setPalette(colored);
            }
            cells[column] = label;
            grid_->addWidget(label, row, column);
        }
        if (header) {
            encabezados_ = cells;
            continue;
        }

        // The concept cell: the chart button, then the concept in bold, wrapped.
        const QString concepto = fila.celdas.value(0);
        auto* cell = new QWidget(this);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(6, 4, 6, 4);
        auto* button = new QToolButton(cell);
        const QString tooltip = QStringLiteral("Gráficas de ") + concepto;
        button->setToolTip(tooltip);
        button->setAccessibleName(tooltip);
        button->setIcon(icons::areaChart(Qt::white));
        button->setIconSize(QSize(18, 18));
        button->setFixedSize(32, 32);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        activateOnReturn(button);
        button->setStyleSheet(styles::roundButton(buttonColor_, 16));
        const int record = fila.indiceRegistro;
        connect(button, &QToolButton::clicked, this, [this, record] { emit graficasPulsadas(record); });
        auto* label = new QLabel(concepto, cell);
        label->setFont(cellFont(font(), 700, false));
        label->setWordWrap(true);
        QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
        wrapping.setHeightForWidth(true); // its row grows to the wrapped lines
        label->setSizePolicy(wrapping);
        layout->addWidget(button);
        layout->addWidget(label, 1);
        grid_->addWidget(cell, row, 0);
        cells[0] = cell;
        celdas_.append(cells);
        filasRegistros_.append(row);
        botones_[row] = button;
        if (previous != this)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
}

QWidget* SummaryTable::celdaRegistro(int registro, int column) const
{
    return registro == -1 ? encabezados_.value(column) : celdas_.value(registro).value(column);
}

QString SummaryTable::textoRegistro(int registro, int column) const
{
    return texto(filasRegistros_.value(registro, -1), column);
}

bool SummaryTable::posicion(const QObject* cell, int* registro, int* column) const
{
    for (int r = -1; r < registros(); ++r) {
        const QList<QWidget*>& cells = r == -1 ? encabezados_ : celdas_[r];
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c] == cell) {
                *registro = r;
                *column = c;
                return true;
            }
    }
    return false;
}

QString SummaryTable::texto(int row, int column) const
{
    return row >= 0 && row < filas_.size() ? filas_[row].celdas.value(column) : QString();
}

QColor SummaryTable::fondo(int row, int column) const
{
    if (row < 0 || row >= filas_.size())
        return {};
    switch (filas_[row].tipo) {
    case FilaTabla::Tipo::Encabezado: return column > 0 ? accent_ : QColor();
    case FilaTabla::Tipo::Registro: return filas_[row].fondo;
    case FilaTabla::Tipo::Separador: return {};
    }
    return {};
}

QToolButton* SummaryTable::botonGraficas(int row) const
{
    return botones_.value(row);
}

QRect SummaryTable::celda(int row, int column) const
{
    if (!grid_ || row < 0 || row >= grid_->rowCount())
        return {};
    // The grid gives the columns; a row is as high as the widgets it holds
    // (its own cell heights are not kept when rows grow to wrapped text).
    int top = INT_MAX, bottom = INT_MIN;
    for (int c = 0; c < grid_->columnCount(); ++c)
        if (const QLayoutItem* item = grid_->itemAtPosition(row, c)) {
            top = std::min(top, item->geometry().top());
            bottom = std::max(bottom, item->geometry().bottom());
        }
    const QRect columnRect = grid_->cellRect(0, column);
    return top > bottom ? QRect() : QRect(columnRect.left(), top, columnRect.width(), bottom - top + 1);
}

void SummaryTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int row = 0; row < filas_.size(); ++row)
        for (int column = 0; column < columnas_; ++column)
            if (const QColor color = fondo(row, column); color.isValid())
                painter.fillRect(celda(row, column), color);
}
