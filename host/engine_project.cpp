/*
 * Turns the Qt command line into the engine's project. The arguments pass to UTF-8 through the
 * shared plain-C++ description, then its paths and arguments return as Qt types.
 */
#include "engine_project.h"

#include "data_folder.h"

namespace host {

engine::EngineProject dataFolderProject(const QStringList& arguments)
{
    std::vector<std::string> utf8;
    utf8.reserve(arguments.size());
    // toStdString encodes as UTF-8, the form the shared description expects.
    for (const QString& argument : arguments)
        utf8.push_back(argument.toStdString());
    const DataFolderProject files = describeDataFolder(std::move(utf8));

    engine::EngineProject project;
    project.assetFolder = QString::fromStdString(files.assetFolder);
    project.applicationLibrary = QString::fromStdString(files.applicationLibrary);
    project.entryPoint = QByteArray::fromStdString(files.entryPoint);
    // Each argument stays UTF-8 bytes.
    for (const std::string& argument : files.arguments)
        project.arguments.append(QByteArray::fromStdString(argument));
    return project;
}

} // namespace host
