// A charts module of another build, for the loader's tests: built once
// needing a function that no library has (CALLS_MISSING), and once saying
// another version. The loader must never call into either.
#include <cstdlib>

class QWidget;

#ifdef CALLS_MISSING
extern "C" void talvoro_gone_from_app();
#endif

extern "C" __attribute__((visibility("default"))) const char talvoro_charts_version[] = MODULE_VERSION;

extern "C" __attribute__((visibility("default"))) QWidget* talvoro_open_charts(void*, const void*, const void*, QWidget*)
{
#ifdef CALLS_MISSING
    talvoro_gone_from_app();
#endif
    std::abort();
}
