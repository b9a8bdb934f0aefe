// The rows of the sales summary table, built once per answer: the header,
// one row per record with its number patterns by position, and an empty
// band before the sixth record.
#pragma once

#include "records/datosModel.h"

#include <QColor>
#include <QList>
#include <QStringList>

struct FilaTabla {
    enum class Tipo { Encabezado, Registro, Separador };

    Tipo tipo = Tipo::Registro;
    QStringList celdas;    // six texts; a record row's first cell is its trimmed concept
    QColor fondo;          // the stripe of a record row; invalid for the others
    int indiceRegistro = -1;
};

QList<FilaTabla> construyeFilasTabla(const QList<datos>& listaDatos, QColor colorFilaPar, QColor colorFilaImpar);
