#pragma once

#include "base/app_export.h"

#include <QColor>
#include <QIcon>
#include <QKeySequence>

class QToolButton;
class QWidget;

// A screen header's round button: its icon on the fill, named for readers,
// its tooltip naming its shortcut (none when keys is empty), reached by Tab
// and pressed by Return as by Space.
TALVORO_APP_EXPORT QToolButton* roundButton(const QIcon& icon, const QString& name, const QKeySequence& keys,
                                            QColor fill, QWidget* parent);
