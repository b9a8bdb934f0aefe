// What the program writes of an answer on its console.
#pragma once

#include <string>
#include <string_view>

namespace console_text {

// The text for a terminal: control characters other than newline and tab, DEL, and the
// C1 controls and bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) written in UTF-8, as \xHH escapes, so that an answer can neither
// drive the terminal nor reorder what it shows; the rest as it stands. A view of text
// itself when nothing needs escaping.
std::string_view forConsole(std::string_view text, std::string& storage);

} // namespace console_text
