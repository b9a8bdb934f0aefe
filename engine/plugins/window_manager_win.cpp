// The top-level window through Win32: on Windows it is the host's window,
// which Qt does not own. The application's sizes are the client area in
// logical pixels; Win32 takes the outer size in physical pixels at the
// window's DPI.
#include "../src/win32_helpers.h"
#include "top_level_window.h"
#include "window_placement.h"

#include <stdexcept>
#include <utility>

namespace engine {

namespace {

constexpr LONG_PTR kNormalFrame = WS_OVERLAPPEDWINDOW;
constexpr LONG_PTR kButtons = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

HWND hostWindow(PluginRegistrar* registrar)
{
    HWND window = win32::hostWindowOf(registrar->view());
    if (window == nullptr)
        throw std::runtime_error("window_manager: there is no window yet");
    return window;
}

QSize outerSize(HWND window, QSize logical)
{
    const UINT dpi = ::GetDpiForWindow(window);
    RECT frame{0, 0, win32::toPhysical(logical.width(), dpi), win32::toPhysical(logical.height(), dpi)};
    ::AdjustWindowRectExForDpi(&frame, DWORD(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                               DWORD(::GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
    return {int(frame.right - frame.left), int(frame.bottom - frame.top)};
}

// The frame around the client area at `dpi`, in physical pixels.
QMargins frameInsets(HWND window, UINT dpi)
{
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectExForDpi(&frame, DWORD(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                               DWORD(::GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
    return {int(-frame.left), int(-frame.top), int(frame.right), int(frame.bottom)};
}

RECT monitorArea(HMONITOR monitor, bool workArea)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(monitor, &info);
    return workArea ? info.rcWork : info.rcMonitor;
}

QRect toRect(const RECT& r)
{
    return {QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top)};
}

void place(HWND window, const RECT& frame)
{
    ::SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where the window goes with that client size in the monitor's work area, at the window's DPI.
QRect fitted(HWND window, HMONITOR monitor, QSize logical, QSize minimum)
{
    const UINT dpi = ::GetDpiForWindow(window);
    return placeInWorkArea(toRect(monitorArea(monitor, true)), int(dpi), frameInsets(window, dpi), logical, minimum);
}

} // namespace

TopLevelWindow::TopLevelWindow(PluginRegistrar* registrar) : m_registrar(registrar)
{
    // The host asks the engine first about each message of its window: the
    // minimum size lives here, not in the host.
    registrar->addTopLevelMessageHandler([this](void* message, qintptr* result) {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_GETMINMAXINFO || m_minimum.isEmpty())
            return false;
        // Never beyond the work area: at 1366 x 768 and 125 %, 800 x 600 with
        // its frame is taller than the screen above the taskbar.
        const RECT work = monitorArea(::MonitorFromWindow(msg->hwnd, MONITOR_DEFAULTTONEAREST), true);
        const QSize outer = outerSize(msg->hwnd, m_minimum).boundedTo(toRect(work).size());
        reinterpret_cast<MINMAXINFO*>(msg->lParam)->ptMinTrackSize = {outer.width(), outer.height()};
        *result = 0;
        return true;
    });
}

bool TopLevelWindow::isFullScreen() const
{
    HWND window = hostWindow(m_registrar);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const RECT monitor = monitorArea(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), false);
    return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == 0 && ::EqualRect(&frame, &monitor);
}

void TopLevelWindow::setFullScreen(bool on)
{
    HWND window = hostWindow(m_registrar);
    if (on == isFullScreen())
        return;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    if (on) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        m_restoreFrame = QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
        ::SetWindowLongPtrW(window, GWL_STYLE, style & ~kNormalFrame);
        place(window, monitorArea(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), false));
    } else {
        ::SetWindowLongPtrW(window, GWL_STYLE, style | kNormalFrame);
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, kKeepPlace | SWP_FRAMECHANGED);
        if (m_restoreFrame.isValid())
            place(
                window,
                {m_restoreFrame.left(), m_restoreFrame.top(), m_restoreFrame.right() + 1, m_restoreFrame.bottom() + 1});
    }
}

bool TopLevelWindow::isMaximized() const
{
    return ::IsZoomed(hostWindow(m_registrar));
}

void TopLevelWindow::unmaximize()
{
    HWND window = hostWindow(m_registrar);
    if (::IsZoomed(window))
        ::ShowWindow(window, SW_RESTORE);
}

bool TopLevelWindow::isMinimized() const
{
    return ::IsIconic(hostWindow(m_registrar));
}

void TopLevelWindow::restore()
{
    HWND window = hostWindow(m_registrar);
    if (::IsIconic(window))
        ::ShowWindow(window, SW_RESTORE);
}

void TopLevelWindow::setMinimumSize(QSize logical)
{
    hostWindow(m_registrar);
    m_minimum = logical;
    const QSize current = size();
    if (current.width() < logical.width() || current.height() < logical.height())
        setSize(current.expandedTo(logical));
}

QSize TopLevelWindow::minimumSize() const
{
    hostWindow(m_registrar);
    return m_minimum.isValid() ? m_minimum : QSize(0, 0);
}

// No larger than the work area of the window's monitor, unless the minimum is.
void TopLevelWindow::setSize(QSize logical)
{
    HWND window = hostWindow(m_registrar);
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    const QSize outer = fitted(window, monitor, logical, m_minimum).size();
    ::SetWindowPos(window, nullptr, 0, 0, outer.width(), outer.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QSize TopLevelWindow::size() const
{
    HWND window = hostWindow(m_registrar);
    RECT client{};
    ::GetClientRect(window, &client);
    return win32::toLogical(client, ::GetDpiForWindow(window)).size();
}

// In the logical pixels of the window's own monitor.
QPoint TopLevelWindow::position() const
{
    HWND window = hostWindow(m_registrar);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return win32::toLogical(frame, ::GetDpiForWindow(window)).topLeft();
}

// In the work area of the monitor under the pointer, shrunk to fit it.
// The frame and the scale are that monitor's: the window moves there first,
// so that its DPI change (WM_DPICHANGED, which resizes it) is over before
// the fit, which a change afterwards would scale a second time.
void TopLevelWindow::center()
{
    HWND window = hostWindow(m_registrar);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    HMONITOR target = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
    const QSize client = size();
    if (::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) != target) {
        const RECT work = monitorArea(target, true);
        ::SetWindowPos(window, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const QRect frame = fitted(window, target, client, m_minimum);
    place(window, {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
}

QString TopLevelWindow::title() const
{
    HWND window = hostWindow(m_registrar);
    std::wstring text(size_t(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(window, text.data(), int(text.size()))));
    return QString::fromStdWString(text);
}

void TopLevelWindow::setTitle(const QString& title)
{
    ::SetWindowTextW(hostWindow(m_registrar), reinterpret_cast<const wchar_t*>(title.utf16()));
}

void TopLevelWindow::setTitleBarStyle(bool hidden, bool buttons)
{
    HWND window = hostWindow(m_registrar);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    LONG_PTR wanted = (style & ~kNormalFrame) | WS_THICKFRAME;
    if (!hidden)
        wanted |= WS_CAPTION | WS_SYSMENU | (buttons ? kButtons : 0);
    if (wanted == style)
        return;
    ::SetWindowLongPtrW(window, GWL_STYLE, wanted);
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, kKeepPlace | SWP_FRAMECHANGED);
}

// The first show takes the state the program was started in (SW_SHOWDEFAULT:
// a shortcut set to "Maximized", start /min), as the host's own first show
// does; a window started minimized stays in the background.
// The application's first request comes at start-up, maybe after the
// host's own first show: a window started minimized is left so.
void TopLevelWindow::show()
{
    HWND window = hostWindow(m_registrar);
    const bool first = !std::exchange(m_shown, true);
    if (!::IsWindowVisible(window))
        ::ShowWindow(window, SW_SHOWDEFAULT);
    else if (::IsIconic(window) && !first)
        ::ShowWindow(window, SW_RESTORE);
    if (!::IsIconic(window))
        ::SetForegroundWindow(window);
}

// Activating the host's window hands the keyboard focus to the view (the
// host's WM_ACTIVATE), where the application left it.
void TopLevelWindow::focus()
{
    HWND window = hostWindow(m_registrar);
    if (::IsIconic(window))
        return; // started minimized: it stays in the background
    if (::GetForegroundWindow() != window)
        ::SetForegroundWindow(window);
    HWND view = reinterpret_cast<HWND>(m_registrar->view()->winId());
    HWND focused = ::GetFocus();
    if (focused != view && !::IsChild(view, focused))
        ::SetFocus(view);
}

bool TopLevelWindow::isVisible() const
{
    return ::IsWindowVisible(hostWindow(m_registrar));
}

} // namespace engine
