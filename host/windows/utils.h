// Process utilities of the Windows host.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// Opens a console of the process's own and sends standard output and
// standard error to it.
void OpenDebugConsole();

// After attaching to the parent's console: sends standard output and
// standard error there when they lead nowhere; redirected ones stay as they are.
void UseAttachedConsole();

// The console's Ctrl+C and Ctrl+Break leave the program running (they are
// meant for console programs; this one ends by its window); closing the
// console closes `window` as its close button does and waits, a few seconds
// at most, until ConsoleControlDone says the program has finished.
void FollowConsoleControl(HWND window);
void ConsoleControlDone();
// What the system calls on a console event; for the tests.
BOOL WINAPI OnConsoleControl(DWORD event);

// Under TALVORO_TRACE_STARTUP: `line` and a new line on standard error, at
// once, for timing the start and following the end from outside.
void Trace(const char* line);

// The command-line arguments after the program path, as UTF-8.
std::vector<std::string> CollectArguments();

// Invalid UTF-16 (an unpaired surrogate) and a null text give an empty text.
std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(const std::wstring& text);

// Invalid UTF-8 gives an empty text.
std::wstring ToUtf16(const std::string& text);

} // namespace host
