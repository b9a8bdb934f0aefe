#include "answer_decoding.h"

#include "records/json_read.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace answer_decoding {
namespace {

std::string byteError(const char* what, unsigned char byte, std::size_t offset)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "La respuesta no es %s válido: byte 0x%02X en la posición %zu",
                  what, byte, offset);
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
        if (i + length > n || s[i + 1] < low || s[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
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

constexpr const char* kNotJson = "La respuesta no es JSON válido.";

std::string tooDeep(int maxDepth)
{
    return "La respuesta anida más de " + std::to_string(maxDepth) + " niveles";
}

constexpr std::array kUtf8Names{"utf-8", "csutf8"};
constexpr std::array kAsciiNames{"us-ascii", "ascii", "us", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
                                 "iso_646.irv:1991", "iso646-us", "ibm367", "cp367", "csascii"};

} // namespace

namespace {

enum class Inflated { Done, TooLarge, Damaged };

// windowBits as zlib reads them: 15 + 32 takes a gzip or a zlib header, -15 raw deflate.
Inflated inflateInto(QByteArrayView body, int windowBits, qint64 maxBytes, QByteArray& out, std::string& detail)
{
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
        const qsizetype room = std::min<qsizetype>(std::max<qsizetype>(used, 64 * 1024), maxBytes + 1 - used);
        out.resize(used + std::max<qsizetype>(room, 1));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = uInt(out.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
        if (status == Z_STREAM_END && stream.avail_in > 0 && windowBits > 0) {
            inflateReset(&stream); // gzip members one after another
            continue;
        }
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK || (stream.avail_in == 0 && stream.avail_out > 0)) {
            detail = stream.msg ? stream.msg : "los datos comprimidos terminan antes de tiempo";
            inflateEnd(&stream);
            return Inflated::Damaged;
        }
    }
    inflateEnd(&stream);
    return out.size() > maxBytes ? Inflated::TooLarge : Inflated::Done;
}

} // namespace

QByteArray uncompressed(QByteArray body, QByteArrayView contentEncoding, qint64 maxBytes)
{
    const std::string_view coding = trimmed(std::string_view(contentEncoding.data(), std::size_t(contentEncoding.size())));
    if (coding.empty() || equalsIgnoringCase(coding, "identity"))
        return body;
    const bool gzip = equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip");
    if (!gzip && !equalsIgnoringCase(coding, "deflate"))
        throw AnswerError("La respuesta del servidor viene comprimida de una forma desconocida.",
                          "Content-Encoding: " + std::string(coding));
    QByteArray out;
    std::string detail;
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
            storage.push_back(char(0xC0 | (c >> 6)));
            storage.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return storage;
}

std::string_view answerText(QByteArray& body, QByteArrayView contentType, QByteArrayView contentEncoding,
                            qint64 maxBytes, std::string& storage)
{
    body = uncompressed(std::move(body), contentEncoding, maxBytes);
    return decodeInPlace(body, charsetOf(contentType), storage);
}

std::string decode(QByteArrayView body, Charset charset)
{
    std::string storage;
    const std::string_view text = decodeInPlace(body, charset, storage);
    if (text.data() == storage.data())
        return storage;
    return std::string(text);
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
                throw AnswerError(tooDeep(maxDepth));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw AnswerError(kNotJson, error.what());
    }
}

namespace {

using ordered_json = nlohmann::ordered_json;

std::string notAnObject(const char* type)
{
    return std::string("La respuesta debe ser un objeto JSON, pero es ") + type;
}

std::string missingKey(const char* key)
{
    return std::string("La respuesta no contiene \"") + key + "\"";
}

std::string notAnArray(const char* key, const char* type)
{
    return std::string("\"") + key + "\" debe ser un arreglo, pero es " + type;
}

const char* typeName(ordered_json::value_t type)
{
    return json_read::typeName(ordered_json(type));
}

// The SAX side of forEachElement. level_ counts the open containers: the top object is
// level 1, the answer array level 2, its elements level 3. Only the element being read is
// built as a document, and of it only the kept members; every other value is passed over.
class ElementReader {
public:
    using Each = std::function<void(const ordered_json&, std::size_t)>;

