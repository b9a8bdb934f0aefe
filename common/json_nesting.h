// A scan of JSON text before it is parsed, shared by the program and the demo
// backend: a parser's stack grows with the nesting, so a hostile text is
// refused on its shape first. Brackets and colons inside strings do not count;
// anything else wrong with the text is the parser's to find.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

namespace json_nesting {

enum class Fault { None, TooDeep, TooManyMembers };

// Whether arrays and objects nest deeper than maxDepth, or the text holds more
// than maxMembers members (name-value pairs) in all; the first found counts.
inline Fault fault(std::string_view text, int maxDepth,
                   std::size_t maxMembers = std::numeric_limits<std::size_t>::max())
{
    int depth = 0;
    std::size_t members = 0;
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
                return Fault::TooDeep;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ':' && ++members > maxMembers) {
            return Fault::TooManyMembers;
        }
    }
    return Fault::None;
}

} // namespace json_nesting
