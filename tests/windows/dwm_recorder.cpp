// Test equipment: takes the place of the DWM function the host calls, since
// Wine's desktop window manager ignores the dark-frame attribute. Defined
// here, both as the function and as its import pointer (whichever way the
// SDK's header declares it), it keeps the linker from taking dwmapi's.
#include "dwm_recorder.h"

std::vector<DwmAttributeCall>& dwmAttributeCalls()
{
    static std::vector<DwmAttributeCall> calls;
    return calls;
}

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    DwmAttributeCall call{window, attribute, size, FALSE};
    if (size == sizeof(BOOL) && data != nullptr)
        call.value = *static_cast<const BOOL*>(data);
    dwmAttributeCalls().push_back(call);
    return S_OK;
}

extern "C" {
HRESULT(WINAPI* __imp_DwmSetWindowAttribute)(HWND, DWORD, LPCVOID, DWORD) = DwmSetWindowAttribute;
}
