#include "charts_module.h"

#include "graficas_page.h"

#include <type_traits>

// Written by the build into this module itself, not read from the library's
// version header, whose copy the library would supply in place of this one.
extern "C" Q_DECL_EXPORT const char talvoro_charts_version[] = TALVORO_CHARTS_MODULE_VERSION;

extern "C" Q_DECL_EXPORT QWidget* talvoro_open_charts(DataSource* fuente, const ChartsRequest* solicitud,
                                                      const std::function<void()>* volver, QWidget* parent)
{
    static_assert(std::is_same_v<decltype(&talvoro_open_charts), charts_module::OpenFunction>);
    auto* page = new GraficasPage(*fuente, *solicitud, parent);
    QObject::connect(page, &GraficasPage::volver, page, *volver);
    return page;
}
