/*
 * Lays a Report's blocks out on pages and paints them on any paged device, in units of 1/96 inch.
 * paginate measures every block once and cuts the report into pages of pieces, keeping each
 * table's header and row heights in a Layout. render then walks those pages, drawing each piece at
 * the top it was given and with the same heights, so drawing cannot drift from placement. A band
 * at the bottom of every page is kept free for the footer, which is drawn after the page's pieces.
 * pdf is render aimed at a PDF writer that fills a byte array.
 */
#include "report.h"

#include "base/formats.h"

#include <QBuffer>
#include <QHash>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace report {
namespace {

// kPadX and kPadY are taken off each side of a cell, so a cell's text wraps in its width less 12
// and its box is its text height plus 10.
constexpr double kPadX = 6, kPadY = 5; // inside a table cell
constexpr double kGap = 14;            // between blocks
// Subtracted from the printable height to give the body that paginate fills; drawFooter draws only
// inside this band.
constexpr double kFooterBand = 30;     // the footer's room at the bottom of each page
const TextStyle kFooterStyle{11, QFont::Normal, false};
const QColor kFooterInk(0x55, 0x55, 0x55);

// What one page shows of one block: for a table, its header and rows [firstRow, endRow).
struct Piece {
    int block = 0;
    double top = 0;
    double height = 0;
    int firstRow = 0;
    int endRow = 0;
};
using Page = QList<Piece>;

// The pages, and every table's heights, measured once for both placing and drawing:
// by table block, its header's height, then each row's.
struct Layout {
    QList<Page> pages;
    QHash<int, QList<double>> heights;
};

// Font metrics by style, made once per report rather than once per cell,
// with the height of one wrapped line of each.
class Metrics {
public:
    struct Font {
        QFontMetricsF metrics;
        double line;
    };

    const Font& of(const TextStyle& style)
    {
        // Packs the style into one key: size times 2000, plus twice the weight's integer, plus 1
        // when italic. Keys stay distinct while that integer is below 1000.
        const int key = style.size * 2000 + int(style.weight) * 2 + (style.italic ? 1 : 0);
        auto it = known_.find(key);
        if (it == known_.end()) {
            const QFontMetricsF metrics(font(style));
            const double line
                = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextWordWrap, QStringLiteral("Ág")).height();
            it = known_.emplace(key, Font{metrics, line});
        }
        return *it;
    }

private:
    QHash<int, Font> known_;
};

// Height of text wrapped to width in the style; sharing metrics across calls avoids building font
// metrics for every cell.
double textHeight(Metrics& metrics, const QString& text, const TextStyle& style, double width)
{
    const Metrics::Font& of = metrics.of(style);
    // An empty text is as high as one line of its font.
    if (text.isEmpty())
        return of.metrics.height();
    // Most cells hold one short line: its advance tells without laying the text out.
    if (!text.contains(u'\n') && of.metrics.horizontalAdvance(text) <= width)
        return of.line;
    // The width is raised to at least 1 so the wrapping layout always gets a positive width.
    return of.metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text).height();
}

// For callers without a shared Metrics; each call builds its metrics anew.
double textHeight(const QString& text, const TextStyle& style, double width)
{
    Metrics metrics;
    return textHeight(metrics, text, style, width);
}

// Splits width among the columns in proportion to their shares: shares {1, 3} on 400 give 100 and
// 300. When the shares sum to zero or less, every column is 0 wide.
QList<double> columnWidths(const Table& table, double width)
{
    double total = 0;
    for (double share : table.shares)
        total += share;
    QList<double> widths;
    for (double share : table.shares)
        widths << (total > 0 ? width * share / total : 0);
    return widths;
}

// A row is as high as its tallest cell's wrapped text plus 10 of padding, never below minimum:
// text 14 high gives 24, raised to a minimum of 28. Cells beyond the last column width are not
// measured, as drawTable draws none there either.
double rowHeight(Metrics& metrics, const QList<Cell>& cells, const QList<double>& widths, double minimum)
{
    double height = minimum;
    for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c)
        height
            = std::max(height, textHeight(metrics, cells[c].text, cells[c].style, widths[c] - 2 * kPadX) + 2 * kPadY);
    return height;
}

// The widest label in the bold face it is drawn in, plus 16 between the labels and the values.
double labelColumn(const Fields& fields)
{
    TextStyle bold = fields.style;
    bold.weight = QFont::Bold;
    const QFontMetricsF metrics(font(bold));
    double widest = 0;
    for (const auto& line : fields.lines)
        widest = std::max(widest, metrics.horizontalAdvance(line.first));
    return widest + 16;
}

// Sums exactly what drawFields advances by, each value wrapped to the width left after the labels
// plus 2 between lines; any difference would let the block overrun its piece.
double fieldsHeight(const Fields& fields, double width)
{
    const double labels = labelColumn(fields);
    double height = 0;
    for (const auto& line : fields.lines)
        height += textHeight(line.second, fields.style, width - labels) + 2;
    return height;
}

