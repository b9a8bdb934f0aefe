// The engine project every host loads: the folder "data" beside the executable.
#pragma once

#include <engine/engine.h>

#include <QStringList>

namespace host {

// arguments: the command line after the program path.
engine::EngineProject dataFolderProject(const QStringList& arguments);

} // namespace host
