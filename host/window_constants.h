// The main window as it first appears, in logical pixels.
#pragma once

namespace host {

inline constexpr int kWindowX = 10;
inline constexpr int kWindowY = 10;
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;
inline constexpr char kWindowTitle[] = "Brisvel - Talvoro"; // UTF-8

// Written to standard error when the application cannot start; the exit code is 1.
inline constexpr char kStartFailureMessage[] = "Failed to create view controller.\n";

} // namespace host
