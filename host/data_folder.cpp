/*
 * Builds the project description every host shares. Each path joins a name to the folder "data",
 * and the entry point stays empty.
 */
#include "data_folder.h"

#include <utility>

namespace host {

namespace {

std::string inDataFolder(const char* name)
{
    // On Windows, "assets" gives "data\assets"; elsewhere "data/assets".
    return std::string(kDataFolder) + kPathSeparator + name;
}

} // namespace

DataFolderProject describeDataFolder(std::vector<std::string> arguments)
{
    DataFolderProject project;
    project.assetFolder = inDataFolder(kAssetFolderName);
    project.icuDataFile = inDataFolder(kIcuDataFileName);
    project.applicationLibrary = inDataFolder(kApplicationLibraryName);
    project.arguments = std::move(arguments);
    return project;
}

} // namespace host
