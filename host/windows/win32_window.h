// The host's top-level window: DPI-scaled, framed in the user's light or dark
// colouring, hosting one child window that fills its client area.
#pragma once

#include <windows.h>

#include <string>

namespace host {

class Win32Window {
public:
    // Logical units: pixels at 96 dpi.
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, replacing one created before. False when the
    // window or its content cannot be created.
    bool CreateTopLevel(const std::wstring& title, const Point& origin, const Size& size);
    void ShowNormal();
    // The show command the process was started with (wWinMain's): a shortcut
    // set to "Maximized", start /min.
    void SetStartupShowCommand(int command);
    // The first show, in the state the program was started in; nothing once
    // the window is visible (the application may have shown it first).
    void ShowAsStarted();
    // Makes `content` the child that fills the client area and has the focus.
    void AttachContent(HWND content);
    RECT ClientArea() const;
    void SetQuitWhenDestroyed(bool quit);
    // Destroys the window, if any; the last window object also unregisters the class.
    void Teardown();

    HWND GetHandle() const { return windowHandle; }

    static int LiveWindowCount() { return liveWindowCount; }
    // Dark or light frame after the user's "AppsUseLightTheme"; unchanged
    // when unreadable. The frame is drawn again at once.
    static void ApplyFrameTheme(HWND window);

    static constexpr wchar_t kClassName[] = L"HOST_MAIN_WINDOW";

protected:
    // Slot order matters to nobody outside the process, but stays as designed:
    // destructor, HandleMessage, OnWindowCreated, OnWindowDestroyed.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the hidden window exists; false fails CreateTopLevel.
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void EnableFrameDpiScaling(HWND window);
    // The icons at the window's DPI: the large one for Alt+Tab, the small
    // one for the title bar and the taskbar.
    static void ApplyIcons(HWND window);
    // Moves the content over the client area, unless the window is minimized.
    void FitContent();

    bool quitWhenDestroyed = false;
    int startupShowCommand = SW_SHOWNORMAL;
    bool changingDpi = false; // inside WM_DPICHANGED
    HWND windowHandle = nullptr;
    HWND contentHandle = nullptr;

    // Touched by the main thread only.
    static inline int liveWindowCount = 0;
    static inline bool classRegistered = false;
};

} // namespace host
