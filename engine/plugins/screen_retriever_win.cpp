// The displays as Win32 sees them: each monitor's rectangles in physical
// pixels, turned into logical ones at that monitor's own DPI, the scale the
// window manager uses for the same monitor.
#include "../src/win32_helpers.h"
#include "screen_retriever.h"

namespace engine::screen_retriever {

namespace {

struct Monitor {
    Display display;
    bool primary = false;
};

BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(monitor, &info))
        return TRUE;
    const UINT dpi = win32::monitorDpi(monitor);
    const QRect whole = win32::toLogical(info.rcMonitor, dpi);
    const QRect work = win32::toLogical(info.rcWork, dpi);
    reinterpret_cast<QList<Monitor>*>(list)->append({{QString::fromWCharArray(info.szDevice), whole.size(),
                                                      work.topLeft(), work.size(), qreal(dpi) / win32::kBaseDpi},
                                                     (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

QList<Monitor> monitors()
{
    QList<Monitor> list;
    ::EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&list));
    return list;
}

} // namespace

QList<Display> displays()
{
    QList<Display> all;
    for (const Monitor& monitor : monitors())
        all.append(monitor.display);
    return all;
}

qsizetype primaryDisplay()
{
    const QList<Monitor> list = monitors();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).primary)
            return i;
    }
    return -1;
}

QPoint cursorScreenPoint()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const UINT dpi = win32::monitorDpi(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST));
    return {win32::toLogical(cursor.x, dpi), win32::toLogical(cursor.y, dpi)};
}

} // namespace engine::screen_retriever
