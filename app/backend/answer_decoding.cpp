/*
 * Turns an answer's raw bytes into UTF-8 text in two stages that answerText runs in order. First,
 * uncompressed undoes the Content-Encoding with zlib; for "deflate" it retries as raw deflate when
 * the zlib-header attempt fails. Then charsetOf picks the charset from the Content-Type
 * parameters, and decodeInPlace checks UTF-8 or ASCII and returns a view of the input, or rewrites
 * Latin-1 into caller-owned storage. decode wraps decodeInPlace for callers that want an owned
 * string. Every failure is raised as AnswerError with a Spanish message.
 */
#include "answer_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace answer_decoding {
namespace {

// Builds the user message naming the charset, the byte in hex and its offset, for example
// ("UTF-8", 0xE9, 3); snprintf truncates anything past the 128-byte buffer.
std::string byteError(const char* what, unsigned char byte, std::size_t offset)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "La respuesta no es %s válido: byte 0x%02X en la posición %zu", what, byte,
                  offset);
    return buffer;
}

// Offset of the first byte that does not start a well-formed UTF-8 sequence (no overlongs,
// surrogates or values above U+10FFFF), or npos. A sequence cut short or followed by a byte
// that cannot continue it is bad from its first byte: that is the byte the text got wrong,
// as a Latin-1 letter in a text sent as UTF-8.
std::size_t invalidUtf8At(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            // memcpy loads eight bytes without an aligned read; the mask tests the high bit of
            // each, so any non-ASCII byte drops to the byte-by-byte path below.
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            i += 8;
        }
        // The fast loop may have consumed the whole input, or stopped with fewer than eight bytes
        // left.
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 could only start overlong two-byte forms, and a continuation byte (0x80 to
        // 0xBF) or 0xF5 and above can never lead, so all of these fall to the else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // Narrowing the second byte's range is what rejects overlong three-byte forms (E0) and
            // the surrogate block (ED).
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // The same narrowing for four bytes: F0 rejects overlongs, F4 caps the value at
            // U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // The length check comes first so that no byte past n is read; for example a Latin-1 0xE9
        // followed by 'a' fails here at the 0xE9.
        if (i + length > n || s[i + 1] < low || s[i + 1] > high)
            return i;
        // Bytes after the second only need the 10xxxxxx pattern.
        for (std::size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return std::string::npos;
}

// Folds only A to Z, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Any charset name not in these lists is treated as Latin-1.
constexpr std::array kUtf8Names{"utf-8", "csutf8"};
constexpr std::array kAsciiNames{
    "us-ascii",         "ascii",     "us",     "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
    "iso_646.irv:1991", "iso646-us", "ibm367", "cp367",    "csascii"};

enum class Inflated { Done, TooLarge, Damaged };

// windowBits as zlib reads them: 15 + 32 takes a gzip or a zlib header, -15 raw deflate.
Inflated inflateInto(QByteArrayView body, int windowBits, qint64 maxBytes, QByteArray& out, std::string& detail)
{
    // Zero-initialised so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return Inflated::Damaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    out.clear();
    int status = Z_OK;
    while (true) {
        if (out.size() > maxBytes) {
            inflateEnd(&stream);
            return Inflated::TooLarge;
        }
        const qsizetype used = out.size();
        // Grows by the current size, with 64 KiB as the minimum step, capped so out never exceeds
        // maxBytes + 1; that one extra byte is what reveals TooLarge. For example, with used 128
        // KiB the next step is another 128 KiB.
        const qsizetype room = std::min<qsizetype>(std::max<qsizetype>(used, 64 * 1024), maxBytes + 1 - used);
        out.resize(used + std::max<qsizetype>(room, 1));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = uInt(out.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        // Shrinks out back to the bytes actually written.
        out.resize(out.size() - stream.avail_out);
        if (status == Z_STREAM_END && stream.avail_in > 0 && windowBits > 0) {
            inflateReset(&stream); // gzip members one after another
            continue;
        }
        if (status == Z_STREAM_END)
            break;
        // Input used up while output room is left means the stream stopped before its end; zlib's
        // own message is preferred when it gave one.
        if (status != Z_OK || (stream.avail_in == 0 && stream.avail_out > 0)) {
            detail = stream.msg ? stream.msg : "los datos comprimidos terminan antes de tiempo";
            inflateEnd(&stream);
            return Inflated::Damaged;
        }
    }
    inflateEnd(&stream);
    // The last chunk may itself have reached maxBytes + 1.
    return out.size() > maxBytes ? Inflated::TooLarge : Inflated::Done;
}

} // namespace

// An empty or "identity" coding returns body untouched.
QByteArray uncompressed(QByteArray body, QByteArrayView contentEncoding, qint64 maxBytes)
{
    const std::string_view coding
        = trimmed(std::string_view(contentEncoding.data(), std::size_t(contentEncoding.size())));
    if (coding.empty() || equalsIgnoringCase(coding, "identity"))
        return body;
    const bool gzip = equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip");
    if (!gzip && !equalsIgnoringCase(coding, "deflate"))
        throw AnswerError("La respuesta del servidor viene comprimida de una forma desconocida.",
                          "Content-Encoding: " + std::string(coding));
    QByteArray out;
    std::string detail;
    // 15 + 32 lets zlib detect a gzip or a zlib header by itself.
    Inflated result = inflateInto(body, 15 + 32, maxBytes, out, detail);
    if (result == Inflated::Damaged && !gzip) // "deflate" sent without its zlib header, as some servers do
        result = inflateInto(body, -15, maxBytes, out, detail);
    if (result == Inflated::TooLarge)
        throw AnswerError("La respuesta del servidor supera el límite de " + std::to_string(maxBytes / (1024 * 1024))
                          + " MiB");
    if (result == Inflated::Damaged)
        throw AnswerError("La respuesta comprimida del servidor está dañada.", detail);
    return out;
}

// The first "charset" parameter decides, with surrounding quotes removed; for example, text/html;
// Charset="UTF-8" gives Utf8, and a header without the parameter gives Latin1.
Charset charsetOf(QByteArrayView contentType)
{
    std::string_view header(contentType.data(), std::size_t(contentType.size()));
    // Parameters follow the media type, separated by ';'.
    std::size_t pos = header.find(';');
    while (pos != std::string_view::npos) {
        const std::size_t next = header.find(';', pos + 1);
        const std::string_view parameter
            = header.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && equalsIgnoringCase(trimmed(parameter.substr(0, equals)), "charset")) {
            std::string_view value = trimmed(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            for (const char* name : kUtf8Names)
                if (equalsIgnoringCase(value, name))
                    return Charset::Utf8;
            for (const char* name : kAsciiNames)
                if (equalsIgnoringCase(value, name))
                    return Charset::Ascii;
            return Charset::Latin1;
        }
        pos = next;
    }
    return Charset::Latin1;
}

// For Utf8 and Ascii, the view points into body, so body must outlive it; for Latin1, it points
// into storage until storage next changes.
std::string_view decodeInPlace(QByteArrayView body, Charset charset, std::string& storage)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const auto size = std::size_t(body.size());
    switch (charset) {
    case Charset::Utf8:
        if (const std::size_t bad = invalidUtf8At(bytes, size); bad != std::string::npos)
            throw AnswerError(byteError("UTF-8", bytes[bad], bad));
        return {body.data(), size};
    case Charset::Ascii:
        for (std::size_t i = 0; i < size; ++i)
            if (bytes[i] > 127)
                throw AnswerError(byteError("ASCII", bytes[i], i));
        return {body.data(), size};
    case Charset::Latin1:
        break;
    }
    storage.clear();
    storage.reserve(size + size / 8);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            storage.push_back(char(c));
        } else {
            // A Latin-1 byte equals its code point, so each byte at 0x80 or above becomes two
            // bytes, for example 0xE9 becomes C3 A9.
            storage.push_back(char(0xC0 | (c >> 6)));
            storage.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return storage;
}

std::string_view answerText(QByteArray& body, QByteArrayView contentType, QByteArrayView contentEncoding,
                            qint64 maxBytes, std::string& storage)
{
    // body is replaced by its decompressed bytes before decoding, so the returned view may point
    // into body itself.
    body = uncompressed(std::move(body), contentEncoding, maxBytes);
    return decodeInPlace(body, charsetOf(contentType), storage);
}

std::string decode(QByteArrayView body, Charset charset)
{
    std::string storage;
    const std::string_view text = decodeInPlace(body, charset, storage);
    // Matching data pointers show storage was filled (Latin-1); otherwise the view points into
    // body and is copied.
    if (text.data() == storage.data())
        return storage;
    return std::string(text);
}

} // namespace answer_decoding
