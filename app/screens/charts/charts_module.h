// The charts screen as a module of its own beside the application library,
// loaded the first time a concept's charts open, so that its code never slows
// the start.
#pragma once

#include "records/charts_request.h"

#include <functional>

class DataSource;
class QWidget;

namespace charts_module {

// The module's entry point, as the module exports it: the charts screen of
// the request, its weeks from fuente, which calls volver when the user leaves it.
using OpenFunction = QWidget* (*)(DataSource* fuente, const ChartsRequest* solicitud,
                                  const std::function<void()>* volver, QWidget* parent);
inline constexpr char kModuleName[] = "charts";
inline constexpr char kEntryPoint[] = "talvoro_open_charts";
// The version of the program the module was built for, a text the module
// exports under this name: the loader calls into no module of another version.
inline constexpr char kVersionSymbol[] = "talvoro_charts_version";

} // namespace charts_module
