// The parts of a zip container, read from its central directory and
// inflated: enough to check a workbook that was just written.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace zip_parts {

// Every part's name and content, or nothing when the container is damaged
// (bad headers, a part that does not inflate to its recorded size).
std::optional<QList<QPair<QString, QByteArray>>> read(const QByteArray& zip);

// Why a workbook is not whole: a damaged container, or an XML part that ends
// before its document does. Nothing when every part is complete.
std::optional<QString> incompleteWorkbook(const QByteArray& zip);

} // namespace zip_parts
