#include "xlsx_book.h"

#include "zip_parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace xlsx_book {
namespace {

// The folder of the application library, where the module lies beside it.
QString libraryFolder()
{
#ifdef Q_OS_WIN
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
#endif
}

WriteFunction loadModule(QString* failure)
{
    static QLibrary* module = nullptr; // kept loaded once loaded
    static WriteFunction entry = nullptr;
    if (entry)
        return entry;
    if (!module)
        module = new QLibrary(QDir(libraryFolder()).filePath(QString::fromLatin1(kModuleName)));
    entry = reinterpret_cast<WriteFunction>(module->resolve(kEntryPoint));
    if (!entry)
        *failure = QStringLiteral("No se pudo cargar el módulo de Excel: ") + module->errorString();
    return entry;
}

} // namespace

std::optional<QString> build(const ExportTable& table, QByteArray* book)
{
    QString failure;
    const WriteFunction write = loadModule(&failure);
    if (!write)
        return failure;
    // The library writes a file and its own scratch files: both go to a private folder.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return scratch.errorString();
    const QString path = scratch.filePath(QStringLiteral("libro.xlsx"));
    if (!write(&table, QFile::encodeName(path).constData(), QFile::encodeName(scratch.path()).constData(), &failure))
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
