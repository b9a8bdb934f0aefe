// Test equipment: the application library data\app.dll for the stand-in
// engine. Its entry routine writes the arguments it received, one a line,
// to the file named by TALVORO_TEST_RECORD, when that is set.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) void talvoro_app_main(void*, int argc, const char* const* argv)
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"TALVORO_TEST_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    FILE* record = _wfopen(path, L"wb");
    if (record == nullptr)
        return;
    std::fprintf(record, "%d\n", argc);
    for (int i = 0; i < argc; ++i)
        std::fprintf(record, "%s\n", argv[i]);
    std::fclose(record);
}