    ElementReader(const char* key, std::span<const std::string_view> kept, const std::function<void()>& began,
                  const Each& each, const std::function<bool()>& canceled, int maxDepth)
        : key_(key), kept_(kept), began_(began), each_(each), canceled_(canceled), maxDepth_(maxDepth)
    {
    }

    bool null() { return scalar(ordered_json(nullptr)); }
    bool boolean(bool value) { return scalar(ordered_json(value)); }
    bool number_integer(ordered_json::number_integer_t value) { return scalar(ordered_json(value)); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return scalar(ordered_json(value)); }
    bool number_float(ordered_json::number_float_t value, const ordered_json::string_t&)
    {
        return scalar(ordered_json(value));
    }
    bool string(ordered_json::string_t& value) { return scalar(ordered_json(std::move(value))); }
    bool binary(ordered_json::binary_t& value) { return scalar(ordered_json(std::move(value))); }
    bool start_object(std::size_t) { return open(ordered_json::value_t::object); }
    bool start_array(std::size_t) { return open(ordered_json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(ordered_json::string_t& name)
    {
        if (!goOn())
            return false;
        if (skippingFrom_ > 0)
            return true;
        if (!building_.empty()) {
            skipNext_ = std::find(kept_.begin(), kept_.end(), name) == kept_.end();
            if (!skipNext_)
                pendingKey_ = std::move(name);
        } else if (level_ == 1) {
            answerNext_ = name == key_;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        syntax_ = error.what();
        return false;
    }

    // The outcome once the parser has stopped.
    bool finish() const
    {
        if (canceledSeen_)
            return false;
        if (tooDeep_)
            throw AnswerError(tooDeep(maxDepth_));
        if (!syntax_.empty())
            throw AnswerError(kNotJson, syntax_);
        if (!topError_.empty())
            throw AnswerError(topError_);
        if (!found_)
            throw AnswerError(missingKey(key_));
        if (!valueError_.empty())
            throw AnswerError(valueError_);
        if (failure_)
            std::rethrow_exception(failure_);
        return true;
    }

private:
    // Whether to read on: canceled() is asked every few thousand values, so that an element
    // of any size stops soon, at a small cost per value.
    bool goOn()
    {
        if (++values_ % 4096 != 0 || !canceled_ || !canceled_())
            return true;
        canceledSeen_ = true;
        return false;
    }

    // The value of a member that is not kept: true when it is to be passed over.
    bool skipped()
    {
        if (skippingFrom_ > 0)
            return true;
        const bool skip = skipNext_;
        skipNext_ = false;
        return skip;
    }

    bool scalar(ordered_json value)
    {
        if (!goOn())
            return false;
        if (!building_.empty()) {
            if (!skipped())
                insert(std::move(value));
        } else if (level_ == 0) {
            topError_ = notAnObject(json_read::typeName(value));
        } else if (level_ == 1 && answerNext_) {
            beginOccurrence();
            valueError_ = notAnArray(key_, json_read::typeName(value));
        } else if (level_ == 2 && inAnswer_) {
            return deliver(value);
        }
        return true;
    }

    bool open(ordered_json::value_t type)
    {
        if (++level_ > maxDepth_) {
            tooDeep_ = true; // a hostile answer must not grow the element without end
            return false;
        }
        if (!goOn())
            return false;
        if (!building_.empty()) {
            if (skipped()) {
                if (skippingFrom_ == 0)
                    skippingFrom_ = level_;
                return true;
            }
            building_.push_back(insert(ordered_json(type)));
        } else if (level_ == 1) {
            if (type != ordered_json::value_t::object)
                topError_ = notAnObject(typeName(type));
        } else if (level_ == 2 && answerNext_) {
            beginOccurrence();
            if (type == ordered_json::value_t::array)
                inAnswer_ = true;
            else
                valueError_ = notAnArray(key_, typeName(type));
        } else if (level_ == 3 && inAnswer_) {
            element_ = ordered_json(type);
            building_.push_back(&element_);
        }
        return true;
    }

    bool close()
    {
        if (!goOn())
            return false;
        if (skippingFrom_ > 0) {
            if (level_-- == skippingFrom_)
                skippingFrom_ = 0;
            return true;
        }
        --level_;
        if (!building_.empty()) {
            building_.pop_back();
            return building_.empty() ? deliver(element_) : true;
        }
        if (level_ == 1)
            inAnswer_ = false;
        return true;
    }

    // Where a value inside the element goes; duplicate keys keep the last value, as a parsed
    // document does. Finding the key costs little: only kept members are there.
    ordered_json* insert(ordered_json value)
    {
        ordered_json& parent = *building_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        ordered_json& slot = parent[pendingKey_];
        slot = std::move(value);
        return &slot;
    }

    // The answer key again: its last value is the one that counts.
    void beginOccurrence()
    {
        answerNext_ = false;
        found_ = true;
        inAnswer_ = false;
        valueError_.clear();
        failure_ = nullptr;
        index_ = 0;
        began_();
    }

    bool deliver(const ordered_json& element)
    {
        if (canceled_ && canceled_()) {
            canceledSeen_ = true;
            return false;
        }
        const std::size_t index = index_++;
        if (!failure_) {
            try {
                each_(element, index);
            } catch (...) {
                failure_ = std::current_exception(); // reported once the whole text proved to be JSON
            }
        }
        return true;
    }

    const char* key_;
    const std::span<const std::string_view> kept_;
    const std::function<void()>& began_;
    const Each& each_;
    const std::function<bool()>& canceled_;
    const int maxDepth_;

    int level_ = 0;
    bool answerNext_ = false;
    bool inAnswer_ = false;
    bool found_ = false;
    bool tooDeep_ = false;
    bool canceledSeen_ = false;
    bool skipNext_ = false;  // the next value belongs to a member that is not kept
    int skippingFrom_ = 0;   // the level of the container being passed over, or 0
    std::size_t values_ = 0; // counts the values read, to ask canceled() now and then
    std::size_t index_ = 0;
    ordered_json element_;
    std::vector<ordered_json*> building_;
    ordered_json::string_t pendingKey_;
    std::string syntax_;
    std::string topError_;
    std::string valueError_;
    std::exception_ptr failure_;
};

} // namespace

const ordered_json& answerArray(const ordered_json& answer, const char* key)
{
    if (!answer.is_object())
        throw AnswerError(notAnObject(json_read::typeName(answer)));
    const ordered_json* array = json_read::member(answer, key);
    if (!array)
        throw AnswerError(missingKey(key));
    if (!array->is_array())
        throw AnswerError(notAnArray(key, json_read::typeName(*array)));
    return *array;
}

bool forEachElement(std::string_view text, const char* key, std::span<const std::string_view> kept,
                    const std::function<void()>& began,
                    const std::function<void(const ordered_json&, std::size_t)>& each,
                    const std::function<bool()>& canceled, int maxDepth)
{
    ElementReader reader(key, kept, began, each, canceled, maxDepth);
    ordered_json::sax_parse(text.begin(), text.end(), &reader);
    return reader.finish();
}

std::string_view forConsole(std::string_view text, std::string& storage)
{
    // Length of the control at i (1 for a byte, 2 or 3 for one in UTF-8), or 0.
    const auto controlAt = [text](std::size_t i) -> std::size_t {
        const auto byte = [text](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
        const unsigned char c = byte(i), next = byte(i + 1), third = byte(i + 2);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            return 1;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) // C1
            return 2;
        if (c == 0xD8 && next == 0x9C) // U+061C, the Arabic letter mark
            return 2;
        // The bidirectional marks, embeddings, overrides and isolates, which
        // would reorder what the terminal shows after them.
        if (c == 0xE2 && next == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE)))
            return 3;
        if (c == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9)
            return 3;
        return 0;
    };
    std::size_t i = 0;
    while (i < text.size() && !controlAt(i))
        ++i;
    if (i == text.size())
        return text;
    storage.assign(text.substr(0, i));
    while (i < text.size()) {
        if (const std::size_t length = controlAt(i)) {
            for (std::size_t k = 0; k < length; ++k) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i + k]));
                storage += escape;
            }
            i += length;
        } else {
            storage += text[i++];
        }
    }
    return storage;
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
