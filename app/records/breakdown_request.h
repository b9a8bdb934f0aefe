#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One row a breakdown asks for: a branch or a salesperson, its code for the
// filter and the name shown.
struct BreakdownEntry {
    QString codigo;
    QString nombre;
    friend bool operator==(const BreakdownEntry&, const BreakdownEntry&) = default;
};

// What the home screen hands the breakdown of one concept: the filters in
// force and the texts that name them, the period and the earlier one while
// comparing, the rows to ask for and the summary's concepts in its order.
struct BreakdownRequest {
    QString concepto;
    QStringList conceptos;            // in the summary's order, which gives each its value pattern
    QList<BreakdownEntry> sucursales; // the ticked branches
    QList<BreakdownEntry> vendedores; // those of the ticked branches, or the chosen ones
    QString filtroSucursales;
    QString filtroVendedores;
    QString filtroClientes;
    QString textoSucursales;
    QString textoVendedores;
    QString textoClientes;
    QDate desde;
    QDate hasta;
    // Both invalid while not comparing.
    QDate desdeAnterior;
    QDate hastaAnterior;
    QString nombreAnterior; // "Periodo anterior", "Año anterior"

    bool comparando() const { return desdeAnterior.isValid() && hastaAnterior.isValid(); }
};
