#include "preferences.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "Preferencias: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

#ifndef Q_OS_WIN
// Why the file at path may not be read or replaced, or nothing when it may: it
// is absent, or a regular file itself (not a link) of a sane size.
std::optional<QString> refusal(const QString& path)
{
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("%1 no es un archivo común; no se lee ni se escribe.").arg(path);
    if (status.st_size > kMaxPreferenceBytes)
        return QStringLiteral("%1 ocupa %2 bytes, más de %3; no se lee.")
            .arg(path)
            .arg(status.st_size)
            .arg(kMaxPreferenceBytes);
    return std::nullopt;
}

// The store's file goes through these two, which check the file each time the
// store reads or writes it, not only at the start: a file swapped in later
// is refused as one found at the start is. The text itself is Qt's INI, read
// and written by Qt through a scratch copy, so the file stays as QSettings
// would write it.
QString fileOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

bool readChecked(QIODevice& device, QSettings::SettingsMap& map)
{
    if (const auto reason = refusal(fileOf(device))) {
        say(*reason);
        return false;
    }
    const QByteArray text = device.read(kMaxPreferenceBytes + 1);
    if (text.size() > kMaxPreferenceBytes)
        return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush())
        return false;
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : parsed.allKeys())
        map.insert(key, parsed.value(key));
    return parsed.status() == QSettings::NoError;
}

bool writeChecked(QIODevice& device, const QSettings::SettingsMap& map)
{
    if (const auto reason = refusal(fileOf(device))) {
        say(*reason);
        return false;
    }
    QTemporaryFile copy;
    if (!copy.open())
        return false;
    copy.close();
    {
        QSettings written(copy.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            written.setValue(it.key(), it.value());
        written.sync();
        if (written.status() != QSettings::NoError)
            return false;
    }
    // By name: the store renamed a new file over the one the scratch copy holds open.
    QFile text(copy.fileName());
    if (!text.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = text.readAll();
    return device.write(bytes) == bytes.size();
}
#endif

} // namespace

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
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>();
#else
    // A FIFO would block the start in open(); a link would have the store write where it points.
    if (const auto reason = refusal(preferenceFile())) {
        say(*reason);
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    // Same file, same text as the native store, with the checks above.
    static const QSettings::Format checked = QSettings::registerFormat(QStringLiteral("conf"), readChecked, writeChecked);
    return std::make_unique<QSettings>(checked, QSettings::UserScope, QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
#endif
}
