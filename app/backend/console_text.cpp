#include "console_text.h"

#include <cstdio>

namespace console_text {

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

} // namespace console_text
