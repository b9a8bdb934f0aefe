#include "xlsx_book.h"

#include "module_folder.h"
#include "zip_parts.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace xlsx_book {
namespace {

WriteFunction loadModule(QString* failure)
{
    static QLibrary* module = nullptr; // kept loaded once loaded
    static WriteFunction entry = nullptr;
    if (entry)
        return entry;
    if (!module)
        module = new QLibrary(QDir(moduleFolder()).filePath(QString::fromLatin1(kModuleName)));
    entry = reinterpret_cast<WriteFunction>(module->resolve(kEntryPoint));
    if (!entry)
        *failure = QStringLiteral("No se pudo cargar el módulo de Excel: ") + module->errorString();
    return entry;
}

bool isAscii(const QString& path)
{
    return std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Folders where the scratch folder may go, the user's temporary folder first.
QStringList scratchBases()
{
    QStringList bases{QDir::tempPath()};
#ifdef Q_OS_WIN
    // The temporary folder's short name, made of ASCII where the volume keeps
    // short names, then the system's temporary folder, where every user may
    // create a folder that only its creator can read.
    const std::wstring temp = QDir::toNativeSeparators(QDir::tempPath()).toStdWString();
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(temp.c_str(), shortName, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        bases << QDir::fromNativeSeparators(QString::fromWCharArray(shortName, int(length)));
    wchar_t windows[MAX_PATH];
    const UINT windowsLength = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (windowsLength > 0 && windowsLength < MAX_PATH)
        bases << QDir::fromNativeSeparators(QString::fromWCharArray(windows, int(windowsLength)))
                + QStringLiteral("/Temp");
#else
    bases << QStringLiteral("/tmp") << QStringLiteral("/var/tmp");
#endif
    return bases;
}

// The writer opens its files with fopen, which on Windows reads a path in the
// ANSI code page, so a folder whose name falls outside that page cannot be
// opened. Its workbook and its own scratch files therefore go to a private
// folder whose path is plain ASCII, removed with everything in it afterwards.
std::unique_ptr<QTemporaryDir> asciiScratchFolder()
{
    for (const QString& base : scratchBases()) {
        if (!isAscii(base))
            continue;
        auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/talvoro-XXXXXX"));
        if (folder->isValid() && isAscii(folder->path()))
            return folder;
    }
    return nullptr;
}

} // namespace

std::optional<QString> build(const ExportTable& table, QByteArray* book)
{
    QString failure;
    const WriteFunction write = loadModule(&failure);
    if (!write)
        return failure;
    return build(table, book, write);
}

std::optional<QString> build(const ExportTable& table, QByteArray* book, WriteFunction write)
{
    QString failure;
    const std::unique_ptr<QTemporaryDir> scratch = asciiScratchFolder();
    if (!scratch)
        return QStringLiteral("No hay una carpeta temporal con un nombre que el escritor de Excel pueda abrir.");
    const QString path = scratch->filePath(QStringLiteral("libro.xlsx"));
    if (!write(&table, path.toLatin1().constData(), scratch->path().toLatin1().constData(), &failure))
        return failure;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    *book = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // The writer does not notice when its scratch files cannot be written (a
    // full disk): it then packs truncated parts. Such a book is never saved.
    return zip_parts::incompleteWorkbook(*book);
}

} // namespace xlsx_book
