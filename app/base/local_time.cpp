#include "local_time.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void pinLocalTimeZone()
{
#ifdef __GLIBC__
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime")); // glibc's and Qt's name for the system's own zone
    tzset();
#endif
}
