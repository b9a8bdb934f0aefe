#include "win32_window.h"

#include "dpi.h"
#include "resources/resource.h"

#include <engine/win32_embedding.h>

#include <dwmapi.h>

#include <utility>

namespace host {

namespace {

// Not in every SDK's headers; Windows 10 20H1 and later know it by this number.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Posted at a DPI change: fits the content once it has scaled itself.
constexpr UINT kFitContent = WM_APP + 1;

// The program's icon at the size of a system metric at `dpi`; the icon file
// holds every usual size, so one fits exactly. Shared ones are the system's
// to free, and only standard sizes may be shared.
HICON loadIcon(int metric, UINT dpi, UINT shared = 0)
{
    const int side = ::GetSystemMetricsForDpi(metric, dpi);
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                           side, side, LR_DEFAULTCOLOR | shared));
}

// The window's own icons are ours: the one replaced goes.
void replaceIcon(HWND window, WPARAM which, HICON icon)
{
    if (auto old = reinterpret_cast<HICON>(::SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon))))
        ::DestroyIcon(old);
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    --liveWindowCount;
    Teardown();
}

bool Win32Window::CreateTopLevel(const std::wstring& title, const Point& origin, const Size& size)
{
    Teardown();

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!classRegistered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = loadIcon(SM_CXICON, kBaseDpi, LR_SHARED);
        windowClass.hIconSm = loadIcon(SM_CXSMICON, kBaseDpi, LR_SHARED);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        // Registered already when an earlier unregistering failed.
        if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        classRegistered = true;
    }

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = scaleForDpi(int(talvoro_monitor_dpi(monitor)));

    HWND window = ::CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, toPhysical(origin.x, scale),
                                    toPhysical(origin.y, scale), toPhysical(size.width, scale),
                                    toPhysical(size.height, scale), nullptr, nullptr, instance, this);
    if (window == nullptr)
        return false;

    ApplyFrameTheme(window);
    ApplyIcons(window);
    return OnWindowCreated();
}

void Win32Window::ShowNormal()
{
    ::ShowWindow(windowHandle, SW_SHOWNORMAL);
}

void Win32Window::SetStartupShowCommand(int command)
{
    // Started hidden, the window would never show.
    startupShowCommand = command == SW_HIDE ? SW_SHOWNORMAL : command;
}

void Win32Window::ShowAsStarted()
{
    if (windowHandle == nullptr || ::IsWindowVisible(windowHandle))
        return;
    ::ShowWindow(windowHandle, std::exchange(startupShowCommand, SW_SHOWNORMAL));
}

void Win32Window::AttachContent(HWND content)
{
    contentHandle = content;
    ::SetParent(content, windowHandle);
    FitContent();
    ::SetFocus(content);
}

// Minimized, the client area is empty: the content keeps its size, so that
// it lays out nothing at zero size, and again on restore.
void Win32Window::FitContent()
{
    if (contentHandle == nullptr || ::IsIconic(windowHandle))
        return;
    const RECT frame = ClientArea();
    ::MoveWindow(contentHandle, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

RECT Win32Window::ClientArea() const
{
    RECT frame{};
    ::GetClientRect(windowHandle, &frame);
    return frame;
}

void Win32Window::SetQuitWhenDestroyed(bool quit)
{
    quitWhenDestroyed = quit;
}

void Win32Window::Teardown()
{
    OnWindowDestroyed();
    contentHandle = nullptr; // goes with the window, or already went with the engine
    if (windowHandle != nullptr) {
        HWND window = windowHandle;
        windowHandle = nullptr;
        ::DestroyWindow(window);
    }
    // Only once unregistered for good: a window still being destroyed keeps its class.
    if (liveWindowCount == 0 && classRegistered && ::UnregisterClassW(kClassName, ::GetModuleHandleW(nullptr)))
        classRegistered = false;
}

void Win32Window::ApplyFrameTheme(HWND window)
{
    DWORD lightApps = 0;
    DWORD size = sizeof(lightApps);
    if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD, nullptr, &lightApps,
                       &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = lightApps == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
    // The caption keeps its old colours until the frame is drawn again.
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::ApplyIcons(HWND window)
{
    const UINT dpi = ::GetDpiForWindow(window);
    replaceIcon(window, ICON_BIG, loadIcon(SM_CXICON, dpi));
    replaceIcon(window, ICON_SMALL, loadIcon(SM_CXSMICON, dpi));
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        replaceIcon(window, ICON_BIG, nullptr);
        replaceIcon(window, ICON_SMALL, nullptr);
        windowHandle = nullptr;
        Teardown();
        if (quitWhenDestroyed)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // After this message Windows sends the children WM_DPICHANGED_AFTERPARENT,
        // and the content scales its own size by new DPI / old DPI: fitted
        // here, it would be scaled twice. It is fitted after that instead:
        // a posted message comes after every sent one.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        changingDpi = true;
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        changingDpi = false;
        ::PostMessageW(window, kFitContent, 0, 0);
        ApplyIcons(window);
        return 0;
    }

    case kFitContent:
        FitContent();
        return 0;

    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED && !changingDpi)
            FitContent();
        return 0;

    case WM_ACTIVATE:
        // On activation only, and not while minimized: focus taken on
        // deactivation would bring the window forward again.
        if (contentHandle != nullptr && LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0)
            ::SetFocus(contentHandle);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyFrameTheme(window);
        return 0;

    case WM_SETTINGCHANGE:
        // A switch between light and dark mode arrives as this one.
        if (lparam != 0 && ::lstrcmpiW(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0)
            ApplyFrameTheme(window);
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableFrameDpiScaling(window);
        self->windowHandle = window;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::EnableFrameDpiScaling(HWND window)
{
    // Windows 10 1607 and later: under the first per-monitor awareness the
    // frame and caption are not scaled otherwise.
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    ::FreeLibrary(user32);
}

} // namespace host
