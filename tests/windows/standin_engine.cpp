// Test equipment: a stand-in for the Windows engine in plain Win32, enough
// for the host to run under Wine. It loads the application library, runs
// its entry routine, and draws a flat colour as its view's frames. Where the
// real engine is strict, so is it: the view goes in
// talvoro_view_controller_destroy, as Qt destroys its window there, and a
// call on a controller or engine being destroyed is recorded, not served;
// the view scales itself on WM_DPICHANGED_AFTERPARENT, as Qt's child windows do.
#include "standin_engine.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Implements the engine's C interface with plain Win32 so that a host can be driven and observed
// in tests. Creating an engine loads the application library found next to the executable and
// calls its entry routine. Creating a view controller builds a hidden holder window with a visible
// child view. The view's procedure renders a frame whenever it is resized or asked to, paints that
// frame, and fires the engine's one-shot next-frame callback. File-scope strings record events,
// view sizes and calls that arrive too late, and sets of live controllers and engines gate every
// entry point; test accessors at the end read, clear and steer this state.
struct TalvoroPluginRegistrar {
    std::string name;
};

struct TalvoroEngine {
    HMODULE application = nullptr;
    // Keyed by plugin name: asking again for the same name returns the same registrar, and its
    // address stays valid because std::map nodes never move.
    std::map<std::string, TalvoroPluginRegistrar> registrars;
    // One-shot: drawFrame clears it before calling it, so the callback must be set again for each
    // later frame.
    TalvoroFrameCallback nextFrame = nullptr;
    void* nextFrameContext = nullptr;
};

struct TalvoroViewController {
    TalvoroEngine* engine = nullptr;
    HWND holder = nullptr; // the view's parent until the host takes it
    HWND view = nullptr;
    HBITMAP frame = nullptr; // the last drawn frame
    int width = 0;
    int height = 0;
    UINT dpi = 96; // the view's DPI at its last change, as Qt keeps it
    // The last client size seen, so that WM_SIZE records only real changes in viewSizes.
    SIZE viewSize{};
};

namespace {

constexpr wchar_t kViewClass[] = L"TalvoroStandInView";
// Posted rather than handled inline, so a frame is drawn only once the host pumps the view's
// messages, after creation or a resize has returned.
constexpr UINT kDrawFrame = WM_APP + 1;

// One line per event, such as "create", "frame", "fonts" or "destroy"; standin_engine_clear_events
// empties it.
std::string events;
// Lines of the form "640x480", one for each change of the view's client size.
std::string viewSizes;
// Grows for the life of the process: standin_engine_clear_events leaves it alone.
std::string lateCalls;
// Membership is what makes a part usable. Entries are removed as soon as destruction begins, and a
// freed pointer is likewise absent.
std::set<const TalvoroViewController*> liveControllers;
std::set<const TalvoroEngine*> liveEngines;
// Zero means ask Windows; any other value, set by standin_engine_set_window_dpi, overrides the
// window's DPI.
UINT windowDpi = 0;

void note(const std::string& event)
{
    events += event;
    events += '\n';
}

// False for null, and, with the call recorded, for a controller or engine
// whose destruction has begun.
template <typename Part> bool usable(const Part* part, const std::set<const Part*>& live, const char* entryPoint)
{
    if (part == nullptr)
        return false;
    if (live.count(part) != 0)
        return true;
    lateCalls += entryPoint;
    lateCalls += '\n';
    std::fprintf(stderr, "standin_engine: %s called with a part being destroyed\n", entryPoint);
    std::fflush(stderr);
    return false;
}

bool usable(const TalvoroViewController* controller, const char* entryPoint)
{
    return usable(controller, liveControllers, entryPoint);
}

bool usable(const TalvoroEngine* engine, const char* entryPoint)
{
    return usable(engine, liveEngines, entryPoint);
}

UINT dpiOf(HWND window)
{
    return windowDpi != 0 ? windowDpi : ::GetDpiForWindow(window);
}

// As Qt does for a child window, which gets no suggested rectangle: its
// rectangle times new DPI / old DPI.
void scaleToNewDpi(TalvoroViewController* controller)
{
    const UINT dpi = dpiOf(controller->view);
    // For example, a move from 96 to 144 DPI gives a scale of 1.5, so a 200x100 view at (10,20)
    // becomes 300x150 at (15,30).
    const double scale = double(dpi) / controller->dpi;
    controller->dpi = dpi;
    RECT r{};
    ::GetWindowRect(controller->view, &r);
    ::MapWindowPoints(nullptr, ::GetParent(controller->view), reinterpret_cast<POINT*>(&r), 2);
    // Rounds half away from zero, so -3 at a scale of 1.5 gives -5 and 3 gives 5.
    const auto scaled = [scale](LONG value) { return int(value * scale + (value < 0 ? -0.5 : 0.5)); };
    ::SetWindowPos(controller->view, nullptr, scaled(r.left), scaled(r.top), scaled(r.right - r.left),
                   scaled(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring besideExecutable(const wchar_t* relative)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A return equal to the buffer size means the path was truncated, so the buffer doubles until
    // the whole path fits.
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()))) == path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    // Keeps everything up to and including the last slash or backslash, leaving the executable's
    // directory.
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + relative;
}

