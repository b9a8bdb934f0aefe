// Tests of the Windows host, run under Wine: the utilities, the top-level
// window alone and with the stand-in engine, the executable's resources, and
// Talvoro.exe as a process. Beside Talvoro.exe, talvoro_engine.dll and data\.
//   host_tests.exe --dpi N              everything; N is the DPI Wine was set to
//   host_tests.exe --dpi N --geometry   the first window's place and size only,
//                                       in this process and in Talvoro.exe
#include "dwm_recorder.h"
#include "standin_engine.h"

#include "data_folder.h"
#include "engine_window.h"
#include "utils.h"
#include "win32_window.h"
#include "window_constants.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts every failed check across all tests; run compares it before and after each test to print
// PASS or FAIL, and wmain turns it into the exit code.
int failures = 0;

// Records a failure and goes on, so one test can report several problems. The detail, when given,
// is printed indented on the next line under the failing line number.
void check(bool ok, const char* what, int line, const std::string& detail = {})
{
    if (ok)
        return;
    ++failures;
    std::printf("FAIL line %d: %s%s%s\n", line, what, detail.empty() ? "" : "\n  ", detail.c_str());
}

// Works for any pair of types that compare with == and print with <<, which is why Rect has its
// own operator<<. A mismatch prints both values before the shared failure report.
template <typename A, typename B> void checkEqual(const A& actual, const B& expected, const char* what, int line)
{
    if (actual == expected)
        return;
    std::ostringstream detail;
    detail << "actual: " << actual << "\n  expected: " << expected;
    check(false, what, line, detail.str());
}

// The condition's own text becomes the description, and __LINE__ is taken where the macro is used,
// so each report points at the failing check and not at check itself.
#define CHECK(condition) check((condition), #condition, __LINE__)
#define CHECK_EQ(actual, expected) checkEqual((actual), (expected), #actual " == " #expected, __LINE__)

// Brackets each text so that empty strings and boundaries stay visible: {"", "x"} gives "[][x]"
// and {"x"} gives "[x]", so the two never compare equal.
std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "[" + text + "]";
    return all;
}

std::wstring folderOf(const std::wstring& path)
{
    // With neither separator present, find_last_of returns npos and substr keeps the whole path.
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring ownPath()
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

const std::wstring& buildFolder()
{
    // Computed once on first use and reused by every test that looks beside the test executable.
    static const std::wstring folder = folderOf(ownPath());
    return folder;
}

std::string readFile(const std::wstring& path)
{
    std::string contents;
    // Binary mode keeps line ends unchanged. A file that cannot be opened yields an empty string,
    // which callers then see as no recorded lines.
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, count);
        std::fclose(file);
    }
    return contents;
}

std::wstring temporaryPath(const wchar_t* prefix)
{
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, prefix, 0, path);
    return path;
}

