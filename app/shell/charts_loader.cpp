#include "charts_loader.h"

#include "export/module_folder.h"
#include "screens/charts/charts_module.h"

#include <QDir>
#include <QLibrary>

namespace charts_loader {
namespace {

QString modulePath_;

charts_module::OpenFunction loadModule(QString* failure)
{
    static charts_module::OpenFunction entry = nullptr; // kept once found
    if (entry)
        return entry;
    const QString path = modulePath_.isEmpty()
                             ? QDir(moduleFolder()).filePath(QString::fromLatin1(charts_module::kModuleName))
                             : modulePath_;
    // A failed load is tried afresh the next time; a loaded module stays.
    QLibrary module(path);
    const QString reason = QStringLiteral("No se pudo cargar el módulo de gráficas: ");
    if (!module.load()) {
        *failure = reason + module.errorString();
        return nullptr;
    }
    entry = reinterpret_cast<charts_module::OpenFunction>(module.resolve(charts_module::kEntryPoint));
    if (!entry) {
        *failure = reason + QStringLiteral("%1 no tiene %2").arg(path, QLatin1String(charts_module::kEntryPoint));
        module.unload();
    }
    return entry;
}

} // namespace

QWidget* open(const ChartsRequest& solicitud, const std::function<void()>& volver, QWidget* parent, QString* failure)
{
    const charts_module::OpenFunction entry = loadModule(failure);
    return entry ? entry(&solicitud, &volver, parent) : nullptr;
}

void setModulePath(const QString& path)
{
    modulePath_ = path;
}

} // namespace charts_loader
