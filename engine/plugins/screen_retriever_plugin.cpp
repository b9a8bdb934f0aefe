/*
 * Answers the screen metrics channel with one handler: it reads the displays, the primary
 * display's index and the pointer through screen_retriever and turns them into maps of plain
 * values. A display's id is its index in displays(), sent as a string, so getPrimaryDisplay and
 * getAllDisplays name a display alike. Arguments are ignored, and any other method throws through
 * unknownMethod.
 */
#include "plugin_arguments.h"
#include "screen_retriever.h"

#include <engine/plugins.h>

namespace engine {

namespace {

using namespace plugin_arguments;

QVariantMap display(const screen_retriever::Display& display, qsizetype id)
{
    return {
        {QStringLiteral("id"), QString::number(id)},
        {QStringLiteral("name"), display.name},
        {QStringLiteral("size"), size(display.size)},
        {QStringLiteral("visiblePosition"), point(display.visiblePosition)},
        {QStringLiteral("visibleSize"), size(display.visibleSize)},
        {QStringLiteral("scaleFactor"), display.scaleFactor},
    };
}

QVariant handle(const QString& method, const QVariantMap&)
{
    if (method == QLatin1String("getPrimaryDisplay")) {
        const QList<screen_retriever::Display> all = screen_retriever::displays();
        const qsizetype primary = screen_retriever::primaryDisplay();
        // primaryDisplay() gives -1 when there is none; both out-of-range cases throw instead of
        // reading past the list.
        if (primary < 0 || primary >= all.size())
            throw std::runtime_error("screen_retriever: no display");
        return display(all.at(primary), primary);
    }
    if (method == QLatin1String("getAllDisplays")) {
        const QList<screen_retriever::Display> all = screen_retriever::displays();
        QVariantList displays;
        for (qsizetype id = 0; id < all.size(); ++id)
            displays.append(display(all.at(id), id));
        return QVariantMap{{QStringLiteral("displays"), displays}};
    }
    if (method == QLatin1String("getCursorScreenPoint"))
        return point(screen_retriever::cursorScreenPoint());
    unknownMethod(kScreenMetricsChannel, method);
}

} // namespace

void ScreenRetrieverPlugin::registerWith(PluginRegistrar* registrar)
{
    registrar->addMethodHandler(QString::fromLatin1(kScreenMetricsChannel), handle);
}

} // namespace engine
