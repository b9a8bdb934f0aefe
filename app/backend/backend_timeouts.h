// How long the backend may keep an operation waiting: the one place where these times are set.
#pragma once

#include <chrono>
#include <cstdint>

struct BackendTimeouts {
    // The probe's whole answer must arrive within this time; otherwise the probe has failed
    // and the operation goes to the fallback endpoint.
    std::chrono::milliseconds probe = std::chrono::seconds(5);
    // Any request that receives no byte for this long fails.
    std::chrono::milliseconds silence = std::chrono::seconds(30);
    // Nor may an answer trickle: fewer than minimumBytes in any window of this length fails
    // the request too, so that a byte now and then cannot hold it for ever. A slow link
    // (64 KiB/s) is far above this pace.
    std::int64_t minimumBytes = 1024;
    std::chrono::milliseconds paceWindow = std::chrono::seconds(30);
};