// Runs the thread's messages until `done` or the deadline; false at the deadline.
bool pumpUntil(const std::function<bool()>& done, DWORD deadlineMs = 15000)
{
    // The 64-bit tick count does not wrap within a run, so the comparison below stays valid.
    const ULONGLONG end = ::GetTickCount64() + deadlineMs;
    // `done` is checked before any waiting, so a condition that already holds returns true at once
    // without dispatching anything.
    while (!done()) {
        if (::GetTickCount64() >= end)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        // Drains everything queued before the next check. Messages sent from other threads are
        // also delivered inside PeekMessageW.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

void pumpFor(DWORD ms)
{
    // A condition that never holds makes pumpUntil run for the whole period; its false result is
    // of no interest here.
    pumpUntil([] { return false; }, ms);
}

// Width and height rather than right and bottom, so a failed comparison prints the sizes directly;
// the defaulted == compares all four fields.
struct Rect {
    long left, top, width, height;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.left << ", " << r.top << ") " << r.width << "x" << r.height;
}

std::string toText(const Rect& r)
{
    std::ostringstream text;
    text << r;
    return text.str();
}

Rect windowRect(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    // Screen coordinates of the outer rectangle, frame included.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A child's rectangle in its parent's client coordinates.
Rect childRect(HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect clientRect(HWND window)
{
    RECT r{};
    ::GetClientRect(window, &r);
    // Left and top of a client rectangle are always 0, so comparing it with childRect checks that
    // the child sits at the client origin with the client's size.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The first window's outer rectangle, in physical pixels.
Rect expectedFirstWindow(int dpi)
{
    // Each case is the 96-DPI rectangle scaled by dpi/96: 1280 at 144 DPI is 1280 × 144 / 96 =
    // 1920. The origin 10 gives 12.5 at 120 DPI, expected here as 12, and 15 at 144 DPI.
    switch (dpi) {
    case 96:
        return {10, 10, 1280, 720};
    case 120:
        return {12, 12, 1600, 900};
    case 144:
        return {15, 15, 1920, 1080};
    }
    // Any other DPI yields an all-zero rectangle, so the geometry checks fail and print the actual
    // rectangle.
    return {};
}

// ---- a child process of this executable prints CollectArguments ----

constexpr wchar_t kPrintArguments[] = L"TALVORO_TEST_PRINT_ARGUMENTS";

// Runs instead of the tests when the environment variable is set (see wmain), so a child copy of
// this executable can report what CollectArguments returns for the command line it was given.
int printArguments()
{
    // Hex, so that any byte survives the pipe.
    for (const std::string& argument : host::CollectArguments()) {
        // Two lowercase hex digits per byte: "ñ" in UTF-8 is c3 b1 and prints as "c3b1". Newlines
        // or carriage returns inside an argument therefore cannot split its line.
        for (unsigned char c : argument)
            std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}

std::vector<std::string> fromHexLines(const std::string& lines)
{
    std::vector<std::string> texts;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        // The child's standard output may add a carriage return before each newline; it is removed
        // before decoding.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string text;
        // Takes two digits at a time and ignores a trailing odd digit. An empty line becomes an
        // empty argument, which is how the "" case round-trips.
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            text += char(std::stoi(line.substr(i, 2), nullptr, 16));
        texts.push_back(text);
    }
    return texts;
}

// Handles owned by the caller: finish closes the process handle and both read ends of the pipes.
struct Process {
    HANDLE process = nullptr;
    DWORD id = 0;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
};

// `show`: the show command a shortcut or `start` passes, if any.
Process start(const std::wstring& program, std::wstring commandLine, int show = -1)
{
    // The pipes are created inheritable, then their read ends are made non-inheritable, so only
    // the write ends pass to the child. Each pipe gets a 64 KiB buffer.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    ::CreatePipe(&outRead, &outWrite, &inherit, 1 << 16);
    ::CreatePipe(&errRead, &errWrite, &inherit, 1 << 16);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The child writes to the pipes rather than to this console, and gets no standard input.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // -1 leaves the show command unset, as when a program starts without a shortcut setting one.
    if (show >= 0) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = WORD(show);
    }
    PROCESS_INFORMATION info{};
    Process result;
    // The command line is taken by value because CreateProcessW may write into its buffer. Handle
    // inheritance is on so the child receives the write ends.
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &info)) {
        ::CloseHandle(info.hThread);
        result.process = info.hProcess;
        result.id = info.dwProcessId;
    }
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    // The parent's copies of the write ends are closed before this point, so once the child exits,
    // ReadFile in readAll fails with a broken pipe instead of waiting forever.
    result.out = outRead;
    result.err = errRead;
    return result;
}

std::string readAll(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    // The loop ends when ReadFile fails, which happens once every writer has closed its end, or
    // when it reads nothing.
    while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0)
        text.append(buffer, count);
    ::CloseHandle(pipe);
    return text;
}

struct Finished {
    // Also left at -1 when the process never started.
    int exitCode = -1; // -1: did not end in time
    std::string out;
    std::string err; // without carriage returns
};

Finished finish(Process& process, DWORD deadlineMs = 20000)
{
    Finished result;
    if (process.process == nullptr)
        return result;
    // A child still running at the deadline is terminated, and its exit code stays -1 in the
    // result.
    if (::WaitForSingleObject(process.process, deadlineMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(process.process, &code);
        result.exitCode = int(code);
    } else {
        ::TerminateProcess(process.process, 99);
    }
    ::CloseHandle(process.process);
    // Output is read only after the process has ended, since both write ends are held by the child
    // alone.
    result.out = readAll(process.out);
    // Carriage returns are dropped, so expected error texts are written with "\n" only.
    for (char c : readAll(process.err))
        if (c != '\r')
            result.err += c;
    return result;
}

// ---- tests ----

void toUtf8()
{
    struct Case {
        const wchar_t* text;
        std::string utf8;
    };
    // A null pointer, an empty string and any unpaired surrogate all give "": invalid UTF-16
    // empties the whole result instead of replacing a character. "a\xd800" and L"b" are split into
    // two literals because otherwise the hex escape would absorb the b.
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"Talvoro", "Talvoro"},
        {L"Pe\u00f1\u00f3n", "Pe\xc3\xb1\xc3\xb3n"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"}, // a surrogate pair
        {L"a\xd800"
         L"b",
         ""},             // unpaired high surrogate
        {L"a\xdc00", ""}, // unpaired low surrogate
    };
    for (const Case& c : cases)
        CHECK_EQ(host::ToUtf8(c.text), c.utf8);
    // The reverse direction on plain ASCII text.
    CHECK(host::ToUtf16("Brisvel - Talvoro") == L"Brisvel - Talvoro");
}

void collectArguments()
{
    struct Case {
        const wchar_t* commandLine; // after the program path
        std::vector<std::string> arguments;
    };
    // Escapes in C++ source make these hard to read: L"a\\\\\\\"b" is the command-line text
    // a\\\"b, which must yield the argument a\"b.
    const Case cases[] = {
        {L"", {}},
        {L"uno dos", {"uno", "dos"}},
        {L"uno \"dos palabras\"", {"uno", "dos palabras"}},
        {L"\"\" x", {"", "x"}},
        {L"a\\\\\\\"b", {"a\\\"b"}}, // a\\\"b: odd backslashes escape the quote
        {L"\"c:\\ruta con espacio\\\\\" z", {"c:\\ruta con espacio\\", "z"}}, // even ones end it
        {L"c:\\sin\\comillas\\", {"c:\\sin\\comillas\\"}},                    // alone they are plain characters
        {L"Pe\u00f1\u00f3n \"\u00f1and\u00fa feliz\"",
         {"Pe\xc3\xb1\xc3\xb3n",
          "\xc3\xb1"
          "and\xc3\xba feliz"}},
    };
    // This executable is started again with the environment variable set, so the child prints its
    // arguments instead of testing. The program path is passed separately, so CollectArguments
    // must drop the first token even when it is quoted and contains a space.
    const std::wstring self = ownPath();
    ::SetEnvironmentVariableW(kPrintArguments, L"1");
    for (const Case& c : cases) {
        // The program path is given with a space and quoted, as Explorer does.
        Process child = start(self, L"\"C:\\Program Files\\Talvoro\\Talvoro.exe\" " + std::wstring(c.commandLine));
        const Finished run = finish(child);
        CHECK_EQ(run.exitCode, 0);
        // Comparing joined texts shows argument boundaries and empty arguments in any failure
        // report.
        CHECK_EQ(joined(fromHexLines(run.out)), joined(c.arguments));
    }
    ::SetEnvironmentVariableW(kPrintArguments, nullptr);
}

void resources()
{
    const std::wstring executable = buildFolder() + L"\\Talvoro.exe";
    // Loaded as data and an image resource only, so the executable's code never runs in this
    // process.
    HMODULE image
        = ::LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(image != nullptr);
    if (image == nullptr)
        return;

    // The application's icon group is resource 101.
    HRSRC group = ::FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    CHECK(group != nullptr);
    if (group != nullptr) {
        // GRPICONDIR: 6 bytes of header, then 14-byte entries: width, height
        // (0 for 256), colours, reserved, planes, bits per pixel, ...
        const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(image, group)));
        // The entry count is the WORD at offset 4 of the header.
        const WORD count = *reinterpret_cast<const WORD*>(bytes + 4);
        std::string sizes;
        for (WORD i = 0; i < count; ++i) {
            // Entry i starts at 6 + 14 × i, so the second entry starts at 20.
            const BYTE* entry = bytes + 6 + 14 * i;
            // One byte cannot hold 256, so a width of 0 means 256. Each icon must be square.
            const int side = entry[0] == 0 ? 256 : entry[0];
            CHECK_EQ(int(entry[1] == 0 ? 256 : entry[1]), side);
            // The WORD at offset 6 of an entry is its bits per pixel, required here to be 32.
            CHECK_EQ(*reinterpret_cast<const WORD*>(entry + 6), WORD(32));
            sizes += std::to_string(side) + " ";
        }
        // Every size the title bar, the taskbar and Alt+Tab take, at 100 % to 250 %.
        CHECK_EQ(sizes, std::string("16 20 24 32 40 48 64 96 128 256 "));
    }

    // The manifest is resource 1 of type RT_MANIFEST.
    HRSRC manifestResource = ::FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifestResource != nullptr);
    if (manifestResource != nullptr) {
        // The resource is not null-terminated, so the string is built with its exact size.
        const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(image, manifestResource))),
                                   ::SizeofResource(image, manifestResource));
        // Each required text must appear in the manifest: the asInvoker execution level, the
        // per-monitor V2 DPI mode and a supported-OS identifier.
        for (const char* needed : {"level=\"asInvoker\"", ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            check(manifest.find(needed) != std::string::npos, needed, __LINE__, "missing from the manifest");
        // Windows 10 1809 or later: not Windows 7, 8 or 8.1.
        for (const char* older : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                  "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"})
            check(manifest.find(older) == std::string::npos, older, __LINE__, "declared in the manifest");
    }
    ::FreeLibrary(image);

    const DWORD size = ::GetFileVersionInfoSizeW(executable.c_str(), nullptr);
    std::vector<char> version(size);
    CHECK(size > 0 && ::GetFileVersionInfoW(executable.c_str(), 0, size, version.data()));
    // Version info of size 0 means there is none to query, and the vector is empty.
    if (size == 0)
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" returns the fixed VS_FIXEDFILEINFO block.
    CHECK(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    if (fixed != nullptr) {
        // The high word of each MS and LS value carries one version part and the low word the
        // next, so these values read as 1.0.0.1.
        CHECK_EQ(fixed->dwFileVersionMS, DWORD(0x00010000));
        CHECK_EQ(fixed->dwFileVersionLS, DWORD(0x00000001));
        CHECK_EQ(fixed->dwProductVersionMS, DWORD(0x00010000));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD(0x00000001));
        CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));
    }
    struct Value {
        const wchar_t* name;
        const char* text;
    };
    for (const Value& value : {Value{L"FileDescription", "Talvoro"}, Value{L"InternalName", "Talvoro"},
                               Value{L"ProductName", "Talvoro"}, Value{L"OriginalFilename", "Talvoro.exe"},
                               Value{L"FileVersion", "1.0.0+1"}, Value{L"ProductVersion", "1.0.0+1"}}) {
        wchar_t* text = nullptr;
        // Block 040904e4 is language 0409 with code page 0x4e4, which is 1252, matching the
        // translation checked below.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + value.name;
        CHECK(::VerQueryValueW(version.data(), query.c_str(), reinterpret_cast<void**>(&text), &length));
        CHECK_EQ(host::ToUtf8(text), std::string(value.text));
    }
    DWORD* translation = nullptr;
    CHECK(::VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                           &length));
    if (translation != nullptr)
        CHECK_EQ(*translation, DWORD(MAKELONG(0x0409, 1252)));
}

