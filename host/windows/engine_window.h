// The host's real top-level window: its client area is the engine's view,
// which runs the application library from the folder "data".
#pragma once

#include "win32_window.h"

#include <engine/win32_embedding.h>

#include <string>
#include <vector>

namespace host {

struct DataFolderProject;

// What the engine runs; paths relative to the executable's folder.
struct EngineProject {
    std::wstring assetFolder;
    std::wstring icuDataFile;
    std::wstring applicationLibrary;
    std::string entryPoint;             // UTF-8; empty: the library's default entry routine
    std::vector<std::string> arguments; // UTF-8, without the program path

    static EngineProject FromDataFolder(const DataFolderProject& files);
};

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    void RegisterPlatformPlugIns();
    void DestroyViewController();

    EngineProject project;
    TalvoroViewControllerRef viewController = nullptr;
};

} // namespace host
