#include "preferences.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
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
    struct stat status { };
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

// The files whose last reading skipped something: before the store writes
// one of them, the file as it was is kept aside, so that nothing of it is lost.
QMutex partlyReadLock;
QSet<QString> partlyRead;

// Notes how the file was last read. True when it was read in part and the reading
// before was whole, so that its skipped lines are named once.
bool noteReading(const QString& path, bool whole)
{
    const QMutexLocker lock(&partlyReadLock);
    if (whole) {
        partlyRead.remove(path);
        return false;
    }
    const bool first = !partlyRead.contains(path);
    partlyRead.insert(path);
    return first;
}

bool takePartlyRead(const QString& path)
{
    const QMutexLocker lock(&partlyReadLock);
    return partlyRead.remove(path);
}

// The lines the store's INI reading refuses, numbered from 1: neither blank, nor a
// ";" comment, nor a "[section]", nor "key=value".
QList<int> unreadableLines(const QByteArray& text)
{
    QList<int> lines;
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        const bool readable = line.isEmpty() || line.startsWith(';') || (line.startsWith('[') && line.contains(']'))
            || (!line.startsWith('[') && line.contains('='));
        if (!readable)
            lines << number;
    }
    return lines;
}

// What can be read is: a UTF-8 byte order mark (Windows' Notepad writes one) is
// passed over, and lines the INI reading refuses are skipped, each named on the
// console. The keys read stand either way; the file is then marked, so that the
// next write keeps it aside first.
bool readChecked(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString path = fileOf(device);
    if (const auto reason = refusal(path)) {
        say(*reason);
        return false;
    }
    QByteArray text = device.read(kMaxPreferenceBytes + 1);
    if (text.size() > kMaxPreferenceBytes)
        return false;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QTemporaryFile copy;
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush())
        return false;
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : parsed.allKeys())
        map.insert(key, parsed.value(key));
    const bool whole = parsed.status() == QSettings::NoError;
    if (noteReading(path, whole)) {
        const QList<int> lines = unreadableLines(text);
        for (int line : lines)
            say(QStringLiteral("%1, línea %2: no se entiende; se omite.").arg(path).arg(line));
        if (lines.isEmpty())
            say(QStringLiteral("%1 tiene partes que no se entienden; se omiten.").arg(path));
    }
    return true;
}

// Keeps the file as it is beside it, as "<name>.bad", replacing an older one.
bool keepAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (!QFile::copy(path, aside)) {
        say(QStringLiteral("%1 no se leyó entero y no se pudo guardar aparte; no se escribe.").arg(path));
        return false;
    }
    say(QStringLiteral("%1 no se leyó entero; queda como estaba en %2.").arg(path, aside));
    return true;
}

bool writeChecked(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QString path = fileOf(device);
    if (const auto reason = refusal(path)) {
        say(*reason);
        return false;
    }
    // The store writes a new file and renames it over the old one, which is still whole here.
    if (takePartlyRead(path) && !keepAside(path)) {
        noteReading(path, false); // the next write tries again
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
    static const QSettings::Format checked
        = QSettings::registerFormat(QStringLiteral("conf"), readChecked, writeChecked);
    return std::make_unique<QSettings>(checked, QSettings::UserScope, QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
#endif
}

QSettings& sharedPreferences()
{
    static const std::unique_ptr<QSettings> store = openPreferences();
    return *store;
}
