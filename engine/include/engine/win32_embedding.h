// The engine as the Windows host reaches it: a C interface over Win32 types,
// so that the host and the engine's DLL share no C++ runtime or toolkit type.
// The engine's DLL (talvoro_engine.dll) implements it, plug-ins included.
#pragma once

#include <windows.h>

#ifdef TALVORO_ENGINE_BUILD
#define TALVORO_ENGINE_API __declspec(dllexport)
#else
#define TALVORO_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TalvoroEngine* TalvoroEngineRef;
typedef struct TalvoroViewController* TalvoroViewControllerRef;
typedef struct TalvoroPluginRegistrar* TalvoroPluginRegistrarRef;

// Registration names of the three plug-ins.
#define TALVORO_PLUGIN_SCREEN_METRICS "screen_metrics"
#define TALVORO_PLUGIN_LINK_OPENER "link_opener"
#define TALVORO_PLUGIN_WINDOW_MANAGER "window_manager"

typedef struct TalvoroEngineProject {
    // Relative paths are taken from the executable's folder.
    const wchar_t* asset_folder;
    const wchar_t* icu_data_file; // not read: the engine's ICU carries its data in its own library
    const wchar_t* application_library;
    const char* entry_point; // null or empty: the library's default entry routine
    int argument_count;
    const char* const* arguments; // UTF-8; null when argument_count is 0
} TalvoroEngineProject;

typedef void (*TalvoroFrameCallback)(void* context);

// Loads the application library, whose entry routine then runs with the
// arguments from the host's message loop, once the view exists. Null on
// failure, with the reason on standard error.
TALVORO_ENGINE_API TalvoroEngineRef talvoro_engine_create(const TalvoroEngineProject* project);

// Takes the engine in every case (a null engine gives null). Null on failure.
TALVORO_ENGINE_API TalvoroViewControllerRef talvoro_view_controller_create(int width, int height,
                                                                           TalvoroEngineRef engine);
// Shuts down and frees the view and the engine.
TALVORO_ENGINE_API void talvoro_view_controller_destroy(TalvoroViewControllerRef controller);
TALVORO_ENGINE_API TalvoroEngineRef talvoro_view_controller_engine(TalvoroViewControllerRef controller);
// The view's child window, for the host to re-parent.
TALVORO_ENGINE_API HWND talvoro_view_controller_view_window(TalvoroViewControllerRef controller);

// Offers a message of the top-level window to the engine and its plug-ins.
// Nonzero when one of them handled it; the message's result is then in *result.
TALVORO_ENGINE_API BOOL talvoro_view_controller_handle_top_level_message(TalvoroViewControllerRef controller,
                                                                         HWND window, UINT message, WPARAM wparam,
                                                                         LPARAM lparam, LRESULT* result);

// Owned by the engine; created on first request.
TALVORO_ENGINE_API TalvoroPluginRegistrarRef talvoro_engine_plugin_registrar(TalvoroEngineRef engine,
                                                                             const char* plugin_name);
// Calls the routine once, after the engine has drawn its next frame.
TALVORO_ENGINE_API void talvoro_engine_set_next_frame_callback(TalvoroEngineRef engine, TalvoroFrameCallback callback,
                                                               void* context);
TALVORO_ENGINE_API void talvoro_engine_reload_system_fonts(TalvoroEngineRef engine);

// 96 for 100 %.
TALVORO_ENGINE_API UINT talvoro_monitor_dpi(HMONITOR monitor);
// Points the engine's own output streams at the process's current ones.
TALVORO_ENGINE_API void talvoro_resync_output_streams(void);

// The plug-ins' registration entry points.
TALVORO_ENGINE_API void talvoro_screen_metrics_plugin_register(TalvoroPluginRegistrarRef registrar);
TALVORO_ENGINE_API void talvoro_link_opener_plugin_register(TalvoroPluginRegistrarRef registrar);
TALVORO_ENGINE_API void talvoro_window_manager_plugin_register(TalvoroPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
