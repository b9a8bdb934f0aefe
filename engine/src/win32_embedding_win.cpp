// talvoro_engine.dll: the C interface of win32_embedding.h over the engine
// core that Linux runs too. What is Windows-only lives here and in the
// *_win.cpp files beside their Linux siblings.
//
// The Qt application inside the host's message loop. The host runs its own
// GetMessage/DispatchMessage loop; the engine creates the QApplication when
// the host asks for an engine and never calls exec(). That works because
// Qt's Windows event dispatcher drives everything through messages to
// windows of the thread: posted events (WM_QT_SENDPOSTEDEVENTS), timers
// (WM_TIMER) and socket notifications all go to its hidden window, and the
// view's input and paint messages to the view's own window, so any loop that
// dispatches the thread's messages runs Qt; the dispatcher sends posted
// events itself when a foreign loop hands it their message.
// What it rules out:
// - QCoreApplication::exec() and quit(): quit() does nothing outside exec().
//   The application ends with QCoreApplication::exit(), whose aboutToQuit
//   ends the host's loop with PostQuitMessage; the host then closes its
//   window, which destroys the view and the engine.
// - Qt's own idea of when to stop: quitting on the last window closed needs
//   exec() too, and is switched off; the host's window decides.
// - A nested loop across the host's quit: a loop of our own (QEventLoop,
//   QDialog::exec) runs fine, but it takes a WM_QUIT posted meanwhile for
//   itself. The application opens its dialogs with open(), not exec().
//
// DPI. The host's manifest makes the process per-monitor aware (v2) before
// any code runs, and Qt 6 asks for the same awareness by default: its own
// request fails harmlessly because the process is set already, and Qt reads
// back the awareness in force, so both work in the same physical pixels.
// Qt's scale per screen is DPI / 96 unrounded, the scale the host uses for
// its window and the plug-ins for their sizes.
#include "native_view_win.h"
#include "win32_helpers.h"

#include <engine/engine.h>
#include <engine/plugins.h>
#include <engine/view_controller.h>
#include <engine/win32_embedding.h>

#include <QApplication>
#include <QDir>
#include <QSslSocket>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <memory>

struct TalvoroViewController {
    std::unique_ptr<engine::ViewController> controller; // the view and the engine
    std::unique_ptr<engine::NativeView> native;         // released after the view
};

