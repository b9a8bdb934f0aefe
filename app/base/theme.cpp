#include "theme.h"

#include "preferences.h"

#include <QSettings>

namespace {
QSettings* store = nullptr; // none until initialize()
}

void FFTheme::initialize()
{
    store = &sharedPreferences();
}

ThemeMode FFTheme::themeMode()
{
    if (!store)
        return ThemeMode::system;
    const QVariant value = store->value(QStringLiteral("__theme_mode__"));
    // The store keeps booleans as text; anything that is not a boolean counts as absent.
    const QString text = value.toString().toLower();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? ThemeMode::dark : ThemeMode::light;
    if (text == QLatin1String("true"))
        return ThemeMode::dark;
    if (text == QLatin1String("false"))
        return ThemeMode::light;
    return ThemeMode::system;
}

std::unique_ptr<FFTheme> FFTheme::of(const QPalette& palette)
{
    // Dark only where a base theme of dark brightness is in effect; the root installs a light one.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    if (dark)
        return std::make_unique<DarkModeTheme>();
    return std::make_unique<LightModeTheme>();
}

DeviceSize getDeviceSize(double width)
{
    if (width < 479)
        return DeviceSize::mobile;
    if (width < 991)
        return DeviceSize::tablet;
    return DeviceSize::desktop; // also for a width that is not a number
}
