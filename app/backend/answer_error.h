// The failure of reading an answer, thrown by its decoding and its JSON reading.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The answer could not be read: bad bytes for its charset, not JSON, or the wrong shape.
// what() is a Spanish sentence for the user; detail() is the JSON reader's own text, if any,
// which belongs on the console only.
class AnswerError : public std::runtime_error {
public:
    explicit AnswerError(const std::string& text, std::string detail = {})
        : std::runtime_error(text), detail_(std::move(detail))
    {
    }
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};
