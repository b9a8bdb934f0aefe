// The window manager's hold on the top-level window that holds the view, one
// implementation per platform (window_manager_linux.cpp, _win.cpp). Sizes
// are the client area in logical pixels, as the application asks for them;
// each platform turns them into what its windows take.
#pragma once

#include <engine/engine.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace engine {

class TopLevelWindow {
public:
    // Lives as long as the plug-in. Every operation throws std::runtime_error
    // while there is no top-level window around the view.
    explicit TopLevelWindow(PluginRegistrar* registrar);

    bool isFullScreen() const;
    void setFullScreen(bool on);
    bool isMaximized() const;
    void unmaximize();
    bool isMinimized() const;
    void restore();

    // Grows the window when it is smaller.
    void setMinimumSize(QSize logical);
    QSize minimumSize() const;
    void setSize(QSize logical);
    QSize size() const;
    // The frame's top-left corner.
    QPoint position() const;
    // Centres the frame in the work area of the display under the pointer.
    void center();

    QString title() const;
    void setTitle(const QString& title);
    // hidden: no title bar; otherwise the normal one, with or without its buttons.
    void setTitleBarStyle(bool hidden, bool buttons);

    void show();
    void focus();
    bool isVisible() const;

private:
    PluginRegistrar* m_registrar;
    // Kept by Qt on Linux; on Windows the window is the host's, so these
    // are ours: the minimum that answers WM_GETMINMAXINFO, and the frame
    // (physical pixels) to go back to after full screen.
    QSize m_minimum;
    QRect m_restoreFrame;
    bool m_shown = false; // show() was asked for once
};

} // namespace engine
