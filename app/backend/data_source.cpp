/*
 * Backs the screens' DataSource with the program's real services. Each backend operation is
 * forwarded unchanged to DatabaseProvider, and the three preferences live in the QSettings store
 * from FFTheme. Reads go through readableStore and fall back to empty or nullopt when the store
 * reports an error; writes are synced at once. The file also writes failures to stderr and lets
 * RequestSeries drop stale completions with a console line. DataSource::backend hands out one
 * shared instance.
 */
#include "data_source.h"

#include "base/theme.h"
#include "database_connect.h"

#include <cstdio>

namespace {

const QString kSucursalesFiltro = QStringLiteral("sucursalesFiltro");
const QString kComparacion = QStringLiteral("comparacion");
const QString kDesglose = QStringLiteral("desglose");

// FFTheme must be initialised before preferences() is asked; null is returned when there is no
// store or its status is not NoError.
QSettings* readableStore()
{
    FFTheme::initialize();
    QSettings* store = FFTheme::preferences();
    return store && store->status() == QSettings::NoError ? store : nullptr;
}

// Writes without checking the store's status; sync flushes the value so a later read sees it.
void save(const QString& key, const QVariant& value)
{
    FFTheme::initialize();
    QSettings* store = FFTheme::preferences();
    store->setValue(key, value);
    store->sync();
}

// A text saved under key, or empty when the store holds none it can read.
QString savedText(const QString& key)
{
    QSettings* store = readableStore();
    const QVariant value = store ? store->value(key) : QVariant();
    // Only a stored QString counts; a value of any other type reads as empty.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

class BackendDataSource final : public DataSource {
public:
    void getSucursales(QObject* context, Done<sucursales> done, Failed failed) override
    {
        DatabaseProvider::getSucursales(context, std::move(done), std::move(failed));
    }
    void getVendedores(const QString& sucursales, QObject* context, Done<vendedores> done, Failed failed) override
    {
        DatabaseProvider::getVendedores(sucursales, context, std::move(done), std::move(failed));
    }
    void getClientes(const QString& sucursales, const QString& valor, QObject* context, Done<clientes> done,
                     Failed failed) override
    {
        DatabaseProvider::getClientes(sucursales, valor, context, std::move(done), std::move(failed));
    }
    void getTalvoro(const QString& sucursales, const QString& vendedores, const QString& clientes,
                    const QString& inicio, const QString& termino, QObject* context, Done<datos> done,
                    Failed failed) override
    {
        DatabaseProvider::getTalvoro(sucursales, vendedores, clientes, inicio, termino, context, std::move(done),
                                     std::move(failed));
    }
    void getDatosGrafica(const QString& sucursales, const QString& vendedores, const QString& tipo,
                         const QString& inicio, const QString& termino, QObject* context,
                         Done<datosGraficas> done, Failed failed) override
    {
        DatabaseProvider::getDatosGrafica(sucursales, vendedores, tipo, inicio, termino, context, std::move(done),
                                          std::move(failed));
    }

    // Accepts either a saved list or a single string, which toStringList turns into a one-element
    // list, for example "01" becomes ["01"].
    std::optional<QStringList> sucursalesFiltro() override
    {
        QSettings* store = readableStore();
        if (!store)
            return std::nullopt;
        const QVariant value = store->value(kSucursalesFiltro);
        if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toStringList();
    }

    void guardaSucursalesFiltro(const QStringList& codigos) override { save(kSucursalesFiltro, codigos); }

    QString comparacion() override { return savedText(kComparacion); }
    void guardaComparacion(const QString& clave) override { save(kComparacion, clave); }

    QString desglose() override { return savedText(kDesglose); }
    void guardaDesglose(const QString& clave) override { save(kDesglose, clave); }
};

} // namespace

// Converts text to the local 8-bit encoding for the console; frames follow innermost first, each
// prefixed with "at", and stderr is flushed so the lines appear at once.
void writeFailure(const BackendFailure& failure)
{
    std::fprintf(stderr, "Error: %s\n", failure.text.toLocal8Bit().constData());
    for (const QString& frame : failure.trace)
        std::fprintf(stderr, "    at %s\n", frame.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Only the number equal to newest_ is accepted; for example, after next() has returned 3 and then
// 4, the completion of 3 is dropped and logged with the kind and its number.
bool RequestSeries::accepts(quint64 number) const
{
    if (number == newest_)
        return true;
    std::fprintf(stderr, "Descartada: respuesta superada de %s (n.º %llu)\n", kind_.toLocal8Bit().constData(),
                 static_cast<unsigned long long>(number));
    std::fflush(stderr);
    return false;
}

// A dropped failure still has its text and trace written, so no failure goes unseen.
bool RequestSeries::accepts(quint64 number, const BackendFailure& failure) const
{
    if (number == newest_)
        return true;
    std::fprintf(stderr, "Descartada: falla superada de %s (n.º %llu):\n", kind_.toLocal8Bit().constData(),
                 static_cast<unsigned long long>(number));
    writeFailure(failure);
    return false;
}

// A function-local static, built on the first call and then returned on every call; C++ makes its
// initialisation thread-safe.
DataSource& DataSource::backend()
{
    static BackendDataSource source;
    return source;
}
