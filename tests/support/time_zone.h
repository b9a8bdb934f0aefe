// The process's time zone for one scope: TZ set and read again, then put back as it was.
#pragma once

#include <QByteArray>

#include <ctime>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone) : saved_(qgetenv("TZ")) { set(zone); }
    ~ScopedTimeZone() { set(saved_); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // A null zone unsets TZ.
    static void set(const QByteArray& zone)
    {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    QByteArray saved_;
};
