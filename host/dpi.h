// Logical to physical pixels. A logical pixel is a physical one at 96 dpi.
#pragma once

namespace host {

inline constexpr int kBaseDpi = 96;

constexpr double scaleForDpi(int dpi)
{
    return double(dpi) / kBaseDpi;
}

// Truncates, as the window sizes computed by the hosts always have.
constexpr int toPhysical(int logical, double scale)
{
    return int(logical * scale);
}

} // namespace host
