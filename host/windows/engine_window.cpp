#include "engine_window.h"

#include "data_folder.h"
#include "utils.h"
#include "window_constants.h"

#include <cstdio>
#include <utility>

namespace host {

EngineProject EngineProject::FromDataFolder(const DataFolderProject& files)
{
    EngineProject project;
    project.assetFolder = ToUtf16(files.assetFolder);
    project.icuDataFile = ToUtf16(files.icuDataFile);
    project.applicationLibrary = ToUtf16(files.applicationLibrary);
    project.entryPoint = files.entryPoint;
    project.arguments = files.arguments;
    return project;
}

EngineWindow::EngineWindow(const EngineProject& project) : project(project)
{
}

EngineWindow::~EngineWindow()
{
    DestroyViewController();
}

// Taken out before it is destroyed: destroying the view sends this window
// messages (WM_PARENTNOTIFY), which must not reach the engine with a
// controller half gone.
void EngineWindow::DestroyViewController()
{
    if (TalvoroViewControllerRef controller = std::exchange(viewController, nullptr)) {
        talvoro_view_controller_destroy(controller);
        Trace("talvoro: engine destroyed");
    }
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    const RECT frame = ClientArea();

    std::vector<const char*> arguments;
    for (const std::string& argument : project.arguments)
        arguments.push_back(argument.c_str());
    TalvoroEngineProject description{};
    description.asset_folder = project.assetFolder.c_str();
    description.icu_data_file = project.icuDataFile.c_str();
    description.application_library = project.applicationLibrary.c_str();
    description.entry_point = project.entryPoint.c_str();
    description.argument_count = int(arguments.size());
    description.arguments = arguments.empty() ? nullptr : arguments.data();

    TalvoroEngineRef engine = talvoro_engine_create(&description);
    // The controller takes the engine, or frees it when it cannot start.
    viewController = talvoro_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, engine);
    if (viewController == nullptr) {
        std::fputs(kStartFailureMessage, stderr);
        return false;
    }
    TalvoroEngineRef running = talvoro_view_controller_engine(viewController);
    HWND view = talvoro_view_controller_view_window(viewController);
    if (running == nullptr || view == nullptr)
        return false;

    RegisterPlatformPlugIns();
    AttachContent(view);

    // Shown with its first frame, never as an empty window, unless the
    // application showed it already.
    talvoro_engine_set_next_frame_callback(
        running,
        [](void* self) {
            Trace("talvoro: first frame");
            static_cast<EngineWindow*>(self)->ShowAsStarted();
        },
        this);
    return true;
}

void EngineWindow::RegisterPlatformPlugIns()
{
    TalvoroEngineRef engine = talvoro_view_controller_engine(viewController);
    // The window manager last: it relies on the screen metrics.
    talvoro_screen_metrics_plugin_register(talvoro_engine_plugin_registrar(engine, TALVORO_PLUGIN_SCREEN_METRICS));
    talvoro_link_opener_plugin_register(talvoro_engine_plugin_registrar(engine, TALVORO_PLUGIN_LINK_OPENER));
    talvoro_window_manager_plugin_register(talvoro_engine_plugin_registrar(engine, TALVORO_PLUGIN_WINDOW_MANAGER));
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (viewController != nullptr) {
        // The engine and its plug-ins first: the window manager's minimum
        // size and title-bar style live there, not here.
        LRESULT result = 0;
        if (talvoro_view_controller_handle_top_level_message(viewController, window, message, wparam, lparam, &result))
            return result;
        if (message == WM_FONTCHANGE)
            talvoro_engine_reload_system_fonts(talvoro_view_controller_engine(viewController));
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::OnWindowDestroyed()
{
    // Before the quit message: the engine is gone before the loop ends.
    DestroyViewController();
}

} // namespace host
