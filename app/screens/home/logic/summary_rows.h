// The rows of the sales summary table, built once per answer: the header,
// one row per record with its number patterns by position, and an empty
// band before the sixth record. Beside an earlier period's answer, each row
// also carries the change of its total and, in each cell's help text, the
// earlier figure and how it moved.
#pragma once

#include "comparison.h"
#include "records/datosModel.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

struct FilaTabla {
    enum class Tipo { Encabezado, Registro, Separador };

    Tipo tipo = Tipo::Registro;
    QStringList celdas;    // six texts, seven with "Cambio"; a record row's first cell is its trimmed concept
    QColor fondo;          // the stripe of a record row; invalid for the others
    int indiceRegistro = -1;
    QStringList ayudas;    // while comparing, a record row's help text by cell; empty otherwise
    comparison::Trend tendencia = comparison::Trend::same; // of the total, while comparing
};

// The earlier period beside the figures: its answer and how to name it ("Periodo anterior").
struct Comparado {
    QList<datos> anteriores;
    QString nombre;
};

// An earlier answer by trimmed concept, the first record of each: one look-up per row,
// however long a hostile answer is.
using IndiceAnterior = QHash<QString, const datos*>;
IndiceAnterior indiceAnterior(const QList<datos>& anteriores);
// The record of the same trimmed concept in the earlier answer, or nullptr.
const datos* registroAnterior(const datos& actual, const IndiceAnterior& indice);
// One of its figures; a concept missing from the earlier answer sold nothing then.
std::optional<double> cifraAnterior(const datos* anterior, std::optional<double> datos::*campo);

// A record's value pattern by its position: "#,###,###" for the first three,
// "$ #,###,###" for the next two, "#,###,###.##" from the sixth on.
QString patronValor(int indiceRegistro);

QList<FilaTabla> construyeFilasTabla(const QList<datos>& listaDatos, QColor colorFilaPar, QColor colorFilaImpar,
                                     const Comparado* comparado = nullptr);
