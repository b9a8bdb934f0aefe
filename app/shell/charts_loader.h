#pragma once

#include "records/charts_request.h"

#include <functional>

class DataSource;
class QWidget;

namespace charts_loader {

// The charts screen of the request, its weeks from fuente, from the charts
// module beside the application library, loaded on the first call and kept
// loaded. Null, and the reason in failure, when the module is missing or
// cannot be loaded.
QWidget* open(DataSource& fuente, const ChartsRequest& solicitud, const std::function<void()>& volver, QWidget* parent,
              QString* failure);

// Where the module is looked for; empty (the default) is beside the
// application library. Tests point it at a missing or broken module.
void setModulePath(const QString& path);

} // namespace charts_loader
