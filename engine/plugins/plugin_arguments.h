// Reading plug-in call arguments, shared by the built-in plug-ins.
#pragma once

#include <QRect>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace engine::plugin_arguments {

// Marked noreturn so a handler can end with it after its known methods; the message names both the
// channel and the method.
[[noreturn]] inline void unknownMethod(const char* channel, const QString& method)
{
    throw std::runtime_error(std::string(channel) + ": unknown method " + method.toStdString());
}

// A whole number of logical pixels; callers may send it as a double.
inline int requireInt(const char* channel, const QVariantMap& arguments, const QString& key)
{
    const QVariant value = arguments.value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    // An absent key gives an invalid value, and a value that is not numeric leaves ok false;
    // either throws instead of passing 0 along.
    if (!value.isValid() || !ok)
        throw std::runtime_error(std::string(channel) + ": missing number " + key.toStdString());
    // Rounds to the nearest whole pixel, so 12.6 sent as a double becomes 13.
    return qRound(number);
}

inline QVariantMap point(QPoint p)
{
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

inline QVariantMap size(QSize s)
{
    return {{QStringLiteral("width"), s.width()}, {QStringLiteral("height"), s.height()}};
}

// A missing coordinate, or a value that is not a map, reads as 0 rather than failing.
inline QPoint toPoint(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt()};
}

inline QSize toSize(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt()};
}

} // namespace engine::plugin_arguments
