/*
 * Keeps the three saved choices in the shared preference store, each under its own key. Writes set
 * the value and sync at once; reads go through readableStore, so a store whose status shows an
 * error gives nothing or empty text instead of what it holds.
 */
#include "saved_choices.h"

#include "base/preferences.h"

namespace {

const QString kSucursalesFiltro = QStringLiteral("sucursalesFiltro");
const QString kComparacion = QStringLiteral("comparacion");
const QString kDesglose = QStringLiteral("desglose");

QSettings* readableStore()
{
    QSettings& store = sharedPreferences();
    // Only a store with no error is read from, while save writes whatever the status.
    return store.status() == QSettings::NoError ? &store : nullptr;
}

void save(const QString& key, const QVariant& value)
{
    QSettings& store = sharedPreferences();
    store.setValue(key, value);
    store.sync();
}

// A text saved under key, or empty when the store holds none it can read.
QString savedText(const QString& key)
{
    QSettings* store = readableStore();
    const QVariant value = store ? store->value(key) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

std::optional<QStringList> SavedChoicesSource::sucursalesFiltro()
{
    QSettings* store = readableStore();
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(kSucursalesFiltro);
    // A single saved text is accepted as well; toStringList turns it into a one-item list.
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
    return savedText(kComparacion);
}

void SavedChoicesSource::guardaComparacion(const QString& clave)
{
    save(kComparacion, clave);
}

QString SavedChoicesSource::desglose()
{
    return savedText(kDesglose);
}

void SavedChoicesSource::guardaDesglose(const QString& clave)
{
    save(kDesglose, clave);
}
