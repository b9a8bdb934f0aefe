#pragma once

class QAbstractButton;
class QWidget;

// Lets Return and Enter activate a button, as Space does.
void activateOnReturn(QAbstractButton* button);

// Moves focus to the next (or previous) control inside box, wrapping around,
// so that Tab never leaves a dialog drawn over the window. Returns true.
bool focusNextWithin(QWidget* box, bool next);
