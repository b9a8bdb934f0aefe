// A table to take elsewhere: a few labelled lines above it, a header and rows
// of typed cells. Plain data: the screens fill it with what they show, the
// writers (CSV, XLSX, clipboard) read it.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

struct ExportCell {
    enum class Kind { Empty, Text, Number, Date };

    Kind kind = Kind::Empty;
    QString shown;       // the text as the screen shows it
    double number = 0;   // full value of a number
    QDate date;          // a date
    QString sheetFormat; // spreadsheet number format of a number or date ("#,##0", "d mmm yyyy")

    static ExportCell text(QString value)
    {
        ExportCell cell;
        cell.kind = Kind::Text;
        cell.shown = std::move(value);
        return cell;
    }
    // A missing value stays an empty cell rather than becoming zero.
    static ExportCell value(std::optional<double> value, QString shown, QString sheetFormat)
    {
        ExportCell cell;
        if (!value)
            return cell;
        cell.kind = Kind::Number;
        cell.number = *value;
        cell.shown = std::move(shown);
        cell.sheetFormat = std::move(sheetFormat);
        return cell;
    }
    static ExportCell day(QDate date, QString shown, QString sheetFormat)
    {
        ExportCell cell;
        if (!date.isValid())
            return cell;
        cell.kind = Kind::Date;
        cell.date = date;
        cell.shown = std::move(shown);
        cell.sheetFormat = std::move(sheetFormat);
        return cell;
    }
};

struct ExportTable {
    QString sheet;                           // the XLSX sheet's name
    QList<QPair<QString, ExportCell>> about; // labelled lines above the table (XLSX; the HTML's caption)
    QStringList headers;
    QList<QList<ExportCell>> rows;
};
