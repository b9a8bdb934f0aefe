#include "home_state.h"

#include "base/formats.h"
#include "base/isolated_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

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
    case Comparacion::ninguna:
        break;
    case Comparacion::anterior:
        return QStringLiteral("anterior");
    case Comparacion::anio:
        return QStringLiteral("anio");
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
    case Comparacion::ninguna:
        break;
    case Comparacion::anterior:
        return QStringLiteral("Periodo anterior");
    case Comparacion::anio:
        return QStringLiteral("Mismo periodo del año anterior");
    }
    return QStringLiteral("Sin comparar");
}

QString HomeState::etiquetaCorta(Comparacion comparacion)
{
    return comparacion == Comparacion::anio ? QStringLiteral("Año anterior") : etiqueta(comparacion);
}

void HomeState::inicia()
{
    comparacion_ = comparacionDe(fuente_.comparacion());
    cargaSucursales();
    cargaClientes();
}

void HomeState::reintentaInicio()
{
    const CargaInicial carga = cargaFallida_;
    cargaFallida_ = CargaInicial::ninguno;
    emit cambio();
    if (carga == CargaInicial::sucursales)
        cargaSucursales();
    else if (carga == CargaInicial::vendedores)
        cargaVendedores();
}

void HomeState::falloCarga(CargaInicial carga, const BackendFailure& failure)
{
    if (cargandoInicio_) {
        cargaFallida_ = carga;
        emit cambio();
    } else {
        falloResumen(); // after a branch tap: the figures shown are of the branches before it
    }
    emit fallo(failure);
}

// --- loading chain ---

void HomeState::cargaSucursales()
{
    fuente_.getSucursales(
        this, [this](QList<sucursales> respuesta) { aplicaSucursales(std::move(respuesta)); },
        [this](const BackendFailure& failure) { falloCarga(CargaInicial::sucursales, failure); });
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
                restored << isolated(trimmed(sucursal.nombre_sucursal));
            }
        }
    }
    if (restored.isEmpty()) {
        // First run, or no saved code matches any branch: the first branch becomes the choice.
        listaSucursales_.first().seleccionada = true;
        textoSucursales_ = isolated(trimmed(listaSucursales_.first().nombre_sucursal));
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
    const quint64 turno = consultasVendedores_.next();
    fuente_.getVendedores(
        sucursalesString(), this,
        [this, turno](QList<vendedores> respuesta) {
            if (!consultasVendedores_.accepts(turno))
                return;
            respuesta.prepend(vendedores{QStringLiteral("%"), QStringLiteral("Todos"), true, true});
            listaVendedores_.replace(std::move(respuesta));
            emit listaVendedoresCambio();
            cargandoInicio_ = false;
            cargandoDatos_ = true;
            emit cambio();
            consultaDatos();
        },
        [this, turno](const BackendFailure& failure) {
            if (consultasVendedores_.accepts(turno, failure))
                falloCarga(CargaInicial::vendedores, failure);
        });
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
    const bool esperabaComparacion = olvidaConsulta();
    // Compared as they are sent: each date's own calendar fields.
    if (fechaInicio_.date() > fechaTermino_.date()) {
        falloResumen();
        emit aviso(kFechasInvertidas);
        return;
    }
    if (esperabaComparacion)
        emit cambio();
    const quint64 turno = consultasResumen_.next();
    const comparison::Period periodo{fechaInicio_.date(), fechaTermino_.date()};
    consulta_.esperaResumen = true;
    consulta_.periodoLargo = comparacion_ == Comparacion::anio && !comparison::hasYearEarlier(periodo);
    fuente_.getTalvoro(
        sucursalesString(), filtroVendedores_, filtroClientes_, yyyyMMdd(periodo.desde), yyyyMMdd(periodo.hasta), this,
        [this, turno](QList<datos> respuesta) {
            if (consultasResumen_.accepts(turno))
                aplicaResumen(std::move(respuesta));
        },
        [this, turno](const BackendFailure& failure) {
            if (!consultasResumen_.accepts(turno, failure))
                return;
            consulta_.esperaResumen = false;
            olvidaAnterior(); // no new figures to compare: those shown stay as they were
            falloResumen();
            emit fallo(failure);
        });
    if (comparacion_ == Comparacion::ninguna || consulta_.periodoLargo)
        return;
    consulta_.comparacion = comparacion_;
    consulta_.periodoAnterior = comparacion_ == Comparacion::anterior ? comparison::previousPeriod(periodo)
                                                                      : comparison::yearEarlier(periodo);
    const quint64 turnoAnterior = consultasAnterior_.next();
    fuente_.getTalvoro(
        sucursalesString(), filtroVendedores_, filtroClientes_, yyyyMMdd(consulta_.periodoAnterior.desde),
        yyyyMMdd(consulta_.periodoAnterior.hasta), this,
        [this, turnoAnterior](QList<datos> respuesta) {
            if (consultasAnterior_.accepts(turnoAnterior))
                aplicaAnterior(std::move(respuesta));
        },
        [this, turnoAnterior](const BackendFailure& failure) {
            if (consultasAnterior_.accepts(turnoAnterior, failure))
                falloDelAnterior(failure);
        });
}