void windowGeometry(int dpi)
{
    const std::wstring title = host::ToUtf16(host::kWindowTitle);
    {
        host::Win32Window window;
        // The count is already 1 after construction, before any window exists: it follows the
        // window objects.
        CHECK_EQ(host::Win32Window::LiveWindowCount(), 1);
        CHECK(
            window.CreateTopLevel(title, {host::kWindowX, host::kWindowY}, {host::kWindowWidth, host::kWindowHeight}));
        HWND handle = window.GetHandle();
        CHECK(handle != nullptr);
        // Created hidden; only ShowNormal below makes the window visible.
        CHECK(!::IsWindowVisible(handle));
        // The outer rectangle in physical pixels for the DPI Wine was set to, from
        // expectedFirstWindow.
        CHECK_EQ(windowRect(handle), expectedFirstWindow(dpi));

        wchar_t text[64] = {};
        ::GetWindowTextW(handle, text, 64);
        CHECK(title == text);
        ::GetClassNameW(handle, text, 64);
        CHECK(std::wstring(L"HOST_MAIN_WINDOW") == text);
        CHECK_EQ((::GetWindowLongW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW), LONG(WS_OVERLAPPEDWINDOW));
        CHECK(::GetClassLongPtrW(handle, GCLP_HICON) != 0);
        // The small icon of the title bar and the taskbar, drawn at its size, not scaled.
        const auto small = reinterpret_cast<HICON>(::SendMessageW(handle, WM_GETICON, ICON_SMALL, 0));
        CHECK(::GetClassLongPtrW(handle, GCLP_HICONSM) != 0 && small != nullptr);
        ICONINFO info{};
        if (small != nullptr && ::GetIconInfo(small, &info)) {
            BITMAP bitmap{};
            ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
            // The small icon's bitmap must be the small-icon size for this DPI, so the system
            // draws it without scaling.
            CHECK_EQ(int(bitmap.bmWidth), ::GetSystemMetricsForDpi(SM_CXSMICON, UINT(dpi)));
            ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
        }

        window.ShowNormal();
        CHECK(::IsWindowVisible(handle));

        // The system proposes the rectangle for the new monitor's DPI.
        RECT suggested{40, 30, 40 + 1000, 30 + 700};
        ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
        // The window takes the suggested rectangle exactly, both position and size.
        CHECK_EQ(windowRect(handle), (Rect{40, 30, 1000, 700}));

        // A second creation replaces the first window.
        CHECK(
            window.CreateTopLevel(title, {host::kWindowX, host::kWindowY}, {host::kWindowWidth, host::kWindowHeight}));
        // The first handle must be destroyed by the second creation, not left open.
        CHECK(!::IsWindow(handle));
        CHECK(::IsWindow(window.GetHandle()));
    }
    CHECK_EQ(host::Win32Window::LiveWindowCount(), 0);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Once no window object remains, the window class is unregistered as well.
    CHECK(!::GetClassInfoExW(::GetModuleHandleW(nullptr), L"HOST_MAIN_WINDOW", &info));
}

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The order matters: setTheme indexes numbers[] by this value, so Dword0 to Dword2 (1 to 3) pick
// 0, 1 and 2.
enum class Setting { Missing, Dword0, Dword1, Dword2, Text0 };

