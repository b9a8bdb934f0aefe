// The module that writes Excel workbooks with libxlsxwriter. The application
// library loads it the first time a workbook is built (see xlsx_book.h).
#include "export_table.h"

#include <QtGlobal>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

namespace {

class Book {
public:
    Book(const char* path, const char* scratchFolder)
    {
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(scratchFolder);
        book_ = workbook_new_opt(path, &options);
        if (book_) {
            bold_ = workbook_add_format(book_);
            format_set_bold(bold_);
        }
    }

    bool isOpen() const { return book_ != nullptr; }

    lxw_worksheet* addSheet(const QString& name)
    {
        const QByteArray utf8 = name.toUtf8();
        return workbook_add_worksheet(book_, utf8.isEmpty() ? nullptr : utf8.constData());
    }

    lxw_format* bold() const { return bold_; }

    lxw_format* numberFormat(const QString& pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto& slot = formats_[pattern];
        if (!slot) {
            slot = workbook_add_format(book_);
            format_set_num_format(slot, pattern.toUtf8().constData());
        }
        return slot;
    }

    void note(lxw_error error)
    {
        if (error != LXW_NO_ERROR && first_ == LXW_NO_ERROR)
            first_ = error;
    }

    // Writes the file; the first error met on the way, if any, wins.
    lxw_error close()
    {
        note(workbook_close(book_));
        book_ = nullptr;
        return first_;
    }

private:
    lxw_workbook* book_ = nullptr;
    lxw_format* bold_ = nullptr;
    std::map<QString, lxw_format*> formats_;
    lxw_error first_ = LXW_NO_ERROR;
};

lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const ExportCell& cell, Book& book)
{
    switch (cell.kind) {
    case ExportCell::Kind::Empty:
        return LXW_NO_ERROR;
    case ExportCell::Kind::Text:
        return worksheet_write_string(sheet, row, column, cell.shown.toUtf8().constData(), nullptr);
    case ExportCell::Kind::Number:
        return worksheet_write_number(sheet, row, column, cell.number, book.numberFormat(cell.sheetFormat));
    case ExportCell::Kind::Date: {
        lxw_datetime date{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
        return worksheet_write_datetime(sheet, row, column, &date, book.numberFormat(cell.sheetFormat));
    }
    }
    return LXW_NO_ERROR;
}

} // namespace

extern "C" Q_DECL_EXPORT bool talvoro_write_xlsx(const ExportTable* table, const char* path, const char* scratchFolder,
                                                 QString* error)
{
    Book book(path, scratchFolder);
    if (!book.isOpen()) {
        *error = QStringLiteral("No se pudo crear el libro de Excel.");
        return false;
    }
    lxw_worksheet* sheet = book.addSheet(table->sheet);
    if (!sheet) {
        book.close();
        *error = QStringLiteral("No se pudo crear la hoja «%1».").arg(table->sheet);
        return false;
    }

    // Column widths in characters, from the header and the texts the cells show.
    QList<int> widths(std::max<qsizetype>(table->headers.size(), 1), 8);
    const auto widen = [&](qsizetype column, const QString& text) {
        if (column < widths.size())
            widths[column] = std::max(widths[column], int(text.size()) + 2);
    };

    lxw_row_t row = 0;
    for (const auto& [label, value] : table->about) {
        book.note(worksheet_write_string(sheet, row, 0, label.toUtf8().constData(), book.bold()));
        book.note(writeCell(sheet, row, 1, value, book));
        widen(0, label);
        ++row;
    }
    if (!table->about.isEmpty())
        ++row; // an empty line between the block and the table

    const lxw_row_t headerRow = row;
    for (qsizetype c = 0; c < table->headers.size(); ++c) {
        book.note(
            worksheet_write_string(sheet, row, lxw_col_t(c), table->headers[c].toUtf8().constData(), book.bold()));
        widen(c, table->headers[c]);
    }
    ++row;
    for (const auto& cells : table->rows) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            book.note(writeCell(sheet, row, lxw_col_t(c), cells[c], book));
            widen(c, cells[c].shown);
        }
        ++row;
    }
    int widthPixels = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        const int width = std::min(widths[c], 60);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        widthPixels += width * 7 + 5; // a column of n characters, as the spreadsheet draws it
    }
    worksheet_freeze_panes(sheet, headerRow + 1, 0);

    // Printed on Letter, the size used in Mexico: across when the table is
    // wider than tall, every column on one page wide, and the header again on
    // each page.
    worksheet_set_paper(sheet, 1);
    if (widthPixels > int(row) * 20) // rows of the default height
        worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    book.note(worksheet_repeat_rows(sheet, headerRow, headerRow));

    const lxw_error result = book.close();
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}