// Renders the frame off screen, as a real engine does whether or not its
// window is visible yet, then reports it.
void drawFrame(TalvoroViewController* controller)
{
    RECT area{};
    ::GetClientRect(controller->view, &area);
    // Clamped to at least 1x1 so that a zero-sized view still gets a real bitmap to fill.
    const int width = std::max(1L, area.right);
    const int height = std::max(1L, area.bottom);
    HDC screen = ::GetDC(controller->view);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made compatible with the window's DC, because a fresh memory DC holds only a 1x1 monochrome
    // bitmap.
    HBITMAP frame = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = ::SelectObject(memory, frame);
    HBRUSH brush = ::CreateSolidBrush(RGB(0x0e, 0x6c, 0x7e));
    RECT all{0, 0, width, height};
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::ReleaseDC(controller->view, screen);
    if (controller->frame != nullptr)
        ::DeleteObject(controller->frame);
    controller->frame = frame;
    controller->width = width;
    controller->height = height;
    ::InvalidateRect(controller->view, nullptr, FALSE);

    note("frame");
    TalvoroEngine* engine = controller->engine;
    if (TalvoroFrameCallback callback = engine->nextFrame) {
        // Cleared before the call, so the callback may safely register its successor.
        engine->nextFrame = nullptr; // once
        callback(engine->nextFrameContext);
    }
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // This is zero until talvoro_view_controller_create sets it, while teardown is under way, and
    // for the holder window, which shares this class. In those cases every case below does
    // nothing.
    auto* controller = reinterpret_cast<TalvoroViewController*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kDrawFrame:
        if (controller != nullptr)
            drawFrame(controller);
        return 0;
    case WM_SIZE:
        if (controller != nullptr) {
            const SIZE size{LOWORD(lparam), HIWORD(lparam)};
            if (size.cx != controller->viewSize.cx || size.cy != controller->viewSize.cy) {
                controller->viewSize = size;
                viewSizes += std::to_string(size.cx) + "x" + std::to_string(size.cy) + "\n";
            }
            ::PostMessageW(window, kDrawFrame, 0, 0);
        }
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
        if (controller != nullptr)
            scaleToNewDpi(controller);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = ::BeginPaint(window, &paint);
        if (controller != nullptr && controller->frame != nullptr) {
            HDC memory = ::CreateCompatibleDC(target);
            HGDIOBJ previous = ::SelectObject(memory, controller->frame);
            ::BitBlt(target, 0, 0, controller->width, controller->height, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, previous);
            ::DeleteDC(memory);
        }
        ::EndPaint(window, &paint);
        return 0;
    }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

