// What a screen reader finds in the charts screen's own widgets: the range
// slider with its two thumbs, the weekly chart with the chosen week's figures
// and the pie with its slices.
#pragma once

namespace charts_accessibility {

// Installs the factory of their accessible interfaces; once is enough.
void install();

} // namespace charts_accessibility
