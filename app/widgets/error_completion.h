#pragma once

class AlertOverlay;
class QWidget;
struct BackendFailure;

// How every screen reports a failed backend request: the error and its trace
// on the console, then its text in the "Error" message over the screen.
AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context);
// The console's half alone, for a failure the screen shows in a quieter way.
void writeFailure(const BackendFailure& failure);
