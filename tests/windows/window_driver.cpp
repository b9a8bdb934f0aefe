// Test equipment for scripts/test-windows-real: acts on the running
// Talvoro's main window from outside, as Windows and the user do, and prints
// what Win32 says of it. One command per run:
//   window_driver.exe wait            until the main window is visible (30 s)
//   window_driver.exe state           its rectangle, client area, view and state
//   window_driver.exe dpi N           a move to a monitor of N dpi (WM_DPICHANGED)
//   window_driver.exe minimize | restore
//   window_driver.exe shrink          asks for a 100 x 100 window: the minimum size answers
//   window_driver.exe windows         the process's visible top-level windows and their owners
//   window_driver.exe close           WM_CLOSE, as the close button sends it
// Exit code 1 when there is no main window.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kMainWindowClass[] = L"HOST_MAIN_WINDOW";

HWND mainWindow()
{
    return ::FindWindowW(kMainWindowClass, nullptr);
}

std::string utf8(const wchar_t* text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size_t(length > 0 ? length : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(result.size() - 1);
    return result;
}

void printRect(const char* name, const RECT& r)
{
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void printState(HWND window)
{
    RECT frame{}, client{}, view{};
    ::GetWindowRect(window, &frame);
    ::GetClientRect(window, &client);
    HWND child = ::GetWindow(window, GW_CHILD);
    if (child != nullptr) {
        ::GetWindowRect(child, &view);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&view), 2);
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    printRect("window", frame);
    printRect("client", client);
    printRect("view", view);
    printRect("workarea", monitor.rcWork);
    std::printf("visible %d minimized %d maximized %d enabled %d\n", ::IsWindowVisible(window) ? 1 : 0,
                ::IsIconic(window) ? 1 : 0, ::IsZoomed(window) ? 1 : 0, ::IsWindowEnabled(window) ? 1 : 0);
}

struct Listing {
    DWORD process;
    HWND main;
};

BOOL CALLBACK listWindow(HWND window, LPARAM data)
{
    const auto* listing = reinterpret_cast<const Listing*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != listing->process || window == listing->main || !::IsWindowVisible(window))
        return TRUE;
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    HWND owner = ::GetAncestor(window, GA_ROOTOWNER);
    const bool taskbarButton
        = (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0 || ::GetWindow(window, GW_OWNER) == nullptr;
    std::printf("window \"%s\" owner %s taskbar %d\n", utf8(title).c_str(),
                owner == listing->main ? "main" : (owner == window ? "none" : "other"), taskbarButton ? 1 : 0);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"state";
    HWND window = mainWindow();
    if (command == L"wait") {
        for (int i = 0; i < 300 && (window == nullptr || !::IsWindowVisible(window)); ++i) {
            ::Sleep(100);
            window = mainWindow();
        }
    }
    if (window == nullptr) {
        std::printf("no main window\n");
        return 1;
    }

    if (command == L"dpi" && argc > 2) {
        // The rectangle Windows proposes: the same place, scaled from the current DPI.
        const int to = _wtoi(argv[2]);
        const int from = int(::GetDpiForWindow(window));
        RECT frame{};
        ::GetWindowRect(window, &frame);
        RECT suggested{frame.left, frame.top, frame.left + ::MulDiv(frame.right - frame.left, to, from),
                       frame.top + ::MulDiv(frame.bottom - frame.top, to, from)};
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        printRect("suggested", suggested);
    } else if (command == L"minimize") {
        ::PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (command == L"restore") {
        ::PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (command == L"shrink") {
        ::SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (command == L"windows") {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        Listing listing{process, window};
        ::EnumWindows(listWindow, reinterpret_cast<LPARAM>(&listing));
        return 0;
    } else if (command == L"close") {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    ::Sleep(300); // what the message posted
    printState(window);
    return 0;
}
