// Talvoro on Windows: a window around the engine, which runs data\app.dll.
#include "data_folder.h"
#include "engine_window.h"
#include "utils.h"
#include "window_constants.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <memory>

namespace {

// Ends the process once the engine is gone, without the libraries' unloading.
// By then Windows has ended every other thread, and the C++ runtime of
// MinGW-w64, unloading, deletes its thread-local key under a lock of its
// thread library that one of those threads may have held as it ended: the
// process then stays for good, without a window. The unloading has nothing
// of ours left to do: the engine closed its files and wrote its preferences
// as it went.
[[noreturn]] void endProcess(UINT exitCode)
{
    host::ConsoleControlDone();
    host::Trace("talvoro: leaving");
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
    ::ExitProcess(exitCode); // not reached
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int showCommand)
{
    // A console when started from one, or under a debugger; none from the desktop.
    if (::AttachConsole(ATTACH_PARENT_PROCESS))
        host::UseAttachedConsole();
    else if (::IsDebuggerPresent())
        host::OpenDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const host::EngineProject project
        = host::EngineProject::FromDataFolder(host::describeDataFolder(host::CollectArguments()));
    auto window = std::make_unique<host::EngineWindow>(project);
    if (!window->CreateTopLevel(host::ToUtf16(host::kWindowTitle), {host::kWindowX, host::kWindowY},
                                {host::kWindowWidth, host::kWindowHeight})) {
        window.reset();
        endProcess(1);
    }
    window->SetQuitWhenDestroyed(true);
    window->SetStartupShowCommand(showCommand);
    host::FollowConsoleControl(window->GetHandle());

    MSG message;
    // -1 is an error, not a message: the loop would never end on it.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    window.reset();
    endProcess(0);
}
