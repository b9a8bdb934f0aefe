#include "home_state.h"

#include "base/formats.h"

#include <QHash>

#include <algorithm>

namespace {

QString trimmed(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

QString yyyyMMdd(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// The label the tooltips give the earlier figures.
QString nombreAnterior(HomeState::Comparacion comparacion)
{
    return comparacion == HomeState::Comparacion::anio ? QStringLiteral("Año anterior")
                                                       : QStringLiteral("Periodo anterior");
}

} // namespace

// One summary query and, while comparing, the earlier period's beside it:
// the rows change only once both have answered.
struct HomeState::Par {
    Comparacion comparacion = Comparacion::ninguna;
    comparison::Period periodoAnterior;
    std::optional<QList<datos>> actual;
    std::optional<QList<datos>> anterior;
    bool fallido = false;       // the summary itself failed: the pair is dropped
    bool anteriorListo = false; // the earlier period answered or failed
    bool completo() const { return actual && (comparacion == Comparacion::ninguna || anteriorListo); }
};

HomeState::HomeState(DataSource& fuente, QDateTime now, QObject* parent)
    : QObject(parent), fuente_(fuente), fechaInicio_(inicioPorDefecto(now)), fechaTermino_(now)
{
    resumen_ = new SummaryModel(colorFilaPar_, colorFilaImpar_, this);
}

QDateTime HomeState::inicioPorDefecto(const QDateTime& now)
{
    const QDate local = now.toLocalTime().date();
    // Day arithmetic from the first of the month normalises day 3 − 7 into the previous month.
    return QDateTime(QDate(local.year(), local.month(), 1).addDays(local.day() - 1 - 7), QTime(0, 0), Qt::UTC);
}

QString HomeState::clave(Comparacion comparacion)
{
    switch (comparacion) {
    case Comparacion::ninguna: break;
    case Comparacion::anterior: return QStringLiteral("anterior");
    case Comparacion::anio: return QStringLiteral("anio");
    }
    return QStringLiteral("ninguna");
}

HomeState::Comparacion HomeState::comparacionDe(const QString& clave)
{
    if (clave == QLatin1String("anterior"))
        return Comparacion::anterior;
    if (clave == QLatin1String("anio"))
        return Comparacion::anio;
    return Comparacion::ninguna;
}

QString HomeState::etiqueta(Comparacion comparacion)
{
    switch (comparacion) {
    case Comparacion::ninguna: break;
    case Comparacion::anterior: return QStringLiteral("Periodo anterior");
    case Comparacion::anio: return QStringLiteral("Mismo periodo del año anterior");
    }
    return QStringLiteral("Sin comparar");
}

void HomeState::inicia()
{
    comparacion_ = comparacionDe(fuente_.comparacion());
    cargaSucursales();
    cargaClientes();
}

void HomeState::reintentaInicio()
{
    const Paso paso = pasoFallido_;
    pasoFallido_ = Paso::ninguno;
    emit cambio();
    if (paso == Paso::sucursales)
        cargaSucursales();
    else if (paso == Paso::vendedores)
        cargaVendedores();
}

void HomeState::falloPaso(Paso paso, const BackendFailure& failure)
{
    if (cargandoInicio_) {
        pasoFallido_ = paso;
        emit cambio();
    }
    emit fallo(failure);
}

// --- loading chain ---

void HomeState::cargaSucursales()
{
    fuente_.getSucursales(
        this, [this](QList<sucursales> respuesta) { aplicaSucursales(std::move(respuesta)); },
        [this](const BackendFailure& failure) { falloPaso(Paso::sucursales, failure); });
}

void HomeState::aplicaSucursales(QList<sucursales> respuesta)
{
    listaSucursales_ = std::move(respuesta);
    textoSucursales_.clear();
    if (listaSucursales_.isEmpty()) {
        sinSucursales_ = true; // nothing to choose from: the page says so instead of loading forever
        emit listaSucursalesCambio();
        emit cambio();
        return;
    }

    QStringList restored;
    if (const auto saved = fuente_.sucursalesFiltro()) {
        // Each code to the first branch that has it: one pass, however long both lists are.
        QHash<QString, qsizetype> byCode;
        byCode.reserve(listaSucursales_.size());
        for (qsizetype i = listaSucursales_.size() - 1; i >= 0; --i) // the first of equal codes is kept
            byCode.insert(trimmed(listaSucursales_[i].sucursal), i);
        for (const QString& code : *saved) {
            const auto found = byCode.constFind(code.trimmed());
            if (found == byCode.cend())
                continue;
            sucursales& sucursal = listaSucursales_[*found];
            if (!sucursal.seleccionada) { // a code saved twice ticks once
                sucursal.seleccionada = true;
                restored << trimmed(sucursal.nombre_sucursal);
            }
        }
    }
    if (restored.isEmpty()) {
        // First run, or no saved code matches any branch: the first branch becomes the choice.
        listaSucursales_.first().seleccionada = true;
        textoSucursales_ = trimmed(listaSucursales_.first().nombre_sucursal);
        guardaSucursales();
    } else {
        textoSucursales_ = restored.join(QStringLiteral(", "));
    }
    emit listaSucursalesCambio();
    emit cambio();
    cargaVendedores();
}

void HomeState::cargaVendedores()
{
    fuente_.getVendedores(
        sucursalesString(), this,
        [this](QList<vendedores> respuesta) {
            respuesta.prepend(vendedores{QStringLiteral("%"), QStringLiteral("Todos"), true, true});
            listaVendedores_.replace(std::move(respuesta));
            emit listaVendedoresCambio();
            cargandoInicio_ = false;
            cargandoDatos_ = true;
            emit cambio();
            consultaDatos();
        },
        [this](const BackendFailure& failure) { falloPaso(Paso::vendedores, failure); });
}

void HomeState::cargaClientes()
{
    listaClientes_.replace({clientes{0, QStringLiteral("Todos"), true}});
    emit cambio();
}

void HomeState::guardaSucursales()
{
    QStringList codes;
    for (const sucursales& sucursal : listaSucursales_)
        if (sucursal.seleccionada)
            codes << trimmed(sucursal.sucursal);
    fuente_.guardaSucursalesFiltro(codes);
}

QString HomeState::sucursalesString() const
{
    QStringList codes;
    for (const sucursales& sucursal : listaSucursales_)
        if (sucursal.seleccionada)
            codes << trimmed(sucursal.sucursal);
    return codes.join(u'|');
}

void HomeState::consultaDatos()
{
    // Compared as they are sent: each date's own calendar fields.
    if (fechaInicio_.date() > fechaTermino_.date()) {
        falloResumen();
        emit aviso(kFechasInvertidas);
        return;
    }
    auto par = std::make_shared<Par>();
    par->comparacion = comparacion_;
    const comparison::Period periodo{fechaInicio_.date(), fechaTermino_.date()};
    fuente_.getTalvoro(
        sucursalesString(), filtroVendedores_, filtroClientes_, yyyyMMdd(periodo.desde), yyyyMMdd(periodo.hasta),
        this,
        [this, par](QList<datos> respuesta) {
            par->actual = std::move(respuesta);
            if (par->completo())
                aplicaPar(*par);
        },
        [this, par](const BackendFailure& failure) {
            par->fallido = true;
            falloResumen();
            emit fallo(failure);
        });
    if (par->comparacion == Comparacion::ninguna)
        return;
    par->periodoAnterior = par->comparacion == Comparacion::anterior ? comparison::previousPeriod(periodo)
                                                                     : comparison::yearEarlier(periodo);
    fuente_.getTalvoro(
        sucursalesString(), filtroVendedores_, filtroClientes_, yyyyMMdd(par->periodoAnterior.desde),
        yyyyMMdd(par->periodoAnterior.hasta), this,
        [this, par](QList<datos> respuesta) {
            par->anterior = std::move(respuesta);
            par->anteriorListo = true;
            if (par->completo()) // never after the summary failed: it left no answer
                aplicaPar(*par);
        },
        [this, par](const BackendFailure& failure) {
            par->anteriorListo = true;
            if (par->fallido)
                return; // the summary's own failure has been reported
            emit falloAnterior(failure);
            if (par->completo())
                aplicaPar(*par);
        });
}

// The last pair to complete wins, as the last answer does without a comparison.
void HomeState::aplicaPar(const Par& par)
{
    listaDatos_ = *par.actual;
    comparacionMostrada_ = par.anterior ? par.comparacion : Comparacion::ninguna;
    listaAnterior_ = par.anterior.value_or(QList<datos>());
    periodoAnterior_ = par.anterior ? std::optional(par.periodoAnterior) : std::nullopt;
    falloComparacion_ = par.comparacion != Comparacion::ninguna && !par.anterior;
    construyeFilas();
    cargandoDatos_ = false;
    actualizado_ = reloj_();
    cifrasViejas_ = false;
    emit filasCambiaron();
    emit cambio();
}

void HomeState::construyeFilas()
{
    if (!periodoAnterior_) {
        resumen_->muestra(listaDatos_);
        return;
    }
    resumen_->muestra(listaDatos_, Comparado{listaAnterior_, nombreAnterior(comparacionMostrada_)});
}

void HomeState::cambiaComparacion(Comparacion comparacion)
{
    if (comparacion == comparacion_)
        return;
    comparacion_ = comparacion;
    fuente_.guardaComparacion(clave(comparacion));
    if (cargandoInicio_) { // the chain's first query will compare
        emit cambio();
        return;
    }
    if (comparacion == Comparacion::ninguna) {
        // The figures shown stay; only the earlier ones go.
        listaAnterior_.clear();
        periodoAnterior_.reset();
        comparacionMostrada_ = Comparacion::ninguna;
        falloComparacion_ = false;
        if (!resumen_->sinRespuesta()) {
            construyeFilas();
            emit filasCambiaron();
        }
        emit cambio();
        return;
    }
    cargandoDatos_ = fechaInicio_.date() <= fechaTermino_.date();
    emit cambio();
    consultaDatos();
}

void HomeState::aplicaPeriodo(comparison::CommonPeriod entrada)
{
    const comparison::Period periodo = comparison::commonPeriod(entrada, comparison::localDay(reloj_()));
    // Local midnights, as the date picker gives them.
    fechaInicio_ = QDateTime(periodo.desde, QTime(0, 0), Qt::LocalTime);
    fechaTermino_ = QDateTime(periodo.hasta, QTime(0, 0), Qt::LocalTime);
    cargandoDatos_ = true;
    emit cambio();
    consultaDatos();
}

QString HomeState::notaComparacion() const
{
    if (falloComparacion_)
        return QStringLiteral("No se pudo cargar la comparación");
    if (!periodoAnterior_)
        return {};
    const auto dia = [](QDate date) { return formats::dateSkeleton(date, "yMMMd", "es_MX"); };
    const QString con = comparacionMostrada_ == Comparacion::anio ? QStringLiteral("el mismo periodo del año anterior")
                                                                  : QStringLiteral("el periodo anterior");
    return QStringLiteral("Comparado con %1: del %2 al %3")
        .arg(con, dia(periodoAnterior_->desde), dia(periodoAnterior_->hasta));
}

// The figures shown stay, marked old, and nothing spins: the user starts the next query.
void HomeState::falloResumen()
{
    cargandoDatos_ = false;
    cifrasViejas_ = true;
    if (resumen_->sinRespuesta()) { // no figures yet: the header alone
        resumen_->muestra({});
        emit filasCambiaron();
    }
    emit cambio();
}

QString HomeState::notaActualizacion() const
{
    const QString hora = actualizado_.toLocalTime().toString(QStringLiteral("HH:mm"));
    if (!cifrasViejas_)
        return actualizado_.isValid() ? QStringLiteral("Actualizado a las ") + hora : QString();
    return actualizado_.isValid() ? QStringLiteral("No se pudo actualizar; cifras de las ") + hora
                                  : QStringLiteral("No se pudo actualizar.");
}

void HomeState::seleccionaSucursales()
{
    QStringList names;
    for (const sucursales& sucursal : listaSucursales_)
        if (sucursal.seleccionada)
            names << trimmed(sucursal.nombre_sucursal);
    textoSucursales_ =
        names.size() == listaSucursales_.size() ? QStringLiteral("Todas") : names.join(QStringLiteral(", "));
    emit cambio();
}

void HomeState::cambiaSucursal(int index)
{
    if (index < 0 || index >= listaSucursales_.size())
        return;
    sucursales& sucursal = listaSucursales_[index];
    const auto ticked = std::count_if(listaSucursales_.cbegin(), listaSucursales_.cend(),
                                      [](const sucursales& s) { return s.seleccionada; });
    if (sucursal.seleccionada && ticked == 1) {
        emit cambio(); // the last ticked branch stays ticked: an empty branch filter is never sent
        return;
    }
    sucursal.seleccionada = !sucursal.seleccionada;
    emit sucursalCambio(index);
    seleccionaSucursales();
    cargaVendedores();
    guardaSucursales();
}

void HomeState::cambiaFecha(Campo campo, const QDate& elegida)
{
    QDateTime& actual = campo == Campo::inicio ? fechaInicio_ : fechaTermino_;
    const QDateTime nueva(elegida, QTime(0, 0), Qt::LocalTime);
    if (nueva == actual && nueva.timeSpec() == actual.timeSpec())
        return;
    actual = nueva;
    cargandoDatos_ = fechaInicio_.date() <= fechaTermino_.date(); // dates that disagree are not sent
    emit cambio();
    consultaDatos();
}

void HomeState::aplicaClientes(const QStringList& resultado)
{
    if (resultado.size() != 2)
        return;
    filtroClientes_ = resultado[0];
    textoClientes_ = resultado[1];
    if (filtroClientes_.trimmed() == QLatin1String("0"))
        filtroClientes_ = QStringLiteral("%");
    emit cambio();
    consultaDatos();
}

void HomeState::aplicaVendedores(const QStringList& resultado)
{
    if (resultado.size() != 2)
        return;
    filtroVendedores_ = resultado[0];
    textoVendedores_ = resultado[1];
    emit cambio();
    consultaDatos();
}

std::optional<QString> HomeState::concepto(int registro) const
{
    if (registro < 0 || registro >= listaDatos_.size())
        return std::nullopt;
    return trimmed(listaDatos_[registro].concepto);
}