// The current period's figures show at once; "Cambio" follows with the earlier period's answer.
void HomeState::aplicaResumen(QList<datos> respuesta)
{
    consulta_.esperaResumen = false;
    listaDatos_ = std::move(respuesta);
    const bool conAnterior = consulta_.comparacion != Comparacion::ninguna && consulta_.anterior;
    comparacionMostrada_ = conAnterior ? consulta_.comparacion : Comparacion::ninguna;
    listaAnterior_ = conAnterior ? *std::exchange(consulta_.anterior, std::nullopt) : QList<datos>();
    periodoAnterior_ = conAnterior ? std::optional(consulta_.periodoAnterior) : std::nullopt;
    falloComparacion_ = consulta_.comparacion != Comparacion::ninguna && consulta_.anteriorFallido;
    cargandoComparacion_ = consulta_.comparacion != Comparacion::ninguna && !conAnterior && !falloComparacion_;
    periodoLargo_ = consulta_.periodoLargo;
    construyeFilas();
    cargandoDatos_ = false;
    actualizado_ = reloj_();
    cifrasViejas_ = false;
    emit filasCambiaron();
    emit cambio();
}

void HomeState::aplicaAnterior(QList<datos> respuesta)
{
    if (consulta_.esperaResumen) { // kept until its own figures arrive
        consulta_.anterior = std::move(respuesta);
        return;
    }
    listaAnterior_ = std::move(respuesta);
    periodoAnterior_ = consulta_.periodoAnterior;
    comparacionMostrada_ = consulta_.comparacion;
    cargandoComparacion_ = false;
    construyeFilas();
    emit filasCambiaron();
    emit cambio();
}

// The figures show without the earlier period, and the note under the table says why; no dialog.
void HomeState::falloDelAnterior(const BackendFailure& failure)
{
    emit falloAnterior(failure);
    if (consulta_.esperaResumen) {
        consulta_.anteriorFallido = true;
        return;
    }
    cargandoComparacion_ = false;
    falloComparacion_ = true;
    emit cambio();
}

// The summary still out, if any, was asked for other filters, dates or comparison: its
// answers, when they come, are dropped. Returns whether the figures shown waited for their
// comparison.
bool HomeState::olvidaConsulta()
{
    consultasResumen_.supersede();
    consulta_.esperaResumen = false;
    return olvidaAnterior();
}

