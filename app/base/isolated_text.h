// Names from the backend shown beside other text: a name that holds
// right-to-left letters or bidirectional controls (U+202E and the like) would
// otherwise reorder what follows it on the same line.
#pragma once

#include "app_export.h"

#include <QString>

// The name as a first-strong isolate (U+2068 ... U+2069), so that neither its
// letters nor its controls reach past its end, nor set the direction of the
// line around it. An isolate terminator the name holds without its initiator
// is dropped, and isolates it leaves open are closed, so the name can neither
// end the isolate early nor keep it open. A name of left-to-right letters,
// digits and punctuation only is returned as it is.
TALVORO_APP_EXPORT QString isolated(const QString& name);
