#pragma once

class AlertOverlay;
class QWidget;
struct BackendFailure;

// How every screen reports a failed backend request: the error and its trace
// on the console, then its text in the "Error" message over the screen.
AlertOverlay* errorCompletion(const BackendFailure& failure, QWidget* context);