bool registerViewClass()
{
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProcedure;
    viewClass.hInstance = ::GetModuleHandleW(nullptr);
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    // A second controller's registration fails with ERROR_CLASS_ALREADY_EXISTS, which counts as
    // success.
    return ::RegisterClassW(&viewClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

extern "C" {

TalvoroEngineRef talvoro_engine_create(const TalvoroEngineProject* project)
{
    // Returns null, without calling anything in the application, when the project, the library
    // name, the library itself or its entry symbol is missing.
    if (project == nullptr || project->application_library == nullptr)
        return nullptr;
    const std::wstring library = besideExecutable(project->application_library);
    HMODULE application = ::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (application == nullptr)
        return nullptr;
    // A null or empty entry point falls back to STANDIN_DEFAULT_ENTRY_POINT.
    const char* name = project->entry_point != nullptr && project->entry_point[0] != '\0' ? project->entry_point
                                                                                          : STANDIN_DEFAULT_ENTRY_POINT;
    auto entry = reinterpret_cast<StandInEntryPoint>(reinterpret_cast<void*>(::GetProcAddress(application, name)));
    if (entry == nullptr) {
        ::FreeLibrary(application);
        return nullptr;
    }
    auto* engine = new TalvoroEngine;
    engine->application = application;
    // The engine is marked live before the entry routine runs, so calls the routine makes back
    // into the engine are served.
    liveEngines.insert(engine);
    note("create");
    entry(nullptr, project->argument_count, project->arguments);
    return engine;
}

static void destroyEngine(TalvoroEngine* engine)
{
    if (engine == nullptr)
        return;
    liveEngines.erase(engine);
    if (engine->application != nullptr)
        ::FreeLibrary(engine->application);
    delete engine;
}

TalvoroViewControllerRef talvoro_view_controller_create(int width, int height, TalvoroEngineRef engine)
{
    if (engine == nullptr)
        return nullptr;
    if (!registerViewClass()) {
        // From here on the controller owns the engine: every failure path destroys it.
        destroyEngine(engine);
        return nullptr;
    }
    auto* controller = new TalvoroViewController;
    controller->engine = engine;
    // The holder is a zero-sized top-level window that is never shown; the view is visible only
    // once the host reparents it.
    controller->holder = ::CreateWindowExW(0, kViewClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
    if (controller->holder != nullptr)
        controller->view = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                             controller->holder, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (controller->view == nullptr) {
        if (controller->holder != nullptr)
            ::DestroyWindow(controller->holder);
        destroyEngine(engine);
        delete controller;
        return nullptr;
    }
    RECT client{};
    ::GetClientRect(controller->view, &client);
    // Seeded from the client rectangle because WM_SIZE during CreateWindowExW arrives before the
    // user data is set and so is ignored.
    controller->viewSize = {client.right, client.bottom};
    controller->dpi = dpiOf(controller->view);
    ::SetWindowLongPtrW(controller->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    ::PostMessageW(controller->view, kDrawFrame, 0, 0);
    // Inserted last, so a failed creation never leaves a live entry behind.
    liveControllers.insert(controller);
    return controller;
}

void talvoro_view_controller_destroy(TalvoroViewControllerRef controller)
{
    if (!usable(controller, "talvoro_view_controller_destroy"))
        return;
    // From here on the controller and its engine are being destroyed.
    liveControllers.erase(controller);
    // Both are removed before any window is destroyed, so a call from a message sent during
    // teardown is recorded in lateCalls, not served.
    liveEngines.erase(controller->engine);
    // The view may already be gone, for instance if the window it was placed in has been
    // destroyed. Its user data is cleared first so that messages sent while it dies find no
    // controller.
    if (::IsWindow(controller->view)) {
        ::SetWindowLongPtrW(controller->view, GWLP_USERDATA, 0);
        ::DestroyWindow(controller->view);
    }
    ::DestroyWindow(controller->holder);
    if (controller->frame != nullptr)
        ::DeleteObject(controller->frame);
    destroyEngine(controller->engine);
    delete controller;
    // Nothing of the freed controller is touched after this point.
    note("destroy");
}

TalvoroEngineRef talvoro_view_controller_engine(TalvoroViewControllerRef controller)
{
    return usable(controller, "talvoro_view_controller_engine") ? controller->engine : nullptr;
}

HWND talvoro_view_controller_view_window(TalvoroViewControllerRef controller)
{
    return usable(controller, "talvoro_view_controller_view_window") ? controller->view : nullptr;
}

BOOL talvoro_view_controller_handle_top_level_message(TalvoroViewControllerRef controller, HWND, UINT message, WPARAM,
                                                      LPARAM, LRESULT* result)
{
    if (!usable(controller, "talvoro_view_controller_handle_top_level_message"))
        return FALSE;
    // The window-management stand-in handles nothing; one private message
    // shows that the engine is asked first.
    static const UINT claimed = ::RegisterWindowMessageW(STANDIN_CLAIMED_MESSAGE);
    // The private message is registered once, on first use, and keeps the same value for the rest
    // of the session.
    if (message == claimed) {
        *result = STANDIN_CLAIM_RESULT;
        return TRUE;
    }
    return FALSE;
}

TalvoroPluginRegistrarRef talvoro_engine_plugin_registrar(TalvoroEngineRef engine, const char* plugin_name)
{
    if (!usable(engine, "talvoro_engine_plugin_registrar") || plugin_name == nullptr)
        return nullptr;
    // operator[] creates the registrar on the first request for a name.
    TalvoroPluginRegistrar& registrar = engine->registrars[plugin_name];
    registrar.name = plugin_name;
    return &registrar;
}

void talvoro_engine_set_next_frame_callback(TalvoroEngineRef engine, TalvoroFrameCallback callback, void* context)
{
    if (!usable(engine, "talvoro_engine_set_next_frame_callback"))
        return;
    engine->nextFrame = callback;
    engine->nextFrameContext = context;
}

void talvoro_engine_reload_system_fonts(TalvoroEngineRef engine)
{
    if (!usable(engine, "talvoro_engine_reload_system_fonts"))
        return;
    note("fonts");
}

UINT talvoro_monitor_dpi(HMONITOR monitor)
{
    // Windows 8.1 and later; the system's DPI before.
    if (HMODULE shcore = ::LoadLibraryW(L"Shcore.dll")) {
        using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
        auto query = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        // Only the horizontal effective DPI is returned; y is fetched but ignored.
        const bool known = query != nullptr && SUCCEEDED(query(monitor, MDT_EFFECTIVE_DPI, &x, &y));
        ::FreeLibrary(shcore);
        if (known)
            return x;
    }
    // This is the fallback when Shcore.dll or GetDpiForMonitor is unavailable or fails: the screen
    // DC's horizontal DPI.
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return UINT(dpi);
}

void talvoro_resync_output_streams(void)
{
}

void talvoro_screen_metrics_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    // Records a line such as "plugin screen_metrics" followed by the name the registrar was
    // requested with.
    note("plugin screen_metrics " + registrar->name);
}

void talvoro_link_opener_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    note("plugin link_opener " + registrar->name);
}

void talvoro_window_manager_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    note("plugin window_manager " + registrar->name);
}

const char* standin_engine_events(void)
{
    return events.c_str();
}

void standin_engine_clear_events(void)
{
    // Clears the events and view sizes but not lateCalls.
    events.clear();
    viewSizes.clear();
}

int standin_engine_live_controllers(void)
{
    return int(liveControllers.size());
}

const char* standin_engine_view_sizes(void)
{
    return viewSizes.c_str();
}

const char* standin_engine_late_calls(void)
{
    return lateCalls.c_str();
}

void standin_engine_set_window_dpi(UINT dpi)
{
    // Passing 0 returns to asking Windows for each window's DPI.
    windowDpi = dpi;
}

} // extern "C"