// Blocks one after another down the page; a block that does not fit goes to
// the next page, a table row by row with its header on top of each page.
Layout paginate(const Report& report, const QSizeF& printable)
{
    const double width = printable.width();
    // The body is the printable height less the footer band, at least 1.
    const double body = std::max(1.0, printable.height() - kFooterBand);
    Layout layout;
    QList<Page>& pages = layout.pages;
    pages.append(Page());
    Metrics metrics;
    // y is where the next piece starts on the current page; place adds the piece's height and
    // kGap, so the last piece on a page is followed by a gap too.
    double y = 0;
    const auto place = [&](Piece piece) {
        pages.last().append(piece);
        y += piece.height + kGap;
    };
    const auto newPage = [&] {
        pages.append(Page());
        y = 0;
    };
    for (int b = 0; b < report.blocks.size(); ++b) {
        const Block& block = report.blocks[b];
        if (const auto* table = std::get_if<Table>(&block)) {
            const QList<double> widths = columnWidths(*table, width);
            const double header = rowHeight(metrics, table->header, widths, table->minimumRowHeight);
            // Stored by block index, header first, so drawTable reads row r at r + 1 exactly as
            // measured here.
            QList<double>& measured = layout.heights[b];
            measured.reserve(table->rows.size() + 1);
            measured << header;
            for (const Table::Row& row : table->rows)
                measured << (row.cells.isEmpty() ? table->bandHeight
                                                 : rowHeight(metrics, row.cells, widths, table->minimumRowHeight));
            const auto heights = [&measured](qsizetype r) { return measured[r + 1]; };
            const qsizetype count = table->rows.size();
            int row = 0;
            // A do-while, so that a table with no rows still places its header once.
            do {
                const double first = row < count ? heights(row) : 0;
                // The table continues on a new page unless its header and next row fit below y; at
                // a page's top it stays. Example: body 900, y 800, header 30, row 100: 930 exceeds
                // 900, so a new page.
                if (y > 0 && y + header + first > body)
                    newPage();
                Piece piece{b, y, header, row, row};
                // At least one row per page, however high, so that the table always ends.
                while (piece.endRow < count
                       && (piece.endRow == row || y + piece.height + heights(piece.endRow) <= body))
                    piece.height += heights(piece.endRow++);
                row = piece.endRow;
                place(piece);
                // Only while rows remain, so no empty page follows a table's last piece.
                if (row < count)
                    newPage();
            } while (row < count);
            continue;
        }
        double height = 0;
        if (const auto* text = std::get_if<Text>(&block))
            height = textHeight(metrics, text->text, text->style, width);
        else if (const auto* fields = std::get_if<Fields>(&block))
            height = fieldsHeight(*fields, width);
        else if (const auto* drawing = std::get_if<Drawing>(&block))
            height = std::min(body, drawing->pageShare * body);
        // A block already at the top of a page stays there even when taller than the body, so
        // pagination always ends.
        if (y > 0 && y + height > body)
            newPage();
        place({b, y, height});
    }
    return layout;
}

void drawCell(QPainter& painter, const Cell& cell, const QRectF& box)
{
    if (cell.background.isValid())
        painter.fillRect(box, cell.background);
    painter.setFont(font(cell.style));
    // The text is inset by the padding rowHeight allowed and wraps as textHeight measured it; the
    // background fills the whole cell box.
    painter.drawText(box.adjusted(kPadX, kPadY, -kPadX, -kPadY), int(cell.alignment) | Qt::TextWordWrap, cell.text);
}

// heights: the table's header, then each row, as paginate measured them.
void drawTable(QPainter& painter, const Table& table, const QList<double>& heights, const Piece& piece, double width)
{
    const QList<double> widths = columnWidths(table, width);
    const auto drawRow = [&](const QList<Cell>& cells, QColor background, double top, double height) {
        // The row's background spans the table's full width, under any cell backgrounds.
        if (background.isValid())
            painter.fillRect(QRectF(0, top, width, height), background);
        double x = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            // Columns past the row's last cell stay blank but still move x along.
            if (c < cells.size())
                drawCell(painter, cells[c], QRectF(x, top, widths[c], height));
            x += widths[c];
        }
    };
    double y = piece.top;
    // Each piece begins with the header, which repeats it at the top of every page the table
    // reaches.
    drawRow(table.header, QColor(), y, heights[0]);
    y += heights[0];
    for (int r = piece.firstRow; r < piece.endRow; ++r) {
        const Table::Row& row = table.rows[r];
        const double height = heights[r + 1];
        // A band row draws nothing but still advances y by its band height.
        if (!row.cells.isEmpty())
            drawRow(row.cells, row.background, y, height);
        y += height;
    }
}

