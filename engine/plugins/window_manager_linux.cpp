// The top-level window through Qt: on Linux the view's window is a QWidget of
// the host and its frame belongs to the window manager.
#include "plugin_arguments.h"
#include "top_level_window.h"

#include <QWidget>

namespace engine {

namespace {

using namespace plugin_arguments;

// Looks the window up through the registrar on every call, so the plug-in can exist before the
// view has a window. The registrar answers the view's top-level window, or null while there is no
// view; the throw here is how every operation raises the error the header promises.
QWidget* windowOf(PluginRegistrar* registrar)
{
    QWidget* window = registrar->window();
    if (!window)
        throw std::runtime_error("window_manager: there is no window yet");
    return window;
}

// Adds or clears one state bit and keeps the others. For example, clearing WindowMaximized on a
// window that is maximized and full screen leaves it full screen.
void setState(QWidget* window, Qt::WindowState state, bool on)
{
    window->setWindowState(on ? window->windowState() | state : window->windowState() & ~state);
}

} // namespace

// Only the registrar is kept; on Linux the window itself holds the minimum size and geometry.
TopLevelWindow::TopLevelWindow(PluginRegistrar* registrar) : m_registrar(registrar)
{
}

bool TopLevelWindow::isFullScreen() const
{
    return windowOf(m_registrar)->isFullScreen();
}

// Only the full-screen bit changes, so a maximized window that leaves full screen is still
// maximized.
void TopLevelWindow::setFullScreen(bool on)
{
    setState(windowOf(m_registrar), Qt::WindowFullScreen, on);
}

bool TopLevelWindow::isMaximized() const
{
    return windowOf(m_registrar)->isMaximized();
}

void TopLevelWindow::unmaximize()
{
    setState(windowOf(m_registrar), Qt::WindowMaximized, false);
}

bool TopLevelWindow::isMinimized() const
{
    return windowOf(m_registrar)->isMinimized();
}

void TopLevelWindow::restore()
{
    // Clears only the minimized bit, so a window minimized while maximized comes back maximized.
    setState(windowOf(m_registrar), Qt::WindowMinimized, false);
}

// Qt's sizes are the client area's in logical pixels already.
void TopLevelWindow::setMinimumSize(QSize logical)
{
    // QWidget grows itself when its current size is below the new minimum, which is what the
    // header promises.
    windowOf(m_registrar)->setMinimumSize(logical);
}

QSize TopLevelWindow::minimumSize() const
{
    return windowOf(m_registrar)->minimumSize();
}

void TopLevelWindow::setSize(QSize logical)
{
    windowOf(m_registrar)->resize(logical);
}

QSize TopLevelWindow::size() const
{
    return windowOf(m_registrar)->size();
}

QPoint TopLevelWindow::position() const
{
    return windowOf(m_registrar)->pos();
}

// Asks the screen metrics channel like any other client would.
void TopLevelWindow::center()
{
    Engine* engine = m_registrar->engine();
    const QString screens = QString::fromLatin1(kScreenMetricsChannel);
    // Throws when no plug-in serves the screen metrics channel, before the window is touched.
    const QPoint cursor = toPoint(engine->invokeMethod(screens, QStringLiteral("getCursorScreenPoint")));

    // A display's work area, built from the visiblePosition and visibleSize entries of its map.
    auto workArea = [](const QVariantMap& display) {
        return QRect(toPoint(display.value(QStringLiteral("visiblePosition"))),
                     toSize(display.value(QStringLiteral("visibleSize"))));
    };
    QRect area;
    const QVariantList displays = engine->invokeMethod(screens, QStringLiteral("getAllDisplays"))
                                      .toMap()
                                      .value(QStringLiteral("displays"))
                                      .toList();
    // The first display whose work area holds the pointer wins; if none does, area stays empty and
    // the primary display is used.
    for (const QVariant& display : displays) {
        if (workArea(display.toMap()).contains(cursor)) {
            area = workArea(display.toMap());
            break;
        }
    }
    if (area.isEmpty())
        area = workArea(engine->invokeMethod(screens, QStringLiteral("getPrimaryDisplay")).toMap());

    QWidget* w = windowOf(m_registrar);
    // Centred by the frame's size, decorations included, since move() places the frame's top-left
    // corner. For example, a 1920 x 1040 work area at the origin and an 800 x 600 frame give
    // move(560, 220).
    const QSize outer = w->frameGeometry().size();
    w->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

QString TopLevelWindow::title() const
{
    return windowOf(m_registrar)->windowTitle();
}

void TopLevelWindow::setTitle(const QString& title)
{
    windowOf(m_registrar)->setWindowTitle(title);
}

void TopLevelWindow::setTitleBarStyle(bool hidden, bool buttons)
{
    // Built from scratch on each call, so the result depends only on the two arguments.
    Qt::WindowFlags flags = Qt::Window;
    if (hidden) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (buttons)
            flags |= Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }

    QWidget* w = windowOf(m_registrar);
    // Equal flags return early, so nothing is recreated or hidden.
    if (w->windowFlags() == flags)
        return;
    // New flags recreate the native window, which hides it.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

void TopLevelWindow::show()
{
    QWidget* w = windowOf(m_registrar);
    // A minimized window is restored first; raise and activateWindow then bring it to the front.
    if (w->isMinimized())
        restore();
    w->show();
    w->raise();
    w->activateWindow();
}

void TopLevelWindow::focus()
{
    QWidget* w = windowOf(m_registrar);
    // Activating the window alone does not pick a focus widget.
    w->activateWindow();
    // Keep the focus inside the window where the application left it.
    if (!w->focusWidget())
        w->setFocus(Qt::ActiveWindowFocusReason);
}

bool TopLevelWindow::isVisible() const
{
    return windowOf(m_registrar)->isVisible();
}

} // namespace engine
