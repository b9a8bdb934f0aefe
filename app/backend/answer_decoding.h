// Turning the backend's answer bytes into JSON: the charset named by the
// answer's Content-Type, strict decoding, and a bound on nesting.
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArrayView>

#include <stdexcept>
#include <string>

// The answer could not be read: bad bytes for its charset, not JSON, or the wrong shape.
class AnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace answer_decoding {

enum class Charset { Utf8, Ascii, Latin1 };

// The "charset" parameter of a Content-Type value, by its IANA names; anything
// else, or no charset at all, is ISO-8859-1.
Charset charsetOf(QByteArrayView contentType);

// The answer's text as UTF-8; throws AnswerError on bytes invalid in the charset.
std::string decode(QByteArrayView body, Charset charset);

// Parses the text as JSON; throws AnswerError when it is not JSON or nests deeper than maxDepth.
nlohmann::ordered_json parseJson(const std::string& text, int maxDepth = 64);

// The request body: {"db_host", "action", parameters...} written compactly in raw UTF-8.
std::string envelope(const std::string& dbHost, const std::string& action,
                     std::initializer_list<std::pair<const char*, std::string>> parameters);

} // namespace answer_decoding
