#pragma once

#include "base/app_export.h"

class AlertOverlay;
class QWidget;
struct BackendFailure;

// How every screen reports a failed backend request: the error and its trace
// on the console, then its text in the "Error" message over the screen.
TALVORO_APP_EXPORT AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context);
