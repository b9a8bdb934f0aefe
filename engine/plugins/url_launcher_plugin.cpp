#include "plugin_arguments.h"

#include <engine/plugins.h>

#include <QDesktopServices>
#include <QUrl>

namespace engine {

namespace {

using namespace plugin_arguments;

// Qt cannot tell whether a scheme has a handler before trying; an absolute,
// well-formed URL is the most it can check.
QUrl launchableUrl(const QVariantMap& arguments)
{
    const QUrl url(arguments.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

QVariant handle(const QString& method, const QVariantMap& arguments)
{
    if (method == QLatin1String("canLaunch"))
        return !launchableUrl(arguments).isEmpty();
    if (method == QLatin1String("launch")) {
        const QUrl url = launchableUrl(arguments);
        return !url.isEmpty() && QDesktopServices::openUrl(url);
    }
    unknownMethod(kUrlLauncherChannel, method);
}

} // namespace

void UrlLauncherPlugin::registerWith(PluginRegistrar* registrar)
{
    registrar->addMethodHandler(QString::fromLatin1(kUrlLauncherChannel), handle);
}

} // namespace engine
