// A data source for the screens' states with no backend: every request is
// recorded with its arguments and waits until the test answers or fails it;
// the saved branch choice lives in memory.
#pragma once

#include "backend/data_source.h"

#include <QList>
#include <QStringList>

#include <utility>

class ScriptedSource : public DataSource {
public:
    // The requests of one operation, oldest first, each with its arguments.
    template <class Record>
    struct Pendientes {
        QList<QStringList> argumentos;
        QList<std::pair<Done<Record>, Failed>> cola;

        int cuenta() const { return int(cola.size()); }
        void responde(QList<Record> respuesta)
        {
            auto [done, failed] = cola.takeFirst();
            done(std::move(respuesta));
        }
        void falla(const QString& texto)
        {
            auto [done, failed] = cola.takeFirst();
            failed({texto, {}});
        }
        void agrega(QStringList args, Done<Record> done, Failed failed)
        {
            argumentos.append(std::move(args));
            cola.append({std::move(done), std::move(failed)});
        }
    };

    Pendientes<sucursales> sucursalesPedidas;
    Pendientes<vendedores> vendedoresPedidos;
    Pendientes<datos> resumenesPedidos;
    Pendientes<datosGraficas> graficasPedidas;
    // "sucursalesFiltro": nothing saved, or unreadable, while empty.
    std::optional<QStringList> guardado;
    int escrituras = 0;
    // "comparacion", as saved.
    QString comparacionGuardada;

    void getSucursales(QObject*, Done<sucursales> done, Failed failed) override
    {
        sucursalesPedidas.agrega({}, std::move(done), std::move(failed));
    }
    void getVendedores(const QString& filtro, QObject*, Done<vendedores> done, Failed failed) override
    {
        vendedoresPedidos.agrega({filtro}, std::move(done), std::move(failed));
    }
    void getTalvoro(const QString& filtroSucursales, const QString& filtroVendedores, const QString& filtroClientes,
                    const QString& inicio, const QString& termino, QObject*, Done<datos> done, Failed failed) override
    {
        resumenesPedidos.agrega({filtroSucursales, filtroVendedores, filtroClientes, inicio, termino}, std::move(done),
                                std::move(failed));
    }
    void getDatosGrafica(const QString& filtroSucursales, const QString& filtroVendedores, const QString& tipo,
                         const QString& inicio, const QString& termino, QObject*, Done<datosGraficas> done,
                         Failed failed) override
    {
        graficasPedidas.agrega({filtroSucursales, filtroVendedores, tipo, inicio, termino}, std::move(done),
                               std::move(failed));
    }
    std::optional<QStringList> sucursalesFiltro() override { return guardado; }
    void guardaSucursalesFiltro(const QStringList& codigos) override
    {
        guardado = codigos;
        ++escrituras;
    }
    QString comparacion() override { return comparacionGuardada; }
    void guardaComparacion(const QString& clave) override { comparacionGuardada = clave; }
};
