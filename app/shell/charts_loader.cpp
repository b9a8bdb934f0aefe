#include "charts_loader.h"

#include "base/version.h"
#include "export/module_folder.h"
#include "screens/charts/charts_module.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#ifdef Q_OS_LINUX
#include <elf.h>
#include <link.h>

#include <cstring>
#endif

namespace charts_loader {
namespace {

QString modulePath_;

#ifdef Q_OS_LINUX
// Why the shared object at path is not whole, or empty. The dynamic loader
// maps a truncated object's segments past the end of its file, and the first
// touch of such a page kills the process with SIGBUS; the parts that the
// header names must therefore lie within the file. Anything else wrong with
// the file is the dynamic loader's to report.
QString truncation(const QString& path)
{
    QFile file(QFile::exists(path) ? path : path + QStringLiteral(".so")); // as QLibrary finds it
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const quint64 size = quint64(file.size());
    const auto within = [size](quint64 offset, quint64 length) { return offset <= size && length <= size - offset; };
    const QString cut = QStringLiteral("%1 está incompleto (%2 bytes)").arg(file.fileName()).arg(size);

    ElfW(Ehdr) header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return {};
    if (!within(header.e_phoff, quint64(header.e_phnum) * sizeof(ElfW(Phdr)))
        || !within(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize))
        return cut;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!file.seek(qint64(header.e_phoff + i * sizeof segment))
            || file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return cut;
        if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz))
            return cut;
    }
    return {};
}
#else
QString truncation(const QString&)
{
    return {}; // the system's loader checks an image's size itself
}
#endif

ChartsModule* loadModule(QString* failure)
{
    static ChartsModule* loaded = nullptr; // kept once found
    if (loaded)
        return loaded;
    const QString path = modulePath_.isEmpty()
        ? QDir(moduleFolder()).filePath(QString::fromLatin1(charts_module::kModuleName))
        : modulePath_;
    const QString reason = QStringLiteral("No se pudo cargar el módulo de gráficas: ");
    // A failed load is tried afresh the next time; a loaded module stays.
    QLibrary module(path);
    if (const QString cut = truncation(path); !cut.isEmpty()) {
        *failure = reason + cut;
        return nullptr;
    }
    // Every symbol resolved now: a module that needs a function this library
    // lacks fails here, and not with the process when the call comes.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        *failure = reason + module.errorString();
        return nullptr;
    }

    const auto* version = reinterpret_cast<const char*>(module.resolve(charts_module::kVersionSymbol));
    const QString ours = QLatin1String(version::kText);
    if (!version) {
        *failure = reason
            + QStringLiteral("%1 no declara su versión (%2)")
                  .arg(module.fileName(), QLatin1String(charts_module::kVersionSymbol));
    } else if (const QString theirs = QString::fromLatin1(version, qstrnlen(version, 32)); theirs != ours) {
        *failure = reason
            + QStringLiteral("%1 es de la versión %2 y el programa de la %3").arg(module.fileName(), theirs, ours);
    } else if (const auto entry
               = reinterpret_cast<charts_module::InstanceFunction>(module.resolve(charts_module::kEntryPoint));
               entry && (loaded = entry())) {
    } else {
        *failure = reason
            + QStringLiteral("%1 no tiene %2").arg(module.fileName(), QLatin1String(charts_module::kEntryPoint));
    }
    if (!loaded)
        module.unload();
    return loaded;
}

} // namespace

QWidget* open(DataSource& fuente, const ChartsRequest& solicitud, const std::function<void()>& volver, QWidget* parent,
              QString* failure)
{
    ChartsModule* module = loadModule(failure);
    return module ? module->open(fuente, solicitud, volver, parent) : nullptr;
}

void setModulePath(const QString& path)
{
    modulePath_ = path;
}

} // namespace charts_loader
