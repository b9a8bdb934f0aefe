#pragma once

#include "base/app_export.h"

class QAbstractButton;
class QWidget;

// Lets Return and Enter activate a button, as Space does.
TALVORO_APP_EXPORT void activateOnReturn(QAbstractButton* button);

// Moves focus to the next (or previous) control inside box, wrapping around,
// so that Tab never leaves a dialog drawn over the window. Returns true.
bool focusNextWithin(QWidget* box, bool next);
