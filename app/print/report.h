// A printed report: plain blocks (a title, labelled lines, text, a table,
// drawings) laid out on pages of any size, with a footer on every page.
// Lengths are in units of 1/96 inch, the screen's logical pixel, so that the
// screens' font sizes read the same on paper. No widget in it: the report
// paints on any paged device (a printer, a PDF writer).
#pragma once

#include "base/app_export.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class QPagedPaintDevice;
class QPainter;

namespace report {

struct TextStyle {
    int size = 12; // 1/96 inch
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
};

struct Cell {
    QString text;
    Qt::Alignment alignment = Qt::AlignCenter;
    TextStyle style;
    QColor background; // none when invalid
};

// Splits between rows only; its header row repeats at the top of each page it reaches.
struct Table {
    QList<double> shares; // each column's share of the width
    QList<Cell> header;
    struct Row {
        QList<Cell> cells; // none: an empty band
        QColor background;
    };
    QList<Row> rows;
    double minimumRowHeight = 28;
    double bandHeight = 16;
};

struct Text {
    QString text;
    TextStyle style;
};

// "Label  value" lines, the labels in a column of their own.
struct Fields {
    QList<QPair<QString, QString>> lines;
    TextStyle style;
};

// A picture that paints itself into the rectangle it is given, as high as a
// share of the page's printable height.
struct Drawing {
    double pageShare = 0.5;
    std::function<void(QPainter& painter, const QRectF& area)> paint;
};

using Block = std::variant<Text, Fields, Table, Drawing>;

struct Report {
    QString title; // the PDF's title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Block> blocks;
    QDateTime printedAt = QDateTime::currentDateTime(); // the footer's date
};

// The program's font family at a size, weight and slant.
TALVORO_APP_EXPORT QFont font(const TextStyle& style);

// "Talvoro · Página 2 de 3".
QString pageFooter(int page, int pages);
// "Impreso el 15 de diciembre de 2026, 14:05".
QString printedFooter(const QDateTime& at);

// Told after each page is painted: the pages done and how many there are.
// Answering false stops the work there (render then gives kDetenido).
using Progress = std::function<bool(int done, int pages)>;
inline const QString kDetenido = QStringLiteral("se detuvo a petición.");

// Paints every page on a device that is not yet painted on; the reason when
// the device refuses to be painted on or reports an error. Safe on a worker
// thread for a device made there (a PDF writer), as the drawings copy their data.
std::optional<QString> render(const Report& report, QPagedPaintDevice& device, const Progress& progress = {});

// The report as PDF bytes on the given paper; the reason when it fails.
std::optional<QString> pdf(const Report& report, const QPageLayout& layout, QByteArray* bytes,
                           const Progress& progress = {});

} // namespace report
