#include "native_view_win.h"

#include "win32_helpers.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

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

// The view's window, named so that Qt's warning about it can be told apart.
const char kViewWindowName[] = "talvoroViewWindow";

QtMessageHandler qtHandler = nullptr;

// Qt tries to make every window the application opens owned by the view's
// window first, and warns that it refuses a child window as owner; the
// owner filter then gives it the host's window. That one warning says
// nothing, and goes; any other passes on.
void dropViewOwnerWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String(kViewWindowName))
        && message.contains(QLatin1String("must be a top level window")))
        return;
    if (qtHandler != nullptr)
        qtHandler(type, context, message);
}

} // namespace

bool NativeView::OwnerFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is shown, when Qt sets the
    // native owner from the transient parent.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWindow* host = m_native->hostWindow();
    QWindow* window = widget->windowHandle();
    if (host == nullptr || window == nullptr || !widget->isWindow() || widget == m_native->m_view)
        return false;
    if (window->transientParent() == nullptr && window->parent() == nullptr)
        window->setTransientParent(host);
    return false;
}

NativeView::NativeView(QWidget* view) : m_view(view)
{
    // A child from the start: Win32 wants WS_CHILD set before SetParent puts
    // a window into another, and Qt sets it when a window gets a parent.
    m_holder = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, view->width(), view->height(), nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (m_holder == nullptr)
        return;
    ::SetPropW(m_holder, win32::kViewHolderProperty, reinterpret_cast<HANDLE>(1));
    m_holderWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(m_holder)));

    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setAttribute(Qt::WA_NativeWindow);
    view->winId();
    view->windowHandle()->setObjectName(QLatin1String(kViewWindowName));
    view->windowHandle()->setParent(m_holderWindow.get());
    qApp->installEventFilter(&m_ownerFilter);
    if (qtHandler == nullptr)
        qtHandler = qInstallMessageHandler(dropViewOwnerWarning);
    // Visible inside a hidden window: on screen as soon as the host shows its own.
    view->show();

    // The host takes the view before its message loop runs, so this runs
    // after that, before the application's first window requests.
    QTimer::singleShot(0, view, [this] { adoptHostWindow(); });
}

NativeView::~NativeView()
{
    qApp->removeEventFilter(&m_ownerFilter);
    m_hostWindow.reset();
    m_holderWindow.reset();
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

void NativeView::adoptHostWindow()
{
    HWND view = handle();
    if (view == nullptr)
        return;
    HWND parent = ::GetAncestor(view, GA_PARENT);
    if (parent == nullptr || parent == m_holder || parent == ::GetDesktopWindow()
        || (m_hostWindow && reinterpret_cast<HWND>(m_hostWindow->winId()) == parent))
        return;
    // Already the native parent: Qt only records it, and keeps the window a child.
    std::unique_ptr<QWindow> host(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    m_view->windowHandle()->setParent(host.get());
    std::swap(m_hostWindow, host);
    followHostMonitor();
}

// Windows' screens are virtual siblings: a new screen only re-assigns the
// foreign window, it never recreates it. The view's window, its child,
// follows it, and with it the screen its dialogs are placed against.
void NativeView::followHostMonitor()
{
    if (!m_hostWindow)
        return;
    HWND host = reinterpret_cast<HWND>(m_hostWindow->winId());
    QScreen* screen = screenOf(::MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST));
    if (screen != nullptr && screen != m_hostWindow->screen())
        m_hostWindow->setScreen(screen);
}

} // namespace engine
