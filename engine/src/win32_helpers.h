// What the engine's Windows files share: DPI arithmetic and the host's window
// around the view.
#pragma once

#include <QRect>
#include <QWidget>

#include <windows.h>
#include <shellscalingapi.h>

namespace engine::win32 {

inline constexpr int kBaseDpi = 96;

// Marks the engine's own hidden window that holds a view until the host
// takes it: it is not the host's window.
inline constexpr wchar_t kViewHolderProperty[] = L"TalvoroViewHolder";

// The effective DPI, the one the user's scale setting gives; 96 when the
// monitor is unknown.
inline UINT monitorDpi(HMONITOR monitor)
{
    UINT x = 0;
    UINT y = 0;
    if (monitor == nullptr || FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0)
        return kBaseDpi;
    return x;
}

inline int toPhysical(int logical, UINT dpi)
{
    return ::MulDiv(logical, int(dpi), kBaseDpi);
}

inline int toLogical(int physical, UINT dpi)
{
    return ::MulDiv(physical, kBaseDpi, int(dpi));
}

inline QRect toLogical(const RECT& physical, UINT dpi)
{
    return QRect(toLogical(physical.left, dpi), toLogical(physical.top, dpi),
                 toLogical(physical.right - physical.left, dpi), toLogical(physical.bottom - physical.top, dpi));
}

// The host's top-level window around the view; null while the view has
// none (before the host takes it, or when it has no native window).
inline HWND hostWindowOf(const QWidget* view)
{
    if (view == nullptr || !view->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    HWND root = ::GetAncestor(reinterpret_cast<HWND>(view->winId()), GA_ROOT);
    if (root == nullptr || root == reinterpret_cast<HWND>(view->winId()) || ::GetPropW(root, kViewHolderProperty))
        return nullptr;
    return root;
}

} // namespace engine::win32