// The earlier period asked for is no longer wanted: its answer, if one comes, is dropped,
// and the figures shown stop waiting for it. Returns whether they were.
bool HomeState::olvidaAnterior()
{
    consultasAnterior_.supersede();
    consulta_.comparacion = Comparacion::ninguna;
    consulta_.periodoLargo = false;
    consulta_.anterior.reset();
    consulta_.anteriorFallido = false;
    return std::exchange(cargandoComparacion_, false);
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
        // The figures shown, or those on their way, stay; only the earlier ones go.
        olvidaAnterior();
        listaAnterior_.clear();
        periodoAnterior_.reset();
        comparacionMostrada_ = Comparacion::ninguna;
        falloComparacion_ = false;
        periodoLargo_ = false;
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

QDate HomeState::hoy() const
{
    return comparison::localDay(reloj_());
}

bool HomeState::periodoVigente(comparison::CommonPeriod entrada) const
{
    return comparison::commonPeriod(entrada, hoy()) == comparison::Period{fechaInicio_.date(), fechaTermino_.date()};
}

void HomeState::aplicaPeriodo(comparison::CommonPeriod entrada)
{
    const comparison::Period periodo = comparison::commonPeriod(entrada, hoy());
    // Each day's first local instant, as the date picker gives them.
    fechaInicio_ = periodo.desde.startOfDay();
    fechaTermino_ = periodo.hasta.startOfDay();
    cargandoDatos_ = true;
    emit cambio();
    consultaDatos();
}

QString HomeState::notaVendedores() const
{
    if (cargandoInicio_ || filtroVendedores_.trimmed() == QLatin1String("%"))
        return {};
    QSet<QString> elegidos;
    for (const QString& codigo : filtroVendedores_.split(u'|', Qt::SkipEmptyParts))
        elegidos.insert(codigo.trimmed());
    const bool alguno = std::any_of(listaVendedores_.items.cbegin(), listaVendedores_.items.cend(),
                                    [&](const vendedores& v) { return elegidos.contains(trimmed(v.persona)); });
    return alguno ? QString() : kVendedoresFuera;
}

QString HomeState::notaComparacion() const
{
    if (periodoLargo_)
        return kPeriodoLargo;
    if (falloComparacion_)
        return QStringLiteral("No se pudo cargar la comparación");
    if (cargandoComparacion_)
        return QStringLiteral("Cargando la comparación…");
    if (!periodoAnterior_)
        return {};
    const QString con = comparacionMostrada_ == Comparacion::anio ? QStringLiteral("el mismo periodo del año anterior")
                                                                  : QStringLiteral("el periodo anterior");
    return QStringLiteral("Comparado con %1: %2").arg(con, comparison::fechas(*periodoAnterior_));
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
            names << isolated(trimmed(sucursal.nombre_sucursal));
    textoSucursales_
        = names.size() == listaSucursales_.size() ? QStringLiteral("Todas") : names.join(QStringLiteral(", "));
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
    olvidaConsulta(); // new figures come after the new salespeople
    emit sucursalCambio(index);
    sucursalesCambiaron();
}

void HomeState::todasLasSucursales()
{
    marcaSucursales([](qsizetype) { return true; });
}

void HomeState::soloSucursal(int index)
{
    if (index >= 0 && index < listaSucursales_.size())
        marcaSucursales([index](qsizetype i) { return i == index; });
}

void HomeState::marcaSucursales(const std::function<bool(qsizetype)>& marcada)
{
    bool movida = false;
    for (qsizetype i = 0; i < listaSucursales_.size(); ++i) {
        sucursales& sucursal = listaSucursales_[i];
        if (sucursal.seleccionada == marcada(i))
            continue;
        sucursal.seleccionada = !sucursal.seleccionada;
        movida = true;
        emit sucursalCambio(int(i));
    }
    if (movida)
        sucursalesCambiaron();
}

// The new choice in the face, the salespeople of its branches (and the summary after them), and saved.
void HomeState::sucursalesCambiaron()
{
    seleccionaSucursales();
    cargaVendedores();
    guardaSucursales();
}

void HomeState::cambiaFecha(Campo campo, const QDate& elegida)
{
    QDateTime& actual = campo == Campo::inicio ? fechaInicio_ : fechaTermino_;
    // Not midnight itself: where the clocks skip it, that time is invalid,
    // and two invalid times compare equal whatever their days.
    const QDateTime nueva = elegida.startOfDay();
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
