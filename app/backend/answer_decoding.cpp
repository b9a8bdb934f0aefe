#include "answer_decoding.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace answer_decoding {
namespace {

std::string byteError(const char* what, unsigned char byte, std::size_t offset)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "La respuesta no es %s válido: byte 0x%02X en la posición %zu",
                  what, byte, offset);
    return buffer;
}

// Offset of the first byte that does not start or continue a well-formed
// UTF-8 sequence (no overlongs, surrogates or values above U+10FFFF), or npos.
std::size_t invalidUtf8At(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        if (s[i + 1] < low || s[i + 1] > high)
            return i + 1;
        for (std::size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i + k;
        }
        i += length;
    }
    return std::string::npos;
}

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

constexpr std::array kUtf8Names{"utf-8", "csutf8"};
constexpr std::array kAsciiNames{"us-ascii", "ascii", "us", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
                                 "iso_646.irv:1991", "iso646-us", "ibm367", "cp367", "csascii"};

} // namespace

Charset charsetOf(QByteArrayView contentType)
{
    std::string_view header(contentType.data(), std::size_t(contentType.size()));
    // Parameters follow the media type, separated by ';'.
    std::size_t pos = header.find(';');
    while (pos != std::string_view::npos) {
        const std::size_t next = header.find(';', pos + 1);
        const std::string_view parameter = header.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1);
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

std::string decode(QByteArrayView body, Charset charset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const auto size = std::size_t(body.size());
    switch (charset) {
    case Charset::Utf8:
        if (const std::size_t bad = invalidUtf8At(bytes, size); bad != std::string::npos)
            throw AnswerError(byteError("UTF-8", bytes[bad < size ? bad : size - 1], bad));
        return std::string(body.data(), size);
    case Charset::Ascii:
        for (std::size_t i = 0; i < size; ++i)
            if (bytes[i] > 127)
                throw AnswerError(byteError("ASCII", bytes[i], i));
        return std::string(body.data(), size);
    case Charset::Latin1:
        break;
    }
    std::string text;
    text.reserve(size + size / 8);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            text.push_back(char(c));
        } else {
            text.push_back(char(0xC0 | (c >> 6)));
            text.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

nlohmann::ordered_json parseJson(const std::string& text, int maxDepth)
{
    // A bound on nesting keeps a hostile answer from growing the parser's stack without end.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw AnswerError("La respuesta anida más de " + std::to_string(maxDepth) + " niveles");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw AnswerError(std::string("La respuesta no es JSON válido: ") + error.what());
    }
}

std::string envelope(const std::string& dbHost, const std::string& action,
                     std::initializer_list<std::pair<const char*, std::string>> parameters)
{
    nlohmann::ordered_json object;
    object["db_host"] = dbHost;
    object["action"] = action;
    for (const auto& [key, value] : parameters)
        object[key] = value;
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace answer_decoding
