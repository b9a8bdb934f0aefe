#include "plugin_arguments.h"

#include <engine/plugins.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace engine {

namespace {

using namespace plugin_arguments;

// Sizes and positions in logical pixels; the scale turns them into physical ones.
QVariantMap display(QScreen* screen)
{
    const QRect available = screen->availableGeometry();
    return {
        {QStringLiteral("id"), QString::number(QGuiApplication::screens().indexOf(screen))},
        {QStringLiteral("name"), screen->name()},
        {QStringLiteral("size"), size(screen->geometry().size())},
        {QStringLiteral("visiblePosition"), point(available.topLeft())},
        {QStringLiteral("visibleSize"), size(available.size())},
        {QStringLiteral("scaleFactor"), screen->devicePixelRatio()},
    };
}

QVariant handle(const QString& method, const QVariantMap&)
{
    if (method == QLatin1String("getPrimaryDisplay")) {
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            throw std::runtime_error("screen_retriever: no display");
        return display(primary);
    }
    if (method == QLatin1String("getAllDisplays")) {
        QVariantList displays;
        for (QScreen* screen : QGuiApplication::screens())
            displays.append(display(screen));
        return QVariantMap{{QStringLiteral("displays"), displays}};
    }
    if (method == QLatin1String("getCursorScreenPoint"))
        return point(QCursor::pos());
    unknownMethod(kScreenMetricsChannel, method);
}

} // namespace

void ScreenRetrieverPlugin::registerWith(PluginRegistrar* registrar)
{
    registrar->addMethodHandler(QString::fromLatin1(kScreenMetricsChannel), handle);
}

} // namespace engine
