// What the screen metrics plug-in reports, one implementation per platform
// (screen_retriever_linux.cpp, _win.cpp). Sizes and positions in logical
// pixels; the scale factor turns them into physical ones.
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace engine::screen_retriever {

struct Display {
    QString name;
    QSize size;
    QPoint visiblePosition; // the work area: without task bars and docks
    QSize visibleSize;
    qreal scaleFactor = 1;
};

// Every display; a display's id is its index here.
QList<Display> displays();
// Index of the primary display in displays(); -1 when there is none.
qsizetype primaryDisplay();
QPoint cursorScreenPoint();

} // namespace engine::screen_retriever