void drawFields(QPainter& painter, const Fields& fields, double top, double width)
{
    TextStyle bold = fields.style;
    bold.weight = QFont::Bold;
    const double labels = labelColumn(fields);
    double y = top;
    for (const auto& line : fields.lines) {
        // Measured as fieldsHeight measured it; the label and the value share this height.
        const double height = textHeight(line.second, fields.style, width - labels);
        painter.setFont(font(bold));
        painter.drawText(QRectF(0, y, labels, height), Qt::AlignLeft | Qt::AlignTop, line.first);
        painter.setFont(font(fields.style));
        painter.drawText(QRectF(labels, y, width - labels, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         line.second);
        y += height + 2;
    }
}

void drawFooter(QPainter& painter, const Report& report, int page, int pages, const QSizeF& printable)
{
    // The rule sits 8 into the footer band: on a printable height of 1000 it lies at 978, and the
    // text band runs from 980 to 1000.
    const double top = printable.height() - kFooterBand + 8;
    painter.setPen(QPen(kFooterInk, 0.75));
    painter.drawLine(QPointF(0, top), QPointF(printable.width(), top));
    painter.setFont(font(kFooterStyle));
    const QRectF band(0, top + 2, printable.width(), printable.height() - top - 2);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, pageFooter(page, pages));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, printedFooter(report.printedAt));
}

QSizeF printableSize(const QPageLayout& layout)
{
    // paintRect is the page less its margins; its size in inches times 96 gives layout units, so
    // 6.5 inches across is 624.
    const QRectF inches = layout.paintRect(QPageLayout::Inch);
    return inches.size() * 96;
}

} // namespace

QFont font(const TextStyle& style)
{
    QFont f = QGuiApplication::font();
    // In pixels, which under render's scaling are 1/96 inch, the unit of TextStyle.size.
    f.setPixelSize(style.size);
    f.setWeight(style.weight);
    f.setItalic(style.italic);
    // Paper shows the outlines as drawn; the layout measures them the same way.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString pageFooter(int page, int pages)
{
    return QStringLiteral("Talvoro · Página %1 de %2").arg(page).arg(pages);
}

QString printedFooter(const QDateTime& at)
{
    return QStringLiteral("Impreso el %1, %2")
        .arg(formats::dateSkeleton(at.date(), "yMMMMd", "es_MX"), at.time().toString(QStringLiteral("HH:mm")));
}

std::optional<QString> render(const Report& report, QPagedPaintDevice& device, const Progress& progress)
{
    const QSizeF printable = printableSize(device.pageLayout());
    // Pagination runs before the painter begins.
    const Layout layout = paginate(report, printable);
    const QList<Page>& pages = layout.pages;
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("no se pudo empezar a escribir las páginas.");
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The device starts with its first page; each later page is asked for before anything is
        // drawn on it.
        if (p > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("no se pudo empezar la página %1.").arg(p + 1);
        }
        painter.save();
        // The scale maps 1/96 inch onto the device's logical resolution, and the surrounding save
        // and restore keep it from compounding page after page: at 1200 DPI one unit is 12.5
        // device pixels.
        painter.scale(device.logicalDpiX() / 96.0, device.logicalDpiY() / 96.0);
        for (const Piece& piece : pages[p]) {
            // Set again before each piece, since table cells, field lines and drawings change the
            // pen or brush.
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            const Block& block = report.blocks[piece.block];
            if (const auto* table = std::get_if<Table>(&block)) {
                drawTable(painter, *table, layout.heights[piece.block], piece, printable.width());
            } else if (const auto* text = std::get_if<Text>(&block)) {
                painter.setFont(font(text->style));
                // Drawn in the rectangle paginate measured, with the same width and wrapping.
                painter.drawText(QRectF(0, piece.top, printable.width(), piece.height),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text->text);
            } else if (const auto* fields = std::get_if<Fields>(&block)) {
                drawFields(painter, *fields, piece.top, printable.width());
            } else if (const auto* drawing = std::get_if<Drawing>(&block)) {
                const QRectF area(0, piece.top, printable.width(), piece.height);
                // The clip, undone after, keeps the drawing inside its area and off later pieces
                // and the footer.
                painter.save();
                painter.setClipRect(area);
                if (drawing->paint)
                    drawing->paint(painter, area);
                painter.restore();
            }
        }
        drawFooter(painter, report, int(p + 1), int(pages.size()), printable);
        painter.restore();
        // Progress hears of a page only once its footer is drawn; a false answer ends painting
        // there and returns kDetenido.
        if (progress && !progress(int(p + 1), int(pages.size()))) {
            painter.end();
            return kDetenido;
        }
    }
    if (!painter.end())
        return QStringLiteral("no se pudieron terminar las páginas.");
    return std::nullopt;
}

std::optional<QString> pdf(const Report& report, const QPageLayout& layout, QByteArray* bytes, const Progress& progress)
{
    // The byte array is emptied, then filled through a buffer writing into it; the page layout set
    // on the writer is what render reads back to size the pages.
    bytes->clear();
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(layout);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Talvoro"));
    return render(report, writer, progress);
}

} // namespace report