void setTheme(Setting setting)
{
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    // Entry 0 only keeps the indexes aligned; Missing never reaches the default branch.
    const DWORD numbers[] = {0, 0, 1, 2};
    switch (setting) {
    case Setting::Missing:
        ::RegDeleteValueW(key, L"AppsUseLightTheme");
        break;
    // The size covers "0" and its terminating null, two wide characters.
    case Setting::Text0:
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"),
                         2 * sizeof(wchar_t));
        break;
    default:
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&numbers[int(setting)]),
                         sizeof(DWORD));
    }
    ::RegCloseKey(key);
}

// "dark", "light" or "unchanged", from the host's calls for `window` since `from`.
std::string frameAppliedSince(HWND window, size_t from)
{
    // Only calls for `window` count, and the last one wins. A call with any other attribute or
    // size gives "bad call".
    std::string applied = "unchanged";
    const auto& calls = dwmAttributeCalls();
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].window != window)
            continue;
        if (calls[i].attribute != 20 || calls[i].size != sizeof(BOOL))
            return "bad call";
        applied = calls[i].value ? "dark" : "light";
    }
    return applied;
}

// A DWORD of 0 must darken the frame and any other number must lighten it; a text value or no
// value leads to no call at all, so the frame is "unchanged".
void frameTheme()
{
    struct Case {
        const char* name;
        Setting setting;
        const char* frame;
    };
    const Case cases[] = {
        {"dark apps", Setting::Dword0, "dark"},         {"light apps", Setting::Dword1, "light"},
        {"any other number", Setting::Dword2, "light"}, {"not a number", Setting::Text0, "unchanged"},
        {"no value", Setting::Missing, "unchanged"},
    };
    for (const Case& c : cases) {
        setTheme(c.setting);
        host::Win32Window window;
        // Calls accumulate over the whole run, so each check looks only at calls made after this
        // index.
        const size_t before = dwmAttributeCalls().size();
        CHECK(window.CreateTopLevel(L"t", {10, 10}, {400, 300}));
        check(frameAppliedSince(window.GetHandle(), before) == c.frame, c.name, __LINE__,
              "at creation: " + frameAppliedSince(window.GetHandle(), before));

        // The user switches the setting while the program runs: a switch of
        // the mode arrives as a setting change, one of the accent colour as a
        // colourisation change.
        setTheme(c.setting == Setting::Dword0 ? Setting::Dword1 : Setting::Dword0);
        // The setting is flipped to the opposite of the case, so a frame call must follow the
        // change message.
        size_t switched = dwmAttributeCalls().size();
        ::SendMessageW(window.GetHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
        const char* now = c.setting == Setting::Dword0 ? "light" : "dark";
        check(frameAppliedSince(window.GetHandle(), switched) == now, c.name, __LINE__,
              "after the switch: " + frameAppliedSince(window.GetHandle(), switched));
        // Dword0 is restored for the dark case; every other case goes to Dword1, so after the
        // colourisation change those expect "light".
        setTheme(c.setting == Setting::Dword0 ? Setting::Dword0 : Setting::Dword1);
        switched = dwmAttributeCalls().size();
        ::SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        now = c.setting == Setting::Dword0 ? "dark" : "light";
        check(frameAppliedSince(window.GetHandle(), switched) == now, c.name, __LINE__,
              "after the colourisation change: " + frameAppliedSince(window.GetHandle(), switched));
        // Another setting leaves the frame alone.
        switched = dwmAttributeCalls().size();
        ::SendMessageW(window.GetHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
        // The "Environment" setting must lead to no frame call at all.
        check(frameAppliedSince(window.GetHandle(), switched) == std::string("unchanged"), c.name, __LINE__,
              "after another setting changed");
    }
    // The value is removed at the end so later tests run without it.
    setTheme(Setting::Missing);
}

std::vector<std::string> recordedArguments(const std::wstring& record)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(record));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

void engineWindow()
{
    const std::wstring record = temporaryPath(L"arg");
    ::SetEnvironmentVariableW(L"TALVORO_TEST_RECORD", record.c_str());
    standin_engine_clear_events();

    const auto project
        = host::EngineProject::FromDataFolder(host::describeDataFolder({"uno", "dos palabras", "Pe\xc3\xb1\xc3\xb3n"}));
    CHECK(project.applicationLibrary == L"data\\app.dll");
    CHECK(project.assetFolder == L"data\\assets");
    CHECK(project.icuDataFile == L"data\\icudtl.dat");

    host::EngineWindow window(project);
    CHECK(window.CreateTopLevel(host::ToUtf16(host::kWindowTitle), {10, 10}, {1280, 720}));
    HWND top = window.GetHandle();
    HWND view = ::GetWindow(top, GW_CHILD);
    CHECK(view != nullptr);
    CHECK(!::IsWindowVisible(top));
    // Creation, then each plugin registration, in exactly this order and nothing else.
    CHECK_EQ(std::string(standin_engine_events()),
             std::string("create\n"
                         "plugin screen_metrics screen_metrics\n"
                         "plugin link_opener link_opener\n"
                         "plugin window_manager window_manager\n"));
    // "3" is the recorded count, followed by the three arguments.
    CHECK_EQ(joined(recordedArguments(record)), joined({"3", "uno", "dos palabras", "Pe\xc3\xb1\xc3\xb3n"}));
    CHECK_EQ(childRect(view), clientRect(top));
    // The view, not the top-level window, takes the keyboard focus at creation.
    CHECK(::GetFocus() == view);

    // Shown by the first frame, not before.
    CHECK(pumpUntil([&] { return ::IsWindowVisible(top) != FALSE; }));
    CHECK(std::string(standin_engine_events()).find("frame\n") != std::string::npos);

    ::SetWindowPos(top, nullptr, 0, 0, 900, 650, SWP_NOMOVE | SWP_NOZORDER);
    // After each resize the view must again cover the client area exactly.
    CHECK_EQ(childRect(view), clientRect(top));
    ::SetWindowPos(top, nullptr, 0, 0, 1000, 800, SWP_NOMOVE | SWP_NOZORDER);
    CHECK_EQ(childRect(view), clientRect(top));

    // Focus on activation only: taking it on deactivation would pull the
    // window forward again, and a minimized window keeps none.
    struct Activation {
        const char* name;
        WPARAM wparam;
        bool focused;
    };
    // The high word of MAKEWPARAM(WA_ACTIVE, 1) marks the window as minimized, which must not give
    // the view the focus.
    for (const Activation& a : {Activation{"activated", WA_ACTIVE, true}, Activation{"clicked", WA_CLICKACTIVE, true},
                                Activation{"deactivated", WA_INACTIVE, false},
                                Activation{"activated minimized", MAKEWPARAM(WA_ACTIVE, 1), false}}) {
        ::SetFocus(nullptr);
        ::SendMessageW(top, WM_ACTIVATE, a.wparam, 0);
        check((::GetFocus() == view) == a.focused, a.name, __LINE__,
              a.focused ? "the view lacks the focus" : "the view took the focus");
    }

    // The engine is offered every message first.
    CHECK_EQ(::SendMessageW(top, ::RegisterWindowMessageW(STANDIN_CLAIMED_MESSAGE), 0, 0),
             LRESULT(STANDIN_CLAIM_RESULT));

    standin_engine_clear_events();
    ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
    // WM_FONTCHANGE must reach the engine as one "fonts" event.
    CHECK_EQ(std::string(standin_engine_events()), std::string("fonts\n"));

    // Closing: the view controller goes before the quit message is posted.
    standin_engine_clear_events();
    // With this set, destroying the window posts WM_QUIT.
    window.SetQuitWhenDestroyed(true);
    CHECK_EQ(standin_engine_live_controllers(), 1);
    ::SendMessageW(top, WM_CLOSE, 0, 0);
    CHECK(!::IsWindow(top));
    CHECK(window.GetHandle() == nullptr);
    CHECK_EQ(standin_engine_live_controllers(), 0);
    CHECK_EQ(std::string(standin_engine_events()), std::string("destroy\n"));
    MSG quit;
    // Removing WM_QUIT also keeps it out of the message loops of the tests that follow.
    CHECK(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Messages after destruction go to the plain window's handling.
    ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
    CHECK_EQ(std::string(standin_engine_events()), std::string("destroy\n"));

    ::SetEnvironmentVariableW(L"TALVORO_TEST_RECORD", nullptr);
    ::DeleteFileW(record.c_str());
}

host::EngineProject testProject()
{
    // A project with no arguments, for tests that do not check them.
    return host::EngineProject::FromDataFolder(host::describeDataFolder({}));
}

// Windows tells a window's children of a DPI change around the window's own
// WM_DPICHANGED, and each child (Qt's view among them) scales itself by new
// DPI / old DPI. The view must end over the client area exactly.
void dpiChange()
{
    struct Case {
        const char* name;
        UINT from;
        UINT to;
    };
    for (const Case& c :
         {Case{"100 % to 150 %", 96, 144}, Case{"150 % to 100 %", 144, 96}, Case{"100 % to 125 %", 96, 120}}) {
        standin_engine_set_window_dpi(c.from);
        host::EngineWindow window(testProject());
        CHECK(window.CreateTopLevel(L"t", {10, 10}, {1280, 720}));
        HWND top = window.GetHandle();
        HWND view = ::GetWindow(top, GW_CHILD);
        CHECK(pumpUntil([&] { return ::IsWindowVisible(top) != FALSE; }));

        const Rect old = windowRect(top);
        // The suggestion scales the outer size by to/from, as the system would: a width of 1280
        // from 96 to 144 DPI becomes MulDiv(1280, 144, 96) = 1920.
        RECT suggested{old.left, old.top, old.left + ::MulDiv(old.width, int(c.to), int(c.from)),
                       old.top + ::MulDiv(old.height, int(c.to), int(c.from))};
        // The new DPI is set before the messages, since the view reads it while handling them.
        standin_engine_set_window_dpi(c.to);
        ::SendMessageW(view, WM_DPICHANGED_BEFOREPARENT, 0, 0);
        ::SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(c.to, c.to), reinterpret_cast<LPARAM>(&suggested));
        ::SendMessageW(view, WM_DPICHANGED_AFTERPARENT, 0, 0);
        // The view may resize itself through posted messages, so this waits up to 2 s for it to
        // match before the check reports either way.
        pumpUntil([&] { return childRect(view) == clientRect(top); }, 2000);
        check(childRect(view) == clientRect(top), c.name, __LINE__,
              "view " + toText(childRect(view)) + ", client area " + toText(clientRect(top)));
    }
    standin_engine_set_window_dpi(0);
}

// The view keeps its size while the window is minimized: a 0x0 view would
// lay out every screen at zero size, and again on restore.
void minimizeKeepsView()
{
    host::EngineWindow window(testProject());
    CHECK(window.CreateTopLevel(L"t", {10, 10}, {1280, 720}));
    HWND top = window.GetHandle();
    HWND view = ::GetWindow(top, GW_CHILD);
    CHECK(pumpUntil([&] { return ::IsWindowVisible(top) != FALSE; }));
    // The view's rectangle while restored; it must be the same after minimizing and after
    // restoring.
    const Rect before = childRect(view);
    // Clearing here limits the recorded view sizes to the minimize and restore below.
    standin_engine_clear_events();

    ::ShowWindow(top, SW_MINIMIZE);
    CHECK(pumpUntil([&] { return ::IsIconic(top) != FALSE; }, 5000));
    // Pumping for a while delivers messages the state change posted before the view is measured.
    pumpFor(300); // what the change posted
    CHECK_EQ(childRect(view), before);

    ::ShowWindow(top, SW_RESTORE);
    CHECK(pumpUntil([&] { return ::IsIconic(top) == FALSE; }, 5000));
    pumpFor(300);
    CHECK_EQ(childRect(view), before);
    CHECK_EQ(childRect(view), clientRect(top));
    // An empty string means no new view size reached the engine during the whole cycle.
    CHECK_EQ(std::string(standin_engine_view_sizes()), std::string());
    // Restored, the window is activated as no longer minimized: the view has the focus again.
    CHECK(::GetFocus() == view);
}

// The window object goes while its window is still open (as after a failed
// OnWindowCreated): the controller is destroyed with the window alive.
void destroyedWhileOpen()
{
    {
        // Leaving the scope destroys the object while its window is still open, and that must
        // destroy the controller too.
        host::EngineWindow window(testProject());
        CHECK(window.CreateTopLevel(L"t", {10, 10}, {1280, 720}));
        CHECK(pumpUntil([&] { return ::IsWindowVisible(window.GetHandle()) != FALSE; }));
        CHECK_EQ(standin_engine_live_controllers(), 1);
    }
    CHECK_EQ(standin_engine_live_controllers(), 0);
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

// Finds the first top-level window of class HOST_MAIN_WINDOW owned by `process`, or null. The
// lambda captures nothing, so it converts to the callback type; returning FALSE stops the
// enumeration at the first match.
HWND windowOf(DWORD process)
{
    WindowSearch search{process, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<WindowSearch*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (owner == search->process && std::wstring(name) == L"HOST_MAIN_WINDOW") {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void runsTheApplication(int dpi)
{
    // The child copies the environment when it starts, so the variables are set only around start
    // and cleared straight after.
    const std::wstring record = temporaryPath(L"arg");
    ::SetEnvironmentVariableW(L"TALVORO_TEST_RECORD", record.c_str());
    ::SetEnvironmentVariableW(L"TALVORO_TRACE_STARTUP", L"1");
    const std::wstring executable = buildFolder() + L"\\Talvoro.exe";
    // The command line repeats the executable's path as its first token, as a normal launch does.
    Process talvoro = start(executable, L"\"" + executable + L"\" uno \"dos palabras\"");
    ::SetEnvironmentVariableW(L"TALVORO_TEST_RECORD", nullptr);
    ::SetEnvironmentVariableW(L"TALVORO_TRACE_STARTUP", nullptr);
    CHECK(talvoro.process != nullptr);

    HWND top = nullptr;
    // windowOf is called again on every pass, since the window may not exist yet.
    CHECK(pumpUntil([&] {
        top = windowOf(talvoro.id);
        return top != nullptr && ::IsWindowVisible(top);
    }));
    if (top != nullptr) {
        // Talvoro.exe must place its first window exactly where windowGeometry expects it at this
        // DPI.
        CHECK_EQ(windowRect(top), expectedFirstWindow(dpi));
        ::PostMessageW(top, WM_CLOSE, 0, 0);
    }
    // WM_CLOSE was posted, so finish waits for the program to end by itself.
    const Finished run = finish(talvoro);
    CHECK_EQ(run.exitCode, 0);
    // The trace of the start and of the end, in order, and nothing else: the
    // stand-in would write here of a call with a controller being destroyed.
    CHECK_EQ(run.err, std::string("talvoro: first frame\ntalvoro: engine destroyed\ntalvoro: leaving\n"));
    CHECK_EQ(joined(recordedArguments(record)), joined({"2", "uno", "dos palabras"}));
    ::DeleteFileW(record.c_str());
}

// A shortcut set to "Minimized" or "Maximized", or start /min: the first
// frame shows the window in that state, not restored.
void startupShowState()
{
    struct Case {
        const char* name;
        int show;
        bool minimized;
        bool maximized;
    };
    // SW_HIDE must not hide the window: the first frame shows it in the normal state anyway.
    for (const Case& c :
         {Case{"normal", SW_SHOWNORMAL, false, false}, Case{"start /min", SW_SHOWMINNOACTIVE, true, false},
          Case{"shortcut \"Minimized\"", SW_SHOWMINIMIZED, true, false},
          Case{"shortcut \"Maximized\"", SW_SHOWMAXIMIZED, false, true},
          Case{"hidden is no way to start", SW_HIDE, false, false}}) {
        const std::wstring executable = buildFolder() + L"\\Talvoro.exe";
        // The show command reaches the child through STARTUPINFO, as from a shortcut or start.
        Process talvoro = start(executable, L"\"" + executable + L"\"", c.show);
        HWND top = nullptr;
        check(pumpUntil([&] {
                  top = windowOf(talvoro.id);
                  return top != nullptr && ::IsWindowVisible(top);
              }),
              c.name, __LINE__, "never shown");
        if (top != nullptr) {
            // The state may still change after the window becomes visible, so it is checked only
            // after a short wait.
            pumpFor(300); // the state may still change
            check((::IsIconic(top) != FALSE) == c.minimized, c.name, __LINE__,
                  c.minimized ? "not minimized" : "minimized");
            check((::IsZoomed(top) != FALSE) == c.maximized, c.name, __LINE__,
                  c.maximized ? "not maximized" : "maximized");
            ::PostMessageW(top, WM_CLOSE, 0, 0);
        }
        // Each case must end normally once WM_CLOSE is posted.
        check(finish(talvoro).exitCode == 0, c.name, __LINE__, "exit code");
    }
}

// Ctrl+C and Ctrl+Break in the console the program was started from leave it
// running; closing that console closes the window as its close button does,
// and the handler returns once the program has finished with it.
void consoleControl()
{
    host::EngineWindow window(testProject());
    CHECK(window.CreateTopLevel(L"t", {10, 10}, {1280, 720}));
    HWND top = window.GetHandle();
    // Ties the console handler to this window, which a close event must close.
    host::FollowConsoleControl(top);
    // TRUE means the event is handled, so the process goes on running and the window stays open.
    CHECK(host::OnConsoleControl(CTRL_C_EVENT));
    CHECK(host::OnConsoleControl(CTRL_BREAK_EVENT));
    pumpFor(200);
    CHECK(::IsWindow(top));

    // The system calls the handler on a thread of its own.
    HANDLE closing = ::CreateThread(
        nullptr, 0, [](void*) -> DWORD { return host::OnConsoleControl(CTRL_CLOSE_EVENT) ? 1 : 0; }, nullptr, 0,
        nullptr);
    // The close event makes the window close while the handler's thread is still waiting.
    CHECK(pumpUntil([&] { return !::IsWindow(top); }, 4000));
    // The handler does not return until the program calls ConsoleControlDone.
    CHECK(::WaitForSingleObject(closing, 0) == WAIT_TIMEOUT); // still waiting for the program
    // Releases the waiting handler, whose thread must then end within 2 s.
    host::ConsoleControlDone();
    CHECK(::WaitForSingleObject(closing, 2000) == WAIT_OBJECT_0);
    DWORD handled = 0;
    ::GetExitCodeThread(closing, &handled);
    // The thread's exit code 1 means the handler returned TRUE for the close event.
    CHECK_EQ(handled, DWORD(1));
    ::CloseHandle(closing);
    ::SetConsoleCtrlHandler(host::OnConsoleControl, FALSE);
}

void failsWithoutApplication()
{
    struct Case {
        const char* name;
        bool dataFolder;
        const char* appLibrary; // contents of data\app.dll; null: none
    };
    // Each case must make Talvoro.exe fail the same way: exit code 1 and one line on standard
    // error.
    const Case cases[] = {
        {"no data folder", false, nullptr},
        {"empty data folder", true, nullptr},
        {"not a library", true, "MZ but not really"},
    };
    for (const Case& c : cases) {
        // A new temporary file name is reused as a folder: the file is deleted and a folder of the
        // same name created.
        const std::wstring folder = temporaryPath(L"ins");
        ::DeleteFileW(folder.c_str());
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::CopyFileW((buildFolder() + L"\\Talvoro.exe").c_str(), (folder + L"\\Talvoro.exe").c_str(), FALSE);
        ::CopyFileW((buildFolder() + L"\\talvoro_engine.dll").c_str(), (folder + L"\\talvoro_engine.dll").c_str(),
                    FALSE);
        if (c.dataFolder)
            ::CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
        // A file starting with "MZ" that is no real library covers a file that exists but cannot
        // be loaded.
        if (c.appLibrary != nullptr) {
            if (FILE* file = _wfopen((folder + L"\\data\\app.dll").c_str(), L"wb")) {
                std::fputs(c.appLibrary, file);
                std::fclose(file);
            }
        }

        const std::wstring executable = folder + L"\\Talvoro.exe";
        Process talvoro = start(executable, L"\"" + executable + L"\" uno");
        const Finished run = finish(talvoro);
        // The exit code and the exact error text are both checked.
        check(run.exitCode == 1, c.name, __LINE__, "exit code " + std::to_string(run.exitCode));
        check(run.err == "Failed to create view controller.\n", c.name, __LINE__, "standard error: " + run.err);

        ::DeleteFileW((folder + L"\\data\\app.dll").c_str());
        ::RemoveDirectoryW((folder + L"\\data").c_str());
        ::DeleteFileW(executable.c_str());
        ::DeleteFileW((folder + L"\\talvoro_engine.dll").c_str());
        ::RemoveDirectoryW(folder.c_str());
    }
}

void run(const char* name, const std::function<void()>& test)
{
    const int before = failures;
    const size_t lateBefore = std::strlen(standin_engine_late_calls());
    test();
    // Whatever the test did, the host never hands the engine a controller it is destroying.
    const std::string late = standin_engine_late_calls() + lateBefore;
    check(late.empty(), "no engine call with a controller being destroyed", __LINE__, late);
    // The result depends only on whether `failures` grew during this test.
    std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", name);
    // Flushed so each result is written out as soon as its test ends.
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Any value, even "1", puts this process in child mode to print its arguments.
    if (::GetEnvironmentVariableW(kPrintArguments, nullptr, 0) > 0)
        return printArguments();

    int dpi = 96;
    bool geometryOnly = false;
    // A trailing --dpi without a value is ignored and 96 stays. A value _wtoi cannot read gives 0,
    // and the geometry checks then expect an all-zero rectangle.
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--dpi" && i + 1 < argc)
            dpi = _wtoi(argv[++i]);
        else if (option == L"--geometry")
            geometryOnly = true;
    }
    std::printf("host tests at %d dpi\n", dpi);

    // These two tests always run; --geometry skips all the others.
    run("window geometry", [&] { windowGeometry(dpi); });
    run("Talvoro.exe runs the application", [&] { runsTheApplication(dpi); });
    if (!geometryOnly) {
        run("ToUtf8", toUtf8);
        run("CollectArguments", collectArguments);
        run("resources", resources);
        run("frame theme", frameTheme);
        run("engine window", engineWindow);
        run("engine window destroyed while open", destroyedWhileOpen);
        run("DPI change", dpiChange);
        run("minimized", minimizeKeepsView);
        run("start-up show state", startupShowState);
        run("console control", consoleControl);
        run("Talvoro.exe without the application", failsWithoutApplication);
    }
    std::printf("%d failure(s)\n", failures);
    // Exit code 1 when any check failed, 0 when none did.
    return failures == 0 ? 0 : 1;
}
