// Talvoro on Windows: a window around the engine, which runs data\app.dll.
#include "data_folder.h"
#include "engine_window.h"
#include "utils.h"
#include "window_constants.h"

#include <windows.h>
#include <objbase.h>

#include <memory>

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
        return 1;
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
    host::ConsoleControlDone();
    return 0;
}
