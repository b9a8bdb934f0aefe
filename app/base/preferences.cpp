#include "preferences.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

QString preferenceFile()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return {};
#else
    // Where QSettings keeps a user's native-format store on freedesktop systems.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
        + QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName() + QStringLiteral(".conf");
#endif
}

std::unique_ptr<QSettings> openPreferences()
{
    const QString file = preferenceFile();
    if (!file.isEmpty()) {
        const qint64 size = QFileInfo(file).size();
        if (size > kMaxPreferenceBytes) {
            std::fprintf(stderr, "Preferencias: %s ocupa %lld bytes, más de %lld; no se lee.\n",
                         QFile::encodeName(file).constData(), static_cast<long long>(size),
                         static_cast<long long>(kMaxPreferenceBytes));
            std::fflush(stderr);
            return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        }
    }
    return std::make_unique<QSettings>();
}
