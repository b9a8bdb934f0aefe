#include "engine_project.h"

namespace host {

engine::EngineProject dataFolderProject(const QStringList& arguments)
{
    engine::EngineProject project;
    // Relative: the engine takes them from the executable's folder.
    project.assetFolder = QStringLiteral("data/assets");
    project.icuDataFile = QStringLiteral("data/icudtl.dat");
#ifdef Q_OS_WIN
    project.applicationLibrary = QStringLiteral("data\\app.dll");
#else
    project.applicationLibrary = QStringLiteral("data/app.so");
#endif
    for (const QString& argument : arguments)
        project.arguments.append(argument.toUtf8());
    return project;
}

} // namespace host
