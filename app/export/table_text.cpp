#include "table_text.h"

#include <QLocale>
#include <QMimeData>

namespace table_text {
namespace {

// A spreadsheet reads a text that begins with one of these as a formula. The
// apostrophe keeps it a text; numbers never get one.
QString asText(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? u'\'' + text : text;
}

QString csvField(const ExportCell& cell)
{
    switch (cell.kind) {
    case ExportCell::Kind::Empty:
        return {};
    case ExportCell::Kind::Number:
        // The shortest text that reads back as the same double, never in exponent form.
        return QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
    case ExportCell::Kind::Date:
        return cell.date.toString(Qt::ISODate);
    case ExportCell::Kind::Text:
        break;
    }
    QString text = asText(cell.shown);
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

void appendRecord(QString& out, const QStringList& fields)
{
    out += fields.join(u',');
    out += QStringLiteral("\r\n");
}

// A tab or a line break inside a cell would split it when pasted.
QString flat(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// The <table> element alone; the lines above the table (the filters and
// periods) as its caption, so that a pasted table says what it shows.
QString tableElement(const ExportTable& table)
{
    QString out = QStringLiteral("<table>");
    if (!table.about.isEmpty()) {
        QStringList lines;
        for (const auto& [label, cell] : table.about)
            lines << label.toHtmlEscaped() + QStringLiteral(": ") + cell.shown.toHtmlEscaped();
        out += QStringLiteral("<caption style=\"text-align:left\">") + lines.join(QStringLiteral("<br>"))
            + QStringLiteral("</caption>");
    }
    out += QStringLiteral("<thead><tr>");
    for (const QString& h : table.headers)
        out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr></thead><tbody>");
    for (const auto& row : table.rows) {
        out += QStringLiteral("<tr>");
        for (const ExportCell& cell : row)
            out += (cell.kind == ExportCell::Kind::Number ? QStringLiteral("<td style=\"text-align:right\">")
                                                          : QStringLiteral("<td>"))
                + cell.shown.toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</tbody></table>");
    return out;
}

} // namespace

QByteArray csv(const ExportTable& table)
{
    QString out;
    QStringList header;
    for (const QString& h : table.headers)
        header << csvField(ExportCell::text(h));
    appendRecord(out, header);
    for (const auto& row : table.rows) {
        QStringList fields;
        for (const ExportCell& cell : row)
            fields << csvField(cell);
        appendRecord(out, fields);
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QString tabSeparated(const ExportTable& table)
{
    QString out;
    QStringList header;
    for (const QString& h : table.headers)
        header << flat(asText(h));
    out += header.join(u'\t') + u'\n';
    for (const auto& row : table.rows) {
        QStringList cells;
        for (const ExportCell& cell : row)
            cells << flat(cell.kind == ExportCell::Kind::Text ? asText(cell.shown) : cell.shown);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QString html(const ExportTable& table)
{
    return QStringLiteral("<meta charset=\"utf-8\">") + tableElement(table);
}

QString htmlPage(const ExportTable& table)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>")
        + table.sheet.toHtmlEscaped() + QStringLiteral("</title></head><body>") + tableElement(table)
        + QStringLiteral("</body></html>\n");
}

QMimeData* mimeData(const ExportTable& table)
{
    auto* data = new QMimeData;
    data->setText(tabSeparated(table));
    data->setHtml(html(table));
    return data;
}

} // namespace table_text
