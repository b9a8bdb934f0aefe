// What the embedding engine gives the application library's entry routine.
// Header only: the application library includes it and links nothing of the engine.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace engine {

// Plug-in channels, by registration name.
inline constexpr char kWindowManagerChannel[] = "window_manager";
inline constexpr char kScreenMetricsChannel[] = "screen_retriever";
inline constexpr char kUrlLauncherChannel[] = "url_launcher";

class EngineContext {
public:
    virtual ~EngineContext() = default;

    // The widget the application draws into; it fills the host window's client area.
    virtual QWidget* view() const = 0;

    // The engine's asset folder (absolute), where the program's fonts and translations lie.
    virtual QString assetFolder() const = 0;

    // Calls a method of a registered plug-in on the user-interface thread and
    // returns its result. Throws std::runtime_error when no plug-in is
    // registered under the channel or the plug-in does not know the method.
    virtual QVariant invokeMethod(const QString& channel, const QString& method, const QVariantMap& arguments = {}) = 0;
};

// The application library's default entry routine, exported with C linkage.
// It returns once the application root has been started; the engine keeps
// running the event loop.
using EntryPoint = void (*)(EngineContext* context, int argc, const char* const* argv);
inline constexpr char kDefaultEntryPoint[] = "talvoro_app_main";

} // namespace engine
