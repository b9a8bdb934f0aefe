/*
 * Fills the sales summary table from FilaTabla rows: header, record and separator rows each get
 * their own fonts, backgrounds and heights, and each record row's concept cell is replaced by a
 * widget with a chart button that emits graficasPulsadas with the row's record index. sizeHint
 * adds up the row heights so every row shows without scrolling, and each resize spreads the
 * viewport's width over the six columns by fixed shares.
 */
#include "summary_table.h"

#include "icons.h"
#include "keyboard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

namespace {

// The shares add up to 1; fitColumns gives column 0 the remainder instead of its own share, so
// rounding losses land there.
constexpr double kColumnShares[6] = {0.27, 0.17, 0.11, 0.17, 0.11, 0.17};

QFont cellFont(const QFont& base, int weight, bool italic)
{
    QFont f = base;
    // The cells' size is fixed at 16 pixels, whatever the table's base font size.
    f.setPixelSize(16);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

} // namespace

SummaryTable::SummaryTable(QColor accent, QColor buttonColor, QWidget* parent)
    : QTableWidget(0, 6, parent), accent_(accent), buttonColor_(buttonColor)
{
    setAccessibleName(QStringLiteral("Resumen de ventas"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);  // Tab goes on to the chart buttons
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width comes from the surrounding layout; the height is held at sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
}

void SummaryTable::setFilas(const QList<FilaTabla>& filas)
{
    clearContents();
    setRowCount(int(filas.size()));
    for (int row = 0; row < filas.size(); ++row) {
        const FilaTabla& fila = filas[row];
        // Separators are 24 pixels tall, all other rows 48, the heights sizeHint adds up.
        setRowHeight(row, fila.tipo == FilaTabla::Tipo::Separador ? 24 : 48);
        for (int column = 0; column < 6; ++column) {
            // value() gives an empty string for a column a row has no cell for.
            auto* item = new QTableWidgetItem(fila.celdas.value(column));
            item->setTextAlignment(Qt::AlignCenter);
            switch (fila.tipo) {
            case FilaTabla::Tipo::Encabezado:
                item->setFont(cellFont(font(), 700, true));
                // The header's first cell is left without the accent background.
                if (column > 0)
                    item->setBackground(accent_);
                break;
            case FilaTabla::Tipo::Registro:
                item->setFont(cellFont(font(), 400, false));
                item->setBackground(fila.fondo);
                break;
            case FilaTabla::Tipo::Separador:
                break;
            }
            setItem(row, column, item);
        }
        // Only record rows get the chart button.
        if (fila.tipo != FilaTabla::Tipo::Registro)
            continue;

        // The concept cell: the chart button, then the concept in bold. The item
        // keeps the text for assistive tools only.
        const QString concepto = fila.celdas.value(0);
        item(row, 0)->setData(Qt::AccessibleTextRole, concepto);
        item(row, 0)->setText(QString());
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(6, 0, 6, 0);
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
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: none; }"
                                             "QToolButton:focus { border: 2px solid black; }")
                                  .arg(buttonColor_.name(QColor::HexArgb)));
        // Copied by value so each button emits its own row's record index, which can differ from
        // the table row.
        const int record = fila.indiceRegistro;
        connect(button, &QToolButton::clicked, this, [this, record] { emit graficasPulsadas(record); });
        auto* label = new QLabel(concepto, cell);
        label->setFont(cellFont(font(), 700, false));
        label->setWordWrap(true);
        layout->addWidget(button);
        // The label takes the rest of the cell and wraps long concepts.
        layout->addWidget(label, 1);
        setCellWidget(row, 0, cell);
    }
    // The new rows change sizeHint, so the layout is told to ask again.
    updateGeometry();
}

QSize SummaryTable::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    // The 400 width is nominal, since the horizontal size policy is Ignored.
    return {400, height + 2};
}

QSize SummaryTable::minimumSizeHint() const
{
    // The layout can never squeeze the table below its full height.
    return sizeHint();
}

void SummaryTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Runs after the base class so the viewport's width is the new one.
    fitColumns();
}

void SummaryTable::fitColumns()
{
    const int total = viewport()->width();
    int used = 0;
    for (int column = 1; column < 6; ++column) {
        // At a viewport 800 wide, columns 1 to 5 get 136, 88, 136, 88 and 136, and column 0 gets
        // the remaining 216.
        const int w = int(total * kColumnShares[column]);
        setColumnWidth(column, w);
        used += w;
    }
    setColumnWidth(0, total - used); // the first column takes the rest
}
