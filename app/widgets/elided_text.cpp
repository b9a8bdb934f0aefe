/*
 * Lays text out with QTextLayout at a given width into at most maxLines lines, the last holding
 * the rest of the text elided with an ellipsis. drawElidedText paints those lines centred
 * vertically in a box, and elidedTextHeight measures through the same wrappedLines, so the height
 * measured matches what is drawn.
 */
#include "elided_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

QStringList wrappedLines(const QFont& font, int width, const QString& text, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // On the last allowed line all remaining text, whitespace collapsed, is elided to one
        // line; with maxLines 1 that is the first line.
        if (lines.size() == maxLines - 1) {
            const QFontMetrics metrics(font);
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the spaces where a line was broken.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

void drawElidedText(QPainter& painter, const QRect& box, const QString& text, int maxLines, Qt::Alignment alignment)
{
    const QStringList lines = wrappedLines(painter.font(), box.width(), text, maxLines);
    const int lineHeight = painter.fontMetrics().lineSpacing();
    // For a box 40 high and two 16-pixel lines the first line starts 4 below its top; more lines
    // than fit give a negative offset and overflow both edges.
    int y = box.top() + (box.height() - lineHeight * int(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight), int(alignment | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

int elidedTextHeight(const QFont& font, int width, const QString& text, int maxLines)
{
    // At least one line, so empty text still takes one line's height.
    return QFontMetrics(font).lineSpacing() * std::max<int>(1, int(wrappedLines(font, width, text, maxLines).size()));
}
