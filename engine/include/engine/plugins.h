// The plug-ins built into the engine; the host registers them, each on its own channel.
#pragma once

#include <engine/engine.h>

namespace engine {

// kScreenMetricsChannel: the displays, their work areas and scale, and the pointer.
class ScreenRetrieverPlugin {
public:
    static void registerWith(PluginRegistrar* registrar);
};

// kUrlLauncherChannel: opens links in the user's default programs.
class UrlLauncherPlugin {
public:
    static void registerWith(PluginRegistrar* registrar);
};

// kWindowManagerChannel: the state, size and place of the view's top-level window.
class WindowManagerPlugin {
public:
    static void registerWith(PluginRegistrar* registrar);
};

} // namespace engine
