#include "plugin_arguments.h"

#include <engine/plugins.h>

#include <QWidget>

namespace engine {

namespace {

using namespace plugin_arguments;

class WindowManager {
public:
    explicit WindowManager(PluginRegistrar* registrar) : m_registrar(registrar) {}

    QVariant handle(const QString& method, const QVariantMap& arguments);

private:
    QWidget* window() const;
    void clearState(Qt::WindowState state);
    void setState(Qt::WindowState state, bool on);
    void center();
    void setTitleBarStyle(const QVariantMap& arguments);
    void show();
    void focus();

    PluginRegistrar* m_registrar;
};

QWidget* WindowManager::window() const
{
    QWidget* window = m_registrar->window();
    if (!window)
        throw std::runtime_error("window_manager: there is no window yet");
    return window;
}

void WindowManager::setState(Qt::WindowState state, bool on)
{
    QWidget* w = window();
    w->setWindowState(on ? w->windowState() | state : w->windowState() & ~state);
}

void WindowManager::clearState(Qt::WindowState state)
{
    setState(state, false);
}

// Centres the window (frame included) in the work area of the display under
// the pointer, asking the screen metrics channel like any other client would.
void WindowManager::center()
{
    Engine* engine = m_registrar->engine();
    const QString screens = QString::fromLatin1(kScreenMetricsChannel);
    const QPoint cursor = toPoint(engine->invokeMethod(screens, QStringLiteral("getCursorScreenPoint")));

    auto workArea = [](const QVariantMap& display) {
        return QRect(toPoint(display.value(QStringLiteral("visiblePosition"))),
                     toSize(display.value(QStringLiteral("visibleSize"))));
    };
    QRect area;
    const QVariantList displays = engine->invokeMethod(screens, QStringLiteral("getAllDisplays"))
                                      .toMap().value(QStringLiteral("displays")).toList();
    for (const QVariant& display : displays) {
        if (workArea(display.toMap()).contains(cursor)) {
            area = workArea(display.toMap());
            break;
        }
    }
    if (area.isEmpty())
        area = workArea(engine->invokeMethod(screens, QStringLiteral("getPrimaryDisplay")).toMap());

    QWidget* w = window();
    const QSize outer = w->frameGeometry().size();
    w->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

void WindowManager::setTitleBarStyle(const QVariantMap& arguments)
{
    const QString style = arguments.value(QStringLiteral("titleBarStyle"), QStringLiteral("normal")).toString();
    const bool buttons = arguments.value(QStringLiteral("windowButtonVisibility"), true).toBool();

    Qt::WindowFlags flags = Qt::Window;
    if (style == QLatin1String("hidden")) {
        flags |= Qt::FramelessWindowHint;
    } else if (style == QLatin1String("normal")) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (buttons)
            flags |= Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    } else {
        throw std::runtime_error("window_manager: unknown title bar style " + style.toStdString());
    }

    QWidget* w = window();
    if (w->windowFlags() == flags)
        return;
    // New flags recreate the native window, which hides it.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

void WindowManager::show()
{
    QWidget* w = window();
    if (w->isMinimized())
        clearState(Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowManager::focus()
{
    QWidget* w = window();
    w->activateWindow();
    // Keep the focus inside the window where the application left it.
    if (!w->focusWidget())
        w->setFocus(Qt::ActiveWindowFocusReason);
}

QVariant WindowManager::handle(const QString& method, const QVariantMap& arguments)
{
    const char* channel = kWindowManagerChannel;

    if (method == QLatin1String("ensureInitialized")) {
        window();
        return {};
    }
    if (method == QLatin1String("waitUntilReadyToShow")) {
        if (window()->isFullScreen())
            clearState(Qt::WindowFullScreen);
        if (window()->isMaximized())
            clearState(Qt::WindowMaximized);
        if (window()->isMinimized())
            clearState(Qt::WindowMinimized);
        if (arguments.value(QStringLiteral("center")).toBool())
            center();
        return {};
    }
    if (method == QLatin1String("isFullScreen"))
        return window()->isFullScreen();
    if (method == QLatin1String("setFullScreen")) {
        setState(Qt::WindowFullScreen, arguments.value(QStringLiteral("isFullScreen")).toBool());
        return {};
    }
    if (method == QLatin1String("isMaximized"))
        return window()->isMaximized();
    if (method == QLatin1String("unmaximize")) {
        clearState(Qt::WindowMaximized);
        return {};
    }
    if (method == QLatin1String("isMinimized"))
        return window()->isMinimized();
    if (method == QLatin1String("restore")) {
        clearState(Qt::WindowMinimized);
        return {};
    }
    // Sizes are the client area in logical pixels, as Qt's resize() takes
    // them: on Linux the frame belongs to the window manager.
    if (method == QLatin1String("setMinimumSize")) {
        window()->setMinimumSize(requireInt(channel, arguments, QStringLiteral("width")),
                                 requireInt(channel, arguments, QStringLiteral("height")));
        return {};
    }
    if (method == QLatin1String("getMinimumSize"))
        return size(window()->minimumSize());
    if (method == QLatin1String("setSize")) {
        window()->resize(requireInt(channel, arguments, QStringLiteral("width")),
                         requireInt(channel, arguments, QStringLiteral("height")));
        return {};
    }
    if (method == QLatin1String("getSize"))
        return size(window()->size());
    if (method == QLatin1String("getPosition"))
        return point(window()->pos());
    if (method == QLatin1String("center")) {
        center();
        return {};
    }
    if (method == QLatin1String("setTitleBarStyle")) {
        setTitleBarStyle(arguments);
        return {};
    }
    if (method == QLatin1String("show")) {
        show();
        return {};
    }
    if (method == QLatin1String("focus")) {
        focus();
        return {};
    }
    if (method == QLatin1String("isVisible"))
        return window()->isVisible();
    unknownMethod(channel, method);
}

} // namespace

void WindowManagerPlugin::registerWith(PluginRegistrar* registrar)
{
    auto manager = std::make_shared<WindowManager>(registrar);
    registrar->addMethodHandler(QString::fromLatin1(kWindowManagerChannel),
                                [manager](const QString& method, const QVariantMap& arguments) {
                                    return manager->handle(method, arguments);
                                });
}

} // namespace engine
