// Test equipment: what the stand-in engine tells a test about itself, beyond
// the engine interface the host uses.
#pragma once

#include <engine/win32_embedding.h>

#ifdef __cplusplus
extern "C" {
#endif

// What happened so far, one event a line: "create", "plugin <name>",
// "frame", "fonts", "destroy".
TALVORO_ENGINE_API const char* standin_engine_events(void);
// Clears the events and the view sizes.
TALVORO_ENGINE_API void standin_engine_clear_events(void);
TALVORO_ENGINE_API int standin_engine_live_controllers(void);
// Every size the view took, "WxH" a line, in order; the view's first
// size is not among them.
TALVORO_ENGINE_API const char* standin_engine_view_sizes(void);
// The entry points called with a controller or engine whose destruction had
// begun, one a line, since the process started; each is also written to
// standard error. The real engine would use parts already freed.
TALVORO_ENGINE_API const char* standin_engine_late_calls(void);
// What GetDpiForWindow answers for views created or told of a DPI change
// from now on, as after a move to a monitor of that DPI; 0: the system's answer.
TALVORO_ENGINE_API void standin_engine_set_window_dpi(UINT dpi);
// A registered message the stand-in claims when offered, answering STANDIN_CLAIM_RESULT.
#define STANDIN_CLAIMED_MESSAGE L"TalvoroStandInClaimed"
#define STANDIN_CLAIM_RESULT 0x5a17

// The test application's entry routine: the stand-in passes no context.
typedef void (*StandInEntryPoint)(void* context, int argc, const char* const* argv);
#define STANDIN_DEFAULT_ENTRY_POINT "talvoro_app_main"

#ifdef __cplusplus
}
#endif
