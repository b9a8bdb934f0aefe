/*
 * Serves the window manager channel: each call is matched by method name and passed to one
 * TopLevelWindow that lives as long as the handler. Query methods return a bool, size, point or
 * string as a QVariant; commands return an empty one. Exceptions thrown by the window reach the
 * caller of the channel unchanged.
 */
#include "plugin_arguments.h"
#include "top_level_window.h"

#include <engine/plugins.h>

namespace engine {

namespace {

using namespace plugin_arguments;

// Methods are matched by exact name in order. Width and height go through requireInt; the other
// flags and strings are read leniently, so a missing key reads as false or empty.
QVariant handle(TopLevelWindow& window, const QString& method, const QVariantMap& arguments)
{
    const char* channel = kWindowManagerChannel;

    // Only checks that a window exists, through the throw of any window operation.
    if (method == QLatin1String("ensureInitialized")) {
        window.isVisible(); // throws without a window
        return {};
    }
    // Brings the window back to its normal state step by step, leaving full screen first, then
    // maximized, then minimized. A requested center comes last, so it measures the normal frame.
    if (method == QLatin1String("waitUntilReadyToShow")) {
        if (window.isFullScreen())
            window.setFullScreen(false);
        if (window.isMaximized())
            window.unmaximize();
        if (window.isMinimized())
            window.restore();
        if (arguments.value(QStringLiteral("center")).toBool())
            window.center();
        return {};
    }
    if (method == QLatin1String("isFullScreen"))
        return window.isFullScreen();
    if (method == QLatin1String("setFullScreen")) {
        window.setFullScreen(arguments.value(QStringLiteral("isFullScreen")).toBool());
        return {};
    }
    if (method == QLatin1String("isMaximized"))
        return window.isMaximized();
    if (method == QLatin1String("unmaximize")) {
        window.unmaximize();
        return {};
    }
    if (method == QLatin1String("isMinimized"))
        return window.isMinimized();
    if (method == QLatin1String("restore")) {
        window.restore();
        return {};
    }
    if (method == QLatin1String("setMinimumSize")) {
        window.setMinimumSize({requireInt(channel, arguments, QStringLiteral("width")),
                               requireInt(channel, arguments, QStringLiteral("height"))});
        return {};
    }
    if (method == QLatin1String("getMinimumSize"))
        return size(window.minimumSize());
    if (method == QLatin1String("setSize")) {
        window.setSize({requireInt(channel, arguments, QStringLiteral("width")),
                        requireInt(channel, arguments, QStringLiteral("height"))});
        return {};
    }
    if (method == QLatin1String("getSize"))
        return size(window.size());
    if (method == QLatin1String("getPosition"))
        return point(window.position());
    if (method == QLatin1String("center")) {
        window.center();
        return {};
    }
    if (method == QLatin1String("getTitle"))
        return window.title();
    if (method == QLatin1String("setTitle")) {
        window.setTitle(arguments.value(QStringLiteral("title")).toString());
        return {};
    }
    if (method == QLatin1String("setTitleBarStyle")) {
        // A missing style counts as "normal" and missing button visibility as true. Any other
        // style is rejected before the window changes.
        const QString style = arguments.value(QStringLiteral("titleBarStyle"), QStringLiteral("normal")).toString();
        if (style != QLatin1String("hidden") && style != QLatin1String("normal"))
            throw std::runtime_error("window_manager: unknown title bar style " + style.toStdString());
        window.setTitleBarStyle(style == QLatin1String("hidden"),
                                arguments.value(QStringLiteral("windowButtonVisibility"), true).toBool());
        return {};
    }
    if (method == QLatin1String("show")) {
        window.show();
        return {};
    }
    if (method == QLatin1String("focus")) {
        window.focus();
        return {};
    }
    if (method == QLatin1String("isVisible"))
        return window.isVisible();
    // Any name not matched above ends here.
    unknownMethod(channel, method);
}

} // namespace

void WindowManagerPlugin::registerWith(PluginRegistrar* registrar)
{
    // Shared, so every copy of the handler lambda uses the same window and it lives as long as the
    // handler does.
    auto window = std::make_shared<TopLevelWindow>(registrar);
    registrar->addMethodHandler(
        QString::fromLatin1(kWindowManagerChannel),
        [window](const QString& method, const QVariantMap& arguments) { return handle(*window, method, arguments); });
}

} // namespace engine
