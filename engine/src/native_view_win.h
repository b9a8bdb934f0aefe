// The view as a native child window, which the host re-parents into its own
// top-level window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace engine {

class NativeView {
public:
    // Makes the view a frameless native child window, held by a hidden
    // window of the engine's until the host takes it.
    explicit NativeView(QWidget* view);
    // After the view is gone: its window is a child of the one released here.
    ~NativeView();

    NativeView(const NativeView&) = delete;
    NativeView& operator=(const NativeView&) = delete;

    // Null when the native window could not be created.
    HWND handle() const;

    // Once the host has re-parented the view, records the host's window as
    // the view's native parent.
    void adoptHostWindow();
    // Gives the view's window the screen of the monitor that Windows has the
    // host's window on; call after the host's window moved.
    void followHostMonitor();

private:
    // Makes the view's window a native child of parent (the holder, then
    // the host's window) that Qt still counts as a top-level window.
    void setNativeParent(HWND parent);

    // Makes a window that the application opens without an owner (a dialog
    // without a parent widget) owned by the view's window, and so by the
    // host's: unowned, it would get a taskbar button of its own and fall
    // behind the main window.
    class OwnerFilter : public QObject {
    public:
        explicit OwnerFilter(NativeView* native) : m_native(native) { }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        NativeView* m_native;
    };

    QPointer<QWidget> m_view;
    OwnerFilter m_ownerFilter{this};
    HWND m_holder = nullptr;
    HWND m_parent = nullptr;
};

} // namespace engine
