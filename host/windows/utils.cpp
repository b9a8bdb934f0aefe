#include "utils.h"

#include <engine/win32_embedding.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <io.h>
#include <iostream>

namespace host {

namespace {

// Reopens a standard stream on the new console; on failure the descriptor
// follows standard output, when that one is open.
void reopenOnConsole(FILE* stream, int descriptor)
{
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0) {
        const int out = _fileno(stdout);
        if (out >= 0)
            _dup2(out, descriptor);
    }
}

// Whether the stream leads somewhere: a GUI program started from a console
// has no standard handles, unless they were redirected to a file or a pipe.
bool hasHandle(FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return false;
    const intptr_t handle = _get_osfhandle(descriptor);
    // -2: the descriptor has no stream, as the runtime marks it at start.
    return handle != intptr_t(INVALID_HANDLE_VALUE) && handle != -2 && handle != 0;
}

// Closing the console ends the process once the handler returns: the
// handler waits for the window to go first. Set and read across threads.
std::atomic<HWND> consoleWindowToClose{nullptr};
HANDLE programFinished = nullptr;

// Windows gives the handler 5 s before it ends the process anyway.
constexpr DWORD kCloseWaitMs = 4500;

} // namespace

BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return TRUE;
    case CTRL_CLOSE_EVENT:
        if (HWND window = consoleWindowToClose.load()) {
            ::PostMessageW(window, WM_CLOSE, 0, 0);
            if (programFinished != nullptr)
                ::WaitForSingleObject(programFinished, kCloseWaitMs);
        }
        return TRUE;
    }
    return FALSE;
}

void FollowConsoleControl(HWND window)
{
    if (programFinished == nullptr)
        programFinished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    consoleWindowToClose.store(window);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ConsoleControlDone()
{
    consoleWindowToClose.store(nullptr);
    if (programFinished != nullptr)
        ::SetEvent(programFinished);
}

void OpenDebugConsole()
{
    if (!::AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    talvoro_resync_output_streams();
}

void UseAttachedConsole()
{
    if (!hasHandle(stdout))
        reopenOnConsole(stdout, 1);
    if (!hasHandle(stderr))
        reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    talvoro_resync_output_streams();
}

void Trace(const char* line)
{
    if (::GetEnvironmentVariableW(L"TALVORO_TRACE_STARTUP", nullptr, 0) == 0)
        return;
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

std::vector<std::string> CollectArguments()
{
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr)
        return {};

    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(list[i]));
    ::LocalFree(list);
    return arguments;
}

std::string ToUtf8(const wchar_t* text)
{
    if (text == nullptr)
        return {};
    // -1: the whole text with its terminator. WC_ERR_INVALID_CHARS fails on
    // unpaired surrogates instead of replacing them.
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::string utf8(size_t(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), length, nullptr, nullptr) == 0)
        return {};
    utf8.resize(size_t(length) - 1); // the terminator
    return utf8;
}

std::string ToUtf8(const std::wstring& text)
{
    return ToUtf8(text.c_str());
}

std::wstring ToUtf16(const std::string& text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
    if (length == 0)
        return {};
    std::wstring utf16(size_t(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, utf16.data(), length) == 0)
        return {};
    utf16.resize(size_t(length) - 1);
    return utf16;
}

} // namespace host
