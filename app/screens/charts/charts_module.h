// The charts screen as a module of its own beside the application library,
// loaded the first time a concept's charts open, so that its code never slows
// the start. The module's one entry point gives its ChartsModule; the library
// reaches the screen only through it.
#pragma once

#include "records/charts_request.h"

#include <functional>

class DataSource;
class QWidget;

class ChartsModule {
public:
    // The charts screen of the request, its weeks from fuente, a child of parent;
    // volver is called when the user leaves it.
    virtual QWidget* open(DataSource& fuente, const ChartsRequest& solicitud, std::function<void()> volver,
                          QWidget* parent)
        = 0;

protected:
    ~ChartsModule() = default; // the module's own, alive as long as the module is loaded
};

namespace charts_module {

inline constexpr char kModuleName[] = "charts";
// The entry point, extern "C": a function without arguments that gives the module's ChartsModule.
using InstanceFunction = ChartsModule* (*)();
inline constexpr char kEntryPoint[] = "talvoro_charts_module";
// The version of the program the module was built for, a text the module
// exports under this name: the loader calls into no module of another version.
inline constexpr char kVersionSymbol[] = "talvoro_charts_version";

} // namespace charts_module
