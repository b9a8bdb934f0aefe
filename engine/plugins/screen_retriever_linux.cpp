// The displays as Qt sees them; on Linux its logical pixels are the desktop's.
#include "screen_retriever.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace engine::screen_retriever {

QList<Display> displays()
{
    QList<Display> all;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect available = screen->availableGeometry();
        all.append({screen->name(), screen->geometry().size(), available.topLeft(), available.size(),
                    screen->devicePixelRatio()});
    }
    return all;
}

qsizetype primaryDisplay()
{
    return QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
}

QPoint cursorScreenPoint()
{
    return QCursor::pos();
}

} // namespace engine::screen_retriever
