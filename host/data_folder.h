// The project every host hands its engine: the folder "data" beside the
// executable. Plain C++, so that hosts without Qt share it too.
#pragma once

#include <string>
#include <vector>

namespace host {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr char kApplicationLibraryName[] = "app.dll";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kApplicationLibraryName[] = "app.so";
#endif

inline constexpr char kDataFolder[] = "data";
inline constexpr char kAssetFolderName[] = "assets";
inline constexpr char kIcuDataFileName[] = "icudtl.dat";

struct DataFolderProject {
    // UTF-8, relative: the engine takes them from the executable's folder,
    // whatever the working directory.
    std::string assetFolder;
    std::string icuDataFile;
    std::string applicationLibrary;
    std::string entryPoint;             // empty: the library's default entry routine
    std::vector<std::string> arguments; // UTF-8, without the program path
};

DataFolderProject describeDataFolder(std::vector<std::string> arguments);

} // namespace host
