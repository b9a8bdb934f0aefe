// Turning the backend's answer bytes into text: the Content-Encoding undone
// and the charset named by the answer's Content-Type, strictly decoded.
#pragma once

#include "answer_error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <string_view>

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

} // namespace answer_decoding
