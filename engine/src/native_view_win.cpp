#include "native_view_win.h"

#include "win32_helpers.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace engine {

namespace {

// Qt keeps a screen's top-left corner in the monitor's own (physical)
// coordinates and scales only its size, so the corner names the monitor.
QScreen* screenOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info))
        return nullptr;
    const QPoint corner(info.rcMonitor.left, info.rcMonitor.top);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == corner)
            return screen;
    }
    return nullptr;
}

// The view's window is a top-level window to Qt and a child window to
// Windows, which Qt calls embedded: it reads the native parent from this
// property, keeps WS_CHILD whenever it restyles the window, and maps the
// window's coordinates through Windows. Qt takes only a top-level window as
// a dialog's owner (its transient parent), and gives the dialog the nearest
// top-level native ancestor of that window as owner: the host's window. A
// child of a foreign window in Qt's terms would be refused ("must be a top
// level window"), and every dialog of the view would be unowned.
const char kEmbeddedParentProperty[] = "_q_embedded_native_parent_handle";

} // namespace

bool NativeView::OwnerFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is shown, when Qt sets the
    // native owner from the transient parent.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* view = m_native->m_view;
    if (view == nullptr || widget == view || !widget->isWindow())
        return false;
    QWindow* window = widget->windowHandle();
    QWindow* owner = view->windowHandle();
    if (window != nullptr && owner != nullptr && window->transientParent() == nullptr && window->parent() == nullptr)
        window->setTransientParent(owner);
    return false;
}

NativeView::NativeView(QWidget* view) : m_view(view)
{
    m_holder = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, view->width(), view->height(), nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (m_holder == nullptr)
        return;
    ::SetPropW(m_holder, win32::kViewHolderProperty, reinterpret_cast<HANDLE>(1));

    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setAttribute(Qt::WA_NativeWindow);
    const auto window = reinterpret_cast<HWND>(view->winId());
    // Win32 wants WS_CHILD set before SetParent puts a window into another.
    ::SetWindowLongPtrW(window, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    setNativeParent(m_holder);
    qApp->installEventFilter(&m_ownerFilter);
    // Visible inside a hidden window: on screen as soon as the host shows its own.
    view->show();

    // The host takes the view before its message loop runs, so this runs
    // after that, before the application's first window requests.
    QTimer::singleShot(0, view, [this] { adoptHostWindow(); });
}

NativeView::~NativeView()
{
    qApp->removeEventFilter(&m_ownerFilter);
    if (m_holder != nullptr) {
        ::RemovePropW(m_holder, win32::kViewHolderProperty);
        ::DestroyWindow(m_holder);
    }
}

HWND NativeView::handle() const
{
    if (m_holder == nullptr || !m_view || !m_view->windowHandle())
        return nullptr;
    return reinterpret_cast<HWND>(m_view->winId());
}

void NativeView::setNativeParent(HWND parent)
{
    HWND window = handle();
    m_view->windowHandle()->setProperty(kEmbeddedParentProperty, QVariant::fromValue(WId(parent)));
    if (::GetAncestor(window, GA_PARENT) != parent)
        ::SetParent(window, parent);
    // Qt decides that a window is embedded when its Z order changes: so
    // before anything asks whether it is a top-level window.
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_parent = parent;
}

void NativeView::adoptHostWindow()
{
    HWND view = handle();
    if (view == nullptr)
        return;
    HWND parent = ::GetAncestor(view, GA_PARENT);
    if (parent == nullptr || parent == m_parent || parent == ::GetDesktopWindow())
        return;
    setNativeParent(parent);
    followHostMonitor();
}

// A move of the host's window reaches neither the view, a child window, nor
// Qt: the view's window follows it here, and with it the screen its dialogs
// are placed against. Windows' screens are virtual siblings, so a new screen
// never recreates the window.
void NativeView::followHostMonitor()
{
    HWND view = handle();
    if (view == nullptr || m_parent == m_holder)
        return;
    QWindow* window = m_view->windowHandle();
    QScreen* screen = screenOf(::MonitorFromWindow(m_parent, MONITOR_DEFAULTTONEAREST));
    if (screen != nullptr && screen != window->screen())
        window->setScreen(screen);
}

} // namespace engine
