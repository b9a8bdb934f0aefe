/*
 * Reads a zip archive held in memory through its central directory and checks that a just-written
 * workbook is whole. read() finds the end record, follows each directory entry to its local header
 * and inflates the data with zlib; any inconsistency fails the whole read rather than returning
 * some of the parts. incompleteWorkbook() runs read() and then parses every XML and relationships
 * part to its end, so a part cut short shows up as an XML error.
 */
#include "zip_parts.h"

#include <QXmlStreamReader>

#include <zlib.h>

namespace zip_parts {
namespace {

// Little-endian: the highest byte is taken first and shifted down, so bytes 01 02 give 0x0201.
quint32 le(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

std::optional<QByteArray> inflated(const QByteArray& zip, qsizetype at, quint32 packed, quint32 size, quint32 method)
{
    if (at < 0 || at + qsizetype(packed) > zip.size())
        return std::nullopt;
    // Method 0 stores the data as is, so its packed and full sizes must agree.
    if (method == 0)
        return packed == size ? std::optional(zip.mid(at, packed)) : std::nullopt;
    if (method != 8)
        return std::nullopt;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    // A negative window size asks zlib for a raw deflate stream, the form zip entries carry, with
    // no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + at));
    stream.avail_in = packed;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    const int result = inflate(&stream, Z_FINISH);
    // The stream must both finish and fill exactly the recorded size.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional(out) : std::nullopt;
}

} // namespace

std::optional<QList<QPair<QString, QByteArray>>> read(const QByteArray& zip)
{
    // The end record: its signature, then the entry count and the directory's offset.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // 22 bytes is the end record's fixed length.
    if (end < 0 || end + 22 > zip.size())
        return std::nullopt;
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QList<QPair<QString, QByteArray>> parts;
    for (quint32 i = 0; i < count; ++i) {
        // 46 bytes is the fixed part of a directory entry, followed by its name, extra field and
        // comment.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50)
            return std::nullopt;
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 skip = nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        if (at + 46 + nameLength > zip.size() || local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50)
            return std::nullopt;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The local header's own name and extra lengths can differ from the directory entry's, so
        // the data offset is read from the local header.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        auto content = inflated(zip, data, packed, size, method);
        if (!content)
            return std::nullopt;
        parts.append({name, *content});
        // A 15-byte name with no extra field or comment puts the next entry 61 bytes on.
        at += 46 + skip;
    }
    return parts;
}

std::optional<QString> incompleteWorkbook(const QByteArray& zip)
{
    const auto parts = read(zip);
    // An archive with no parts counts as damaged.
    if (!parts || parts->isEmpty())
        return QStringLiteral("el libro de Excel quedó dañado");
    for (const auto& [name, content] : *parts) {
        // Only XML and relationship parts are parsed; any other part passes unchecked.
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader xml(content);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return QStringLiteral("el libro de Excel quedó incompleto (%1)").arg(name);
    }
    return std::nullopt;
}

} // namespace zip_parts
