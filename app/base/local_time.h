#pragma once

// Names the system's time zone in TZ when nothing names it, so that local-time
// conversions stop re-reading /etc/localtime: with TZ unset, glibc checks the
// file on every one (a third of the time of reading a chart answer). The zone
// is then the one in force at start. Does nothing where TZ is already set.
void pinLocalTimeZone();
