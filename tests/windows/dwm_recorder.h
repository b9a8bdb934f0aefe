// Test equipment: what the host asked of the desktop window manager.
#pragma once

#include <windows.h>

#include <vector>

struct DwmAttributeCall {
    HWND window;
    DWORD attribute;
    DWORD size;
    BOOL value; // when size is that of a BOOL
};

std::vector<DwmAttributeCall>& dwmAttributeCalls();
