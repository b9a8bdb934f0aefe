// The view as a native child window, which the host re-parents into its own
// top-level window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <memory>

namespace engine {

class NativeView {
public:
    // Makes the view a frameless native child window, held by a hidden
    // window of the engine's until the host takes it.
    explicit NativeView(QWidget* view);
    // After the view is gone: its window is a child of the ones released here.
    ~NativeView();

    NativeView(const NativeView&) = delete;
    NativeView& operator=(const NativeView&) = delete;

    // Null when the native window could not be created.
    HWND handle() const;

    // Once the host has re-parented the view, tells Qt whose child it is:
    // Qt then places popups, menus and dialogs against the host's window.
    void adoptHostWindow();
    // The host's window as Qt knows it; null until adopted.
    QWindow* hostWindow() const { return m_hostWindow.get(); }
    // Gives the host's window, as Qt knows it, the screen of the monitor
    // that Windows has it on; call after the host's window moved.
    void followHostMonitor();

private:
    // Makes the windows that the application opens (dialogs, the print
    // preview, pickers) owned by the host's window. Qt would make them
    // owned by the view's window, but that is a child window, which it
    // refuses ("must be a top level window"); unowned, they would get taskbar
    // buttons of their own and fall behind the main window.
    class OwnerFilter : public QObject {
    public:
        explicit OwnerFilter(NativeView* native) : m_native(native) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        NativeView* m_native;
    };

    QPointer<QWidget> m_view;
    OwnerFilter m_ownerFilter{this};
    HWND m_holder = nullptr;
    std::unique_ptr<QWindow> m_holderWindow;
    std::unique_ptr<QWindow> m_hostWindow;
};

} // namespace engine
