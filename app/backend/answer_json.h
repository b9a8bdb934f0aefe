// Reading the backend's answer text as JSON: a bound on nesting, the answer's
// array, and a streaming reader that never holds the whole document.
#pragma once

#include "answer_error.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace answer_json {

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

} // namespace answer_json
