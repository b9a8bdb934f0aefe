/*
 * Date arithmetic and the Spanish texts of the charts screen. fechaUtc is the base of the week
 * helpers: aDomingo and aSabado pass it day numbers that may fall outside the month and rely on it
 * to carry into the neighbouring month or year. lineaEstirada holds the stretch rule that the
 * legend and the axis labels reuse, and valorAplicacion applies the same threshold. The last-year
 * helpers turn a channel choice into titles, figures and change texts, a week still running
 * getting "en curso" in place of a change.
 */
#include "chart_weeks.h"

#include "base/formats.h"

#include <algorithm>
#include <stdexcept>

namespace chart_weeks {

QDateTime fechaUtc(int year, int month, int day)
{
    // Months first (0 is December of the year before), then days from the 1st.
    const int monthIndex = month - 1;
    // Floor division of the zero-based month by 12: month 14 gives index 13, shift 1, month 2 of
    // the next year; month 0 gives index -1, shift -((11 + 1) / 12) = -1, month 12 of the year
    // before.
    const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const int normalisedMonth = monthIndex - yearShift * 12 + 1;
    const QDate first(year + yearShift, normalisedMonth, 1);
    // Days are added from the 1st, so day 0 lands on the previous month's last day and day 32 of a
    // 31-day month on the next month's 1st.
    return QDateTime(first.addDays(day - 1), QTime(0, 0), Qt::UTC);
}

QDateTime aDomingo(const QDateTime& fecha)
{
    const QDate d = fecha.date();
    if (d.dayOfWeek() == 7)
        return fecha;
    // Qt numbers Monday 1 to Sunday 7, so subtracting dayOfWeek steps back to Sunday: a Wednesday
    // the 10th gives day 7; a Tuesday the 2nd gives day 0, which fechaUtc carries into the
    // previous month.
    return fechaUtc(d.year(), d.month(), d.day() - d.dayOfWeek());
}

QDateTime aSabado(const QDateTime& fecha)
{
    const QDate d = fecha.date();
    if (d.dayOfWeek() == 7)
        return fechaUtc(d.year(), d.month(), d.day() + 6);
    // Adding 6 minus dayOfWeek reaches Saturday (6): a Wednesday moves 3 days, a Saturday stays
    // where it is.
    return fechaUtc(d.year(), d.month(), d.day() + 6 - d.dayOfWeek());
}

QString fechaFormat(const QDateTime& fecha)
{
    QString texto = formats::datePattern(fecha.date(), "d MMM yy", "es");
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    const qsizetype dot = texto.indexOf(u'.');
    if (dot >= 0)
        texto.remove(dot, 1);
    return texto;
}

double escala(const QList<std::shared_ptr<datosGraficas>>& semanas)
{
    if (semanas.isEmpty())
        throw std::invalid_argument("no hay semanas");
    const auto tradicional = [](const auto& s) { return s->valor_tradicional.value_or(0); };
    const auto app = [](const auto& s) { return s->valor_app.value_or(0); };
    // The two maxima are taken independently and may come from different weeks, missing values
    // counting as 0: a largest "Tradicional" of 1,000 and a largest "Aplicación" of 80 give 12.5.
    const double maxTradicional
        = tradicional(*std::max_element(semanas.cbegin(), semanas.cend(),
                                        [&](const auto& a, const auto& b) { return tradicional(a) < tradicional(b); }));
    const double maxApp = app(*std::max_element(semanas.cbegin(), semanas.cend(),
                                                [&](const auto& a, const auto& b) { return app(a) < app(b); }));
    // A factor of 0 never passes the 1.1 threshold, so a channel without figures turns stretching
    // off.
    if (maxTradicional == 0 || maxApp == 0)
        return 0;
    return maxTradicional / maxApp;
}

double valorAplicacion(const datosGraficas& semana, bool verTradicional, double escala)
{
    // The threshold matches lineaEstirada's but looks only at verTradicional; ChartsState fills
    // valor_app_Escalado as valor_app times its factor.
    if (verTradicional && escala > 1.1)
        return semana.valor_app_Escalado.value_or(0);
    return semana.valor_app.value_or(0);
}

bool lineaEstirada(bool verTradicional, bool verAplicacion, double escala)
{
    return verTradicional && verAplicacion && escala > 1.1;
}

QString leyendaAplicacion(bool verTradicional, bool verAplicacion, double escala)
{
    const QString nombre = QStringLiteral("Aplicación");
    if (!lineaEstirada(verTradicional, verAplicacion, escala))
        return nombre;
    return QStringLiteral("%1 (escala ×%2)").arg(nombre, formats::decimal(escala, QStringLiteral("#,##0.#")));
}

QString fechasSemana(const datosGraficas& semana)
{
    QString texto = QStringLiteral("Del ") + (semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString());
    if (semana.fecha_termino)
        texto += QStringLiteral(" al ") + fechaFormat(*semana.fecha_termino);
    return texto;
}

QString cifrasSemana(const datosGraficas& semana)
{
    const QString cifras = QStringLiteral("#,###,##0.00");
    return QStringLiteral("Semana del %1: Tradicional %2; Aplicación %3")
        .arg(semana.fecha_inicio ? fechaFormat(*semana.fecha_inicio) : QString(),
             formats::decimal(semana.valor_tradicional.value_or(0), cifras),
             formats::decimal(semana.valor_app.value_or(0), cifras));
}

const QList<CanalAnterior>& canalesAnteriores(bool sumaCanales)
{
    // Function-local statics, so the returned reference stays valid for the program's life; the
    // separate list puts "Aplicación" before "Tradicional".
    static const QList<CanalAnterior> juntos{CanalAnterior::Ambos};
    static const QList<CanalAnterior> aparte{CanalAnterior::Aplicacion, CanalAnterior::Tradicional};
    return sumaCanales ? juntos : aparte;
}

namespace {

QString nombreCanal(CanalAnterior canal)
{
    return canal == CanalAnterior::Aplicacion ? QStringLiteral("Aplicación") : QStringLiteral("Tradicional");
}

const QString kEnCurso = QStringLiteral("en curso");

} // namespace

double valorCanal(const datosGraficas& semana, CanalAnterior canal)
{
    const double app = semana.valor_app.value_or(0), tradicional = semana.valor_tradicional.value_or(0);
    switch (canal) {
    case CanalAnterior::Aplicacion:
        return app;
    case CanalAnterior::Tradicional:
        return tradicional;
    // Ambos leaves the switch and reaches the sum below.
    case CanalAnterior::Ambos:
        break;
    }
    return app + tradicional;
}

QString tituloAnterior(CanalAnterior canal)
{
    if (canal == CanalAnterior::Ambos)
        return QStringLiteral("Año anterior");
    return nombreCanal(canal) + QStringLiteral(" año anterior");
}

QString tituloCambio(CanalAnterior canal)
{
    if (canal == CanalAnterior::Ambos)
        return QStringLiteral("Cambio");
    return QStringLiteral("Cambio ") + nombreCanal(canal);
}

QString tituloAnteriorCorto(CanalAnterior canal)
{
    switch (canal) {
    case CanalAnterior::Aplicacion:
        return QStringLiteral("Año ant.\nApl.");
    case CanalAnterior::Tradicional:
        return QStringLiteral("Año ant.\nTrad.");
    case CanalAnterior::Ambos:
        break;
    }
    return tituloAnterior(canal);
}

QString tituloCambioCorto(CanalAnterior canal)
{
    switch (canal) {
    case CanalAnterior::Aplicacion:
        return QStringLiteral("Cambio\nApl.");
    case CanalAnterior::Tradicional:
        return QStringLiteral("Cambio\nTrad.");
    case CanalAnterior::Ambos:
        break;
    }
    return tituloCambio(canal);
}

QString CifraAnterior::textoCambio() const
{
    // A missing change means the week was still running when cifraAnterior built the pair, hence
    // "en curso".
    return cambio ? cambio->text : kEnCurso;
}

std::optional<CifraAnterior> cifraAnterior(const datosGraficas& semana, const datosGraficas* anterior,
                                           CanalAnterior canal, bool enCurso)
{
    if (!anterior)
        return std::nullopt;
    const double antes = valorCanal(*anterior, canal);
    if (enCurso)
        return CifraAnterior{antes, std::nullopt};
    return CifraAnterior{antes, change_text::change(valorCanal(semana, canal), antes)};
}

bool semanaEnCurso(const datosGraficas& semana, QDate hoy)
{
    // Both dates are required and both ends count, so a week holds hoy on its Sunday and on its
    // Saturday alike; each date is read in its own time zone.
    return semana.fecha_inicio && semana.fecha_termino && semana.fecha_inicio->date() <= hoy
        && hoy <= semana.fecha_termino->date();
}

QString avisoEnCurso(QDate hoy)
{
    QString dia = formats::datePattern(hoy, "EEE d", "es");
    // Every dot is removed here, where fechaFormat drops only the first.
    dia.remove(u'.');
    return QStringLiteral("Semana en curso, hasta el ") + dia;
}

QString tooltipAnioAnterior(double valor, std::optional<double> anterior, bool enCurso)
{
    if (!anterior)
        return QStringLiteral("Sin año anterior");
    return QStringLiteral("Año anterior %1 · %2")
        .arg(formats::decimal(*anterior, QStringLiteral("#,###,###.##")),
             enCurso ? kEnCurso : change_text::change(valor, *anterior).text);
}

QString cifrasAnioAnterior(const datosGraficas& semana, const datosGraficas* anterior, bool enCurso)
{
    if (!anterior)
        return QStringLiteral("Sin año anterior");
    const auto canal = [&](CanalAnterior c) {
        // anterior is non-null past the check above, so cifraAnterior always returns a value here.
        const CifraAnterior cifra = *cifraAnterior(semana, anterior, c, enCurso);
        return formats::decimal(cifra.valor, QStringLiteral("#,###,##0.00")) + QStringLiteral(", ")
            + cifra.textoCambio();
    };
    return QStringLiteral("Año anterior: Tradicional %1; Aplicación %2")
        .arg(canal(CanalAnterior::Tradicional), canal(CanalAnterior::Aplicacion));
}

QString etiquetaEje(double valor, const QString& texto, bool verTradicional, bool verAplicacion, double escala)
{
    if (!lineaEstirada(verTradicional, verAplicacion, escala))
        return texto;
    if (texto == QLatin1String("0") || valor <= 2)
        return texto;
    // For valor 500,000 and escala 2.2 the second scale is 227,272.7, which is at least 1,000, so
    // it becomes 227.3 with " mil": "500 mil  |  227.3 mil".
    double a = valor / escala;
    QString unidad;
    if (a >= 1000000) {
        a /= 1000000;
        unidad = QStringLiteral(" millones");
    } else if (a >= 1000) {
        a /= 1000;
        unidad = QStringLiteral(" mil");
    }
    return texto + QStringLiteral("  |  ") + formats::decimal(a, QStringLiteral("###,###.#")) + unidad;
}

} // namespace chart_weeks
