// A data source whose saved choices are kept between runs in the per-user
// preference store; the backend operations are its subclass's.
#pragma once

#include "data_source.h"

#include <QString>
#include <QStringList>

#include <optional>

class SavedChoicesSource : public DataSource {
public:
    // "sucursalesFiltro": the saved branch codes, or nothing when none are saved
    // or the store cannot give a list of texts.
    std::optional<QStringList> sucursalesFiltro() override;
    void guardaSucursalesFiltro(const QStringList& codigos) override;
    // "comparacion": the text saved, or empty when nothing readable is.
    QString comparacion() override;
    void guardaComparacion(const QString& clave) override;
    // "desglose": how a breakdown was last split, or empty when nothing readable is.
    QString desglose() override;
    void guardaDesglose(const QString& clave) override;
};
