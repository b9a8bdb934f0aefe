#pragma once

class QAbstractButton;

// Lets Return and Enter activate a button, as Space does.
void activateOnReturn(QAbstractButton* button);
