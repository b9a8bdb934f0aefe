// Marks the few symbols of the application library that the charts module
// calls: exported by the library, imported by the module. On Windows nothing
// else leaves the library.
#pragma once

#include <QtGlobal>

#ifdef TALVORO_APP_LIBRARY
#define TALVORO_APP_EXPORT Q_DECL_EXPORT
#else
#define TALVORO_APP_EXPORT Q_DECL_IMPORT
#endif
