#include "charts_module.h"

#include "graficas_page.h"

#include <QtGlobal>

#include <type_traits>

namespace {

class GraficasModule final : public ChartsModule {
public:
    QWidget* open(DataSource& fuente, const ChartsRequest& solicitud, std::function<void()> volver,
                  QWidget* parent) override
    {
        auto* page = new GraficasPage(fuente, solicitud, parent);
        QObject::connect(page, &GraficasPage::volver, page, std::move(volver));
        return page;
    }
};

} // namespace

// Written by the build into this module itself, not read from the library's
// version header, whose copy the library would supply in place of this one.
extern "C" Q_DECL_EXPORT const char talvoro_charts_version[] = TALVORO_CHARTS_MODULE_VERSION;

extern "C" Q_DECL_EXPORT ChartsModule* talvoro_charts_module()
{
    static_assert(std::is_same_v<decltype(&talvoro_charts_module), charts_module::InstanceFunction>);
    static GraficasModule module;
    return &module;
}
