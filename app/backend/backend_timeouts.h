// How long the backend may keep an operation waiting: the one place where these times are set.
#pragma once

#include <chrono>

struct BackendTimeouts {
    // The probe's whole answer must arrive within this time; otherwise the probe has failed
    // and the operation goes to the fallback endpoint.
    std::chrono::milliseconds probe = std::chrono::seconds(5);
    // Any request that receives no byte for this long fails; an answer that keeps
    // arriving, however slowly, is never cut.
    std::chrono::milliseconds silence = std::chrono::seconds(30);
};
