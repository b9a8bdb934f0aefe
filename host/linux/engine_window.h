// The Linux host's main window: a top-level widget whose client area is the engine's view.
#pragma once

#include <engine/view_controller.h>

#include <QWidget>

#include <memory>

namespace host {

class EngineWindow : public QWidget {
public:
    // Hidden, at its first place and size, titled.
    EngineWindow();
    ~EngineWindow() override;

    // Loads the application into the window, which shows itself once the
    // first frame is drawn. False, with the window never shown, when the
    // engine or its view cannot be created.
    bool start(const engine::EngineProject& project);

private:
    std::unique_ptr<engine::ViewController> m_controller;
};

} // namespace host
