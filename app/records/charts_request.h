#pragma once

#include <QString>

// What the home screen hands the charts screen of one concept: the branch and
// salesperson filters of the query, the texts that name them, and the concept.
struct ChartsRequest {
    QString filtroSucursales;
    QString filtroVendedores;
    QString textoVendedores;
    QString concepto;
    // The branches' names, for the export's heading; the branch filter's
    // codes stand in while it is empty.
    QString textoSucursales = {};
    // The home screen's client filter ("%" for every client). The charts'
    // query has no client parameter: a filter here is only named as not applied.
    QString filtroClientes = QStringLiteral("%");
};
