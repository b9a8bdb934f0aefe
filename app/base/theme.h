#pragma once

#include "app_export.h"

#include <QColor>
#include <QPalette>

#include <cmath>
#include <cstddef>
#include <memory>

class QSettings;

enum class ThemeMode { system, light, dark };
enum class DeviceSize { mobile, tablet, desktop };

// The application's palette, in a light and a dark variant.
class FFTheme {
public:
    virtual ~FFTheme() = default;

    QColor primaryColor;   // accent
    QColor secondaryColor; // the "Aplicación" channel
    QColor tertiaryColor;  // the "Tradicional" channel and the action buttons

    // Obtains the per-user preference store (sharedPreferences) and keeps it for themeMode().
    static void initialize();
    // "__theme_mode__": absent gives system, true dark, false light.
    static ThemeMode themeMode();
    // The palette for the brightness of the palette given.
    TALVORO_APP_EXPORT static std::unique_ptr<FFTheme> of(const QPalette& palette);
    // The palette for the brightness in effect where the widget lives (none: the default's).
    template <class Widget> static std::unique_ptr<FFTheme> of(const Widget* context)
    {
        return of(context ? context->palette() : QPalette());
    }
    static std::unique_ptr<FFTheme> of(std::nullptr_t) { return of(QPalette()); }

protected:
    FFTheme(QColor primary, QColor secondary, QColor tertiary)
        : primaryColor(primary), secondaryColor(secondary), tertiaryColor(tertiary)
    {
    }
};

class LightModeTheme : public FFTheme {
public:
    LightModeTheme() : FFTheme(QColor::fromRgba(0xB3FDB813), QColor::fromRgba(0xFF5C1AAB), QColor::fromRgba(0xFFFD7613))
    {
    }
};

class DarkModeTheme : public FFTheme {
public:
    DarkModeTheme() : FFTheme(QColor::fromRgba(0xFF2B5576), QColor::fromRgba(0xFFB79F3B), QColor::fromRgba(0xFF022846))
    {
    }
};

// The class of a window width in logical pixels.
DeviceSize getDeviceSize(double width);
// The class of the width of the widget's window (none: desktop).
template <class Widget> DeviceSize getDeviceSize(const Widget* context)
{
    return getDeviceSize(context && context->window() ? double(context->window()->width()) : std::nan(""));
}
