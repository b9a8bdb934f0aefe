#include "charts_module.h"

#include "graficas_page.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT QWidget* talvoro_open_charts(const ChartsRequest* solicitud,
                                                      const std::function<void()>* volver, QWidget* parent)
{
    static_assert(std::is_same_v<decltype(&talvoro_open_charts), charts_module::OpenFunction>);
    auto* page = new GraficasPage(*solicitud, parent);
    QObject::connect(page, &GraficasPage::volver, page, *volver);
    return page;
}
