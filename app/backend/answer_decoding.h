// Turning the backend's answer bytes into JSON: the charset named by the
// answer's Content-Type, strict decoding, and a bound on nesting.
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArrayView>

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// The answer could not be read: bad bytes for its charset, not JSON, or the wrong shape.
// what() is a Spanish sentence for the user; detail() is the JSON reader's own text, if any,
// which belongs on the console only.
class AnswerError : public std::runtime_error {
public:
    explicit AnswerError(const std::string& text, std::string detail = {})
        : std::runtime_error(text), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

namespace answer_decoding {

enum class Charset { Utf8, Ascii, Latin1 };

// The compressions the requests accept; the answer comes back in one of them or as it is.
inline constexpr char kAcceptedEncodings[] = "gzip, deflate";

// The answer's bytes without their Content-Encoding (gzip, deflate or none), at most maxBytes
// of them. Throws AnswerError for another coding, damaged data, or more than maxBytes.
QByteArray uncompressed(QByteArray body, QByteArrayView contentEncoding, qint64 maxBytes);

// The "charset" parameter of a Content-Type value, by its IANA names; anything
// else, or no charset at all, is ISO-8859-1.
Charset charsetOf(QByteArrayView contentType);

// The answer's text as UTF-8; throws AnswerError on bytes invalid in the charset.
std::string decode(QByteArrayView body, Charset charset);

// The same text without a copy where none is needed: a view of body itself for UTF-8 and
// ASCII, of storage (filled here) for ISO-8859-1. Throws as decode does.
std::string_view decodeInPlace(QByteArrayView body, Charset charset, std::string& storage);

// The answer's text as the reading thread takes it: body's Content-Encoding undone in place,
// then its bytes decoded by the Content-Type's charset as decodeInPlace does. Throws as
// uncompressed and decodeInPlace do.
std::string_view answerText(QByteArray& body, QByteArrayView contentType, QByteArrayView contentEncoding,
                            qint64 maxBytes, std::string& storage);

// Parses the text as JSON; throws AnswerError when it is not JSON or nests deeper than maxDepth.
nlohmann::ordered_json parseJson(const std::string& text, int maxDepth = 64);

// The array under key in a parsed answer; throws AnswerError when the answer is not an
// object or the key is missing or not an array.
const nlohmann::ordered_json& answerArray(const nlohmann::ordered_json& answer, const char* key);

// Reads the array under key in the text's top-level object one element at a time, never
// holding the whole document: began() when the array starts (again, for a key given twice:
// the last one counts, as for a parsed document), then each(element, index) in order. Each
// element keeps only the object members named in kept, at any depth; the others are passed
// over and not kept, so that the time stays linear in the text. The failures are those of parseJson
// followed by the record reading, in the same order: text that is not JSON or nests too
// deeply, then a top level that is not an object, a missing key, a value that is not an array,
// and last the first exception thrown by each(), which is rethrown once the text has proved
// to be JSON. Returns false, early, when canceled() says so, which it is asked between
// elements and every few thousand values inside one.
bool forEachElement(std::string_view text, const char* key, std::span<const std::string_view> kept,
                    const std::function<void()>& began,
                    const std::function<void(const nlohmann::ordered_json&, std::size_t)>& each,
                    const std::function<bool()>& canceled = {}, int maxDepth = 64);

// The text for a terminal: control characters other than newline and tab, DEL, and the
// C1 controls and bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) written in UTF-8, as \xHH escapes, so that an answer can neither
// drive the terminal nor reorder what it shows; the rest as it stands. A view of text
// itself when nothing needs escaping.
std::string_view forConsole(std::string_view text, std::string& storage);

// The request body: {"db_host", "action", parameters...} written compactly in raw UTF-8.
std::string envelope(const std::string& dbHost, const std::string& action,
                     std::initializer_list<std::pair<const char*, std::string>> parameters);

} // namespace answer_decoding
