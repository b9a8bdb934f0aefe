#include "saved_choices.h"

#include "base/preferences.h"

namespace {

const QString kSucursalesFiltro = QStringLiteral("sucursalesFiltro");
const QString kComparacion = QStringLiteral("comparacion");

QSettings* readableStore()
{
    QSettings& store = sharedPreferences();
    return store.status() == QSettings::NoError ? &store : nullptr;
}

void save(const QString& key, const QVariant& value)
{
    QSettings& store = sharedPreferences();
    store.setValue(key, value);
    store.sync();
}

} // namespace

std::optional<QStringList> SavedChoicesSource::sucursalesFiltro()
{
    QSettings* store = readableStore();
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(kSucursalesFiltro);
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toStringList();
}

void SavedChoicesSource::guardaSucursalesFiltro(const QStringList& codigos)
{
    save(kSucursalesFiltro, codigos);
}

QString SavedChoicesSource::comparacion()
{
    QSettings* store = readableStore();
    const QVariant value = store ? store->value(kComparacion) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void SavedChoicesSource::guardaComparacion(const QString& clave)
{
    save(kComparacion, clave);
}
