// A data source for the screens' states with no backend: every request is
// recorded with its arguments and waits until the test answers or fails it,
// in any order; as the program's own source, it completes only while the
// request's context object lives. The saved branch choice lives in memory.
#pragma once

#include "backend/data_source.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <utility>

class ScriptedSource : public DataSource {
public:
    // The requests of one operation, in the order sent, each with its arguments.
    template <class Record> struct Pendientes {
        struct Pedido {
            QPointer<QObject> contexto;
            Done<Record> done;
            Failed failed;
            bool resuelto = false;
        };
        QList<QStringList> argumentos;
        QList<Pedido> pedidos;

        // The requests not answered yet.
        int cuenta() const
        {
            return int(std::count_if(pedidos.cbegin(), pedidos.cend(), [](const Pedido& p) { return !p.resuelto; }));
        }
        // The oldest request not answered yet, or request n (counted from 0 in the order sent).
        void responde(QList<Record> respuesta) { responde(primeroPendiente(), std::move(respuesta)); }
        void responde(qsizetype n, QList<Record> respuesta)
        {
            const Pedido pedido = resuelve(n); // a copy: the completion may send more requests
            if (pedido.contexto)
                pedido.done(std::move(respuesta));
        }
        void falla(const QString& texto) { falla(primeroPendiente(), texto); }
        void falla(qsizetype n, const QString& texto)
        {
            const Pedido pedido = resuelve(n);
            if (pedido.contexto)
                pedido.failed({texto, {}});
        }
        // One arrival, written "2a" (request 2 answers with respuesta(2)) or "0f" (request 0
        // fails); returns the request's number.
        int llega(const QString& paso, const std::function<QList<Record>(int)>& respuesta)
        {
            const int n = paso.chopped(1).toInt();
            if (paso.endsWith(u'f'))
                falla(n, QStringLiteral("Error de conexión"));
            else
                responde(n, respuesta(n));
            return n;
        }
        void agrega(QStringList args, QObject* contexto, Done<Record> done, Failed failed)
        {
            argumentos.append(std::move(args));
            pedidos.append({contexto, std::move(done), std::move(failed)});
        }

    private:
        qsizetype primeroPendiente() const
        {
            const auto it = std::find_if(pedidos.cbegin(), pedidos.cend(), [](const Pedido& p) { return !p.resuelto; });
            Q_ASSERT(it != pedidos.cend());
            return it - pedidos.cbegin();
        }
        const Pedido& resuelve(qsizetype n)
        {
            Pedido& pedido = pedidos[n];
            Q_ASSERT(!pedido.resuelto); // each request completes once
            pedido.resuelto = true;
            return pedido;
        }
    };

    Pendientes<sucursales> sucursalesPedidas;
    Pendientes<vendedores> vendedoresPedidos;
    Pendientes<clientes> clientesPedidos;
    Pendientes<datos> resumenesPedidos;
    Pendientes<datosGraficas> graficasPedidas;
    // "sucursalesFiltro": nothing saved, or unreadable, while empty.
    std::optional<QStringList> guardado;
    int escrituras = 0;
    // "comparacion" and "desglose", as saved.
    QString comparacionGuardada;
    QString desgloseGuardado;

    void getSucursales(QObject* contexto, Done<sucursales> done, Failed failed) override
    {
        sucursalesPedidas.agrega({}, contexto, std::move(done), std::move(failed));
    }
    void getVendedores(const QString& filtro, QObject* contexto, Done<vendedores> done, Failed failed) override
    {
        vendedoresPedidos.agrega({filtro}, contexto, std::move(done), std::move(failed));
    }
    void getClientes(const QString& filtro, const QString& valor, QObject* contexto, Done<clientes> done,
                     Failed failed) override
    {
        clientesPedidos.agrega({filtro, valor}, contexto, std::move(done), std::move(failed));
    }
    void getTalvoro(const QString& filtroSucursales, const QString& filtroVendedores, const QString& filtroClientes,
                    const QString& inicio, const QString& termino, QObject* contexto, Done<datos> done,
                    Failed failed) override
    {
        resumenesPedidos.agrega({filtroSucursales, filtroVendedores, filtroClientes, inicio, termino}, contexto,
                                std::move(done), std::move(failed));
    }
    void getDatosGrafica(const QString& filtroSucursales, const QString& filtroVendedores, const QString& tipo,
                         const QString& inicio, const QString& termino, QObject* contexto, Done<datosGraficas> done,
                         Failed failed) override
    {
        graficasPedidas.agrega({filtroSucursales, filtroVendedores, tipo, inicio, termino}, contexto, std::move(done),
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
    QString desglose() override { return desgloseGuardado; }
    void guardaDesglose(const QString& clave) override { desgloseGuardado = clave; }
};