namespace {

// The QApplication the engine made, shared by the engines alive.
QApplication* ownApplication = nullptr;
int liveEngines = 0;

void report(const QString& reason)
{
    std::fprintf(stderr, "talvoro_engine: %s\n", qUtf8Printable(reason));
    std::fflush(stderr);
}

bool ensureApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // Qt reads the real command line itself on Windows; it needs a name only.
    static char name[] = "Talvoro";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ownApplication = new QApplication(argc, argv);
    // Said aloud when the host's manifest and Qt ever disagree, for sizes
    // would then be off on scaled monitors.
    if (!::AreDpiAwarenessContextsEqual(::GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        report(QStringLiteral("the process is not per-monitor DPI aware (v2)"));
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(ownApplication, &QCoreApplication::aboutToQuit, [] { ::PostQuitMessage(0); });
    return true;
}

// With the last engine goes the application it needed.
void engineGone()
{
    if (--liveEngines == 0 && ownApplication) {
        delete ownApplication;
        ownApplication = nullptr;
    }
}

QString projectPath(const wchar_t* path)
{
    return path ? QDir::fromNativeSeparators(QString::fromWCharArray(path)) : QString();
}

// A controller whose parts are gone is being destroyed (destroying the view
// sends the host messages, which it may offer back): it serves no call.
bool usable(TalvoroViewControllerRef controller)
{
    return controller != nullptr && controller->controller && controller->native;
}

// A modal dialog, a nested loop of Qt's (QDialog::exec, a menu) or of the
// system's (the print dialog, which disables its owner) runs inside the
// engine: closing the main window now would destroy the engine under it.
bool runsModalLoop(HWND window, HWND view)
{
    return QGuiApplication::modalWindow() != nullptr || QThread::currentThread()->loopLevel() > 0
        || !::IsWindowEnabled(window) || !::IsWindowEnabled(view);
}

// Under TALVORO_TRACE_STARTUP: which TLS backend Qt loaded, on a worker
// thread, as loading it takes a while. Without one no request can succeed.
void traceTlsBackend()
{
    QThreadPool::globalInstance()->start([] {
        const bool supported = QSslSocket::supportsSsl();
        const QString backend = QSslSocket::activeBackend();
        std::fprintf(stderr, "talvoro: TLS backend %s, supportsSsl %s\n",
                     backend.isEmpty() ? "none" : qPrintable(backend), supported ? "true" : "false");
        std::fflush(stderr);
    });
}

engine::Engine* engineOf(TalvoroEngineRef engine)
{
    return reinterpret_cast<engine::Engine*>(engine);
}

engine::PluginRegistrar* registrarOf(TalvoroPluginRegistrarRef registrar)
{
    return reinterpret_cast<engine::PluginRegistrar*>(registrar);
}

} // namespace

extern "C" {

TalvoroEngineRef talvoro_engine_create(const TalvoroEngineProject* project)
{
    if (project == nullptr)
        return nullptr;
    if (!ensureApplication()) {
        report(QStringLiteral("the process runs a Qt application without widgets"));
        return nullptr;
    }
    ++liveEngines;

    engine::EngineProject description;
    description.assetFolder = projectPath(project->asset_folder);
    description.applicationLibrary = projectPath(project->application_library);
    description.entryPoint = QByteArray(project->entry_point ? project->entry_point : "");
    for (int i = 0; i < project->argument_count && project->arguments != nullptr; ++i)
        description.arguments.append(QByteArray(project->arguments[i]));

    QString error;
    std::unique_ptr<engine::Engine> created = engine::Engine::create(description, &error);
    if (!created) {
        report(error);
        engineGone();
        return nullptr;
    }
    if (qEnvironmentVariableIsSet("TALVORO_TRACE_STARTUP"))
        traceTlsBackend();
    return reinterpret_cast<TalvoroEngineRef>(created.release());
}

TalvoroViewControllerRef talvoro_view_controller_create(int width, int height, TalvoroEngineRef engine)
{
    std::unique_ptr<engine::Engine> owned(engineOf(engine));
    if (!owned)
        return nullptr;
    auto result = std::make_unique<TalvoroViewController>();
    result->controller = engine::ViewController::create(width, height, std::move(owned));
    if (!result->controller) {
        report(QStringLiteral("the view could not be created"));
        engineGone();
        return nullptr;
    }
    result->native = std::make_unique<engine::NativeView>(result->controller->view());
    if (result->native->handle() == nullptr) {
        report(QStringLiteral("the view has no native window"));
        talvoro_view_controller_destroy(result.release());
        return nullptr;
    }
    return result.release();
}

void talvoro_view_controller_destroy(TalvoroViewControllerRef controller)
{
    if (controller == nullptr)
        return;
    controller->controller.reset();
    controller->native.reset();
    delete controller;
    engineGone();
}

TalvoroEngineRef talvoro_view_controller_engine(TalvoroViewControllerRef controller)
{
    return usable(controller) ? reinterpret_cast<TalvoroEngineRef>(controller->controller->engine()) : nullptr;
}

HWND talvoro_view_controller_view_window(TalvoroViewControllerRef controller)
{
    return usable(controller) ? controller->native->handle() : nullptr;
}

BOOL talvoro_view_controller_handle_top_level_message(TalvoroViewControllerRef controller, HWND window, UINT message,
                                                      WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    if (!usable(controller))
        return FALSE;
    controller->native->adoptHostWindow();
    // Qt never sees the host's window move: dialogs and popups would stay
    // on the monitor it was adopted on.
    if (message == WM_WINDOWPOSCHANGED)
        controller->native->followHostMonitor();
    if (message == WM_CLOSE && runsModalLoop(window, controller->native->handle())) {
        if (QWindow* modal = QGuiApplication::modalWindow())
            modal->requestActivate();
        if (result != nullptr)
            *result = 0;
        return TRUE;
    }
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    qintptr answer = 0;
    if (!controller->controller->engine()->handleTopLevelMessage(&msg, &answer))
        return FALSE;
    if (result != nullptr)
        *result = LRESULT(answer);
    return TRUE;
}

TalvoroPluginRegistrarRef talvoro_engine_plugin_registrar(TalvoroEngineRef engine, const char* plugin_name)
{
    if (engine == nullptr || plugin_name == nullptr)
        return nullptr;
    return reinterpret_cast<TalvoroPluginRegistrarRef>(
        engineOf(engine)->registrarForPlugin(QString::fromUtf8(plugin_name)));
}

void talvoro_engine_set_next_frame_callback(TalvoroEngineRef engine, TalvoroFrameCallback callback, void* context)
{
    if (engine == nullptr)
        return;
    if (callback == nullptr)
        engineOf(engine)->setNextFrameCallback({});
    else
        engineOf(engine)->setNextFrameCallback([callback, context] { callback(context); });
}

void talvoro_engine_reload_system_fonts(TalvoroEngineRef engine)
{
    if (engine != nullptr)
        engineOf(engine)->reloadSystemFonts();
}

UINT talvoro_monitor_dpi(HMONITOR monitor)
{
    return engine::win32::monitorDpi(monitor);
}

// With the C runtime shared (one UCRT for the host and this DLL) the host's
// reopening reached our streams already; a runtime of our own still points
// them nowhere, so they go to the console the host opened.
void talvoro_resync_output_streams(void)
{
    if (::GetConsoleWindow() != nullptr) {
        FILE* unused = nullptr;
        if (_fileno(stdout) < 0)
            freopen_s(&unused, "CONOUT$", "w", stdout);
        if (_fileno(stderr) < 0)
            freopen_s(&unused, "CONOUT$", "w", stderr);
    }
    std::ios::sync_with_stdio(true);
}

void talvoro_screen_metrics_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    if (registrar != nullptr)
        engine::ScreenRetrieverPlugin::registerWith(registrarOf(registrar));
}

void talvoro_link_opener_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    if (registrar != nullptr)
        engine::UrlLauncherPlugin::registerWith(registrarOf(registrar));
}

void talvoro_window_manager_plugin_register(TalvoroPluginRegistrarRef registrar)
{
    if (registrar != nullptr)
        engine::WindowManagerPlugin::registerWith(registrarOf(registrar));
}

} // extern "C"
