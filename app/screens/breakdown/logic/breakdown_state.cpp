/*
 * Runs one concept's breakdown. empieza builds a Fila per branch or salesperson entry of the
 * request and queues one Pedido per row, plus the row's earlier-period Pedido while comparing.
 * lanza sends from the queue while fewer than maximo_ are out; each answer or failure lowers the
 * counters, stores its list or text in the row, sends the next request and announces the row.
 * Every request carries the turn it was sent under, and a callback whose turn desgloses_ does not
 * accept returns before touching any row. A row's state and figures are always read from the
 * stored answers, so a new concept sends nothing.
 */
#include "breakdown_state.h"

#include <QStringView>

#include <algorithm>
#include <utility>

namespace {

QString yyyyMMdd(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Compares each record's concept, trimmed, with the already trimmed concept and gives the first
// match. Records without a concept are skipped. The pointer is into the row's stored list and
// lasts only until that answer is replaced or the rows are cleared.
const datos* registroDe(const std::optional<QList<datos>>& respuesta, const QString& concepto)
{
    if (!respuesta)
        return nullptr;
    for (const datos& d : *respuesta)
        if (d.concepto && QStringView(*d.concepto).trimmed() == concepto)
            return &d;
    return nullptr;
}

} // namespace

// The comparison in porDe is exact and case-sensitive, so only the very text clave writes for
// vendedor reads back as vendedor.
QString BreakdownState::clave(Por por)
{
    return por == Por::vendedor ? QStringLiteral("vendedor") : QStringLiteral("sucursal");
}

BreakdownState::Por BreakdownState::porDe(const QString& clave)
{
    return clave == QLatin1String("vendedor") ? Por::vendedor : Por::sucursal;
}

QString BreakdownState::etiqueta(Por por)
{
    return por == Por::vendedor ? QStringLiteral("Por vendedor") : QStringLiteral("Por sucursal");
}

// solicitud_ is declared before concepto_, so it has already been moved in when concepto_ is read
// from it. The concept is trimmed here as everywhere it is compared.
BreakdownState::BreakdownState(DataSource& fuente, BreakdownRequest solicitud, QObject* parent)
    : QObject(parent), fuente_(fuente), solicitud_(std::move(solicitud)), concepto_(solicitud_.concepto.trimmed())
{
}

// When names repeat, the first match gives the index.
int BreakdownState::indiceConcepto() const
{
    for (qsizetype i = 0; i < solicitud_.conceptos.size(); ++i)
        if (solicitud_.conceptos[i].trimmed() == concepto_)
            return int(i);
    return 5;
}

// A row waits while any of its requests is out, or while it has no failure and lacks its current
// answer or, when comparing, its earlier one. For example, when comparing with the current answer
// in, the row waits while the earlier request is out; if that request fails, it becomes fallida
// with its current answer kept.
BreakdownState::Estado BreakdownState::estado(int fila) const
{
    const Fila& f = filas_[fila];
    if (f.enCurso > 0 || (f.falla.isEmpty() && (!f.actual || (comparando() && !f.anterior))))
        return Estado::esperando;
    return f.falla.isEmpty() ? Estado::lista : Estado::fallida;
}

const datos* BreakdownState::cifras(int fila) const
{
    return registroDe(filas_[fila].actual, concepto_);
}

const datos* BreakdownState::cifrasAnteriores(int fila) const
{
    return registroDe(filas_[fila].anterior, concepto_);
}

// Each row adds its bool, 0 or 1; the total reaches filas_.size() exactly when terminado() holds.
int BreakdownState::terminadas() const
{
    int n = 0;
    for (int i = 0; i < filas_.size(); ++i)
        n += estado(i) != Estado::esperando;
    return n;
}

int BreakdownState::fallidas() const
{
    int n = 0;
    for (int i = 0; i < filas_.size(); ++i)
        n += estado(i) == Estado::fallida;
    return n;
}

QString BreakdownState::progreso() const
{
    return QStringLiteral("%1 de %2").arg(terminadas()).arg(filas_.size());
}

// Unlike cambiaPor, this does not compare with the current split, so it always sends the whole
// breakdown.
void BreakdownState::inicia()
{
    por_ = porDe(fuente_.desglose());
    empieza();
}

void BreakdownState::cambiaPor(Por por)
{
    if (por == por_)
        return;
    por_ = por;
    fuente_.guardaDesglose(clave(por));
    empieza();
}

// A concept that differs only in surrounding spaces changes nothing and emits nothing.
void BreakdownState::cambiaConcepto(const QString& concepto)
{
    const QString recortado = concepto.trimmed();
    if (recortado == concepto_)
        return;
    concepto_ = recortado;
    emit conceptoCambio();
}

void BreakdownState::empieza()
{
    // A new turn is taken before the rows are replaced, because an earlier breakdown's answer
    // carries a row index that could name a row of the new list.
    turno_ = desgloses_.next();
    cola_.clear();
    enCurso_ = 0;
    filas_.clear();
    const QList<BreakdownEntry>& entradas = por_ == Por::vendedor ? solicitud_.vendedores : solicitud_.sucursales;
    filas_.reserve(entradas.size());
    for (const BreakdownEntry& entrada : entradas)
        filas_.append({entrada, std::nullopt, std::nullopt, QString(), 0});
    // Each row's pair goes out together, so that rows fill in whole.
    for (int i = 0; i < filas_.size(); ++i) {
        cola_.append({i, false});
        if (comparando())
            cola_.append({i, true});
    }
    // Announced before any request goes out, so a listener has the new rows before a filaCambio
    // can name one.
    emit filasCambiaron();
    lanza();
    emit progresoCambio();
}

// The loop takes from the front, so rows go out in order. For example, with maximo_ 4 and ten rows
// not comparing, four are sent now and each accepted answer sends one more.
void BreakdownState::lanza()
{
    while (enCurso_ < maximo_ && !cola_.isEmpty())
        envia(cola_.takeFirst());
}

void BreakdownState::envia(const Pedido& pedido)
{
    Fila& fila = filas_[pedido.fila];
    ++fila.enCurso;
    ++enCurso_;
    ++enviadas_;
    // By salesperson, the row's code is the salesperson filter and the request's branch filter is
    // kept; by branch, it is the other way round.
    const bool porVendedor = por_ == Por::vendedor;
    const QString sucursales = porVendedor ? solicitud_.filtroSucursales : fila.entrada.codigo;
    const QString vendedores = porVendedor ? fila.entrada.codigo : solicitud_.filtroVendedores;
    const QDate desde = pedido.anterior ? solicitud_.desdeAnterior : solicitud_.desde;
    const QDate hasta = pedido.anterior ? solicitud_.hastaAnterior : solicitud_.hasta;
    const quint64 turno = turno_;
    // The counters envia raised are lowered only for an accepted answer, which is why empieza and
    // detiene zero them directly.
    const auto termina = [this, pedido] {
        --filas_[pedido.fila].enCurso;
        --enCurso_;
    };
    fuente_.getTalvoro(
        sucursales, vendedores, solicitud_.filtroClientes, yyyyMMdd(desde), yyyyMMdd(hasta), this,
        [this, pedido, turno, termina](QList<datos> respuesta) {
            // Checked before anything else, because an old answer's row index may be out of range
            // of the current rows.
            if (!desgloses_.accepts(turno))
                return;
            termina();
            Fila& f = filas_[pedido.fila];
            (pedido.anterior ? f.anterior : f.actual) = std::move(respuesta);
            // The next request goes out before the listeners run, so the queue does not wait on
            // them.
            lanza();
            emit filaCambio(pedido.fila);
            emit progresoCambio();
        },
        [this, pedido, turno, termina](const BackendFailure& failure) {
            if (!desgloses_.accepts(turno, failure))
                return;
            writeFailure(failure);
            termina();
            // Only the failure text is set; an answer the row already has is kept.
            filas_[pedido.fila].falla = failure.text;
            lanza();
            emit filaCambio(pedido.fila);
            emit progresoCambio();
        });
}

// Only failed rows, none of which has a request out, are queued again, and only for the halves
// they lack. Nothing is emitted when no row has failed.
void BreakdownState::reintenta()
{
    QList<int> otraVez;
    for (int i = 0; i < filas_.size(); ++i) {
        Fila& f = filas_[i];
        if (estado(i) != Estado::fallida)
            continue;
        f.falla.clear();
        if (!f.actual)
            cola_.append({i, false});
        if (comparando() && !f.anterior)
            cola_.append({i, true});
        otraVez << i;
    }
    if (otraVez.isEmpty())
        return;
    for (int i : otraVez)
        emit filaCambio(i);
    lanza();
    emit progresoCambio();
}

// The rows keep their answers and failures. A row whose request was out stays without that answer,
// and nothing is queued for it.
void BreakdownState::detiene()
{
    desgloses_.supersede();
    cola_.clear();
    enCurso_ = 0;
    for (Fila& f : filas_)
        f.enCurso = 0;
    emit progresoCambio();
}
