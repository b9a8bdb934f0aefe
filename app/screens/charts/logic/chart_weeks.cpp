#include "chart_weeks.h"

#include "base/formats.h"

#include <algorithm>
#include <stdexcept>

namespace chart_weeks {

QDateTime fechaUtc(int year, int month, int day)
{
    // Months first (0 is December of the year before), then days from the 1st.
    const int monthIndex = month - 1;
    const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const int normalisedMonth = monthIndex - yearShift * 12 + 1;
    const QDate first(year + yearShift, normalisedMonth, 1);
    return QDateTime(first.addDays(day - 1), QTime(0, 0), Qt::UTC);
}

QDateTime aDomingo(const QDateTime& fecha)
{
    const QDate d = fecha.date();
    if (d.dayOfWeek() == 7)
        return fecha;
    return fechaUtc(d.year(), d.month(), d.day() - d.dayOfWeek());
}

QDateTime aSabado(const QDateTime& fecha)
{
    const QDate d = fecha.date();
    if (d.dayOfWeek() == 7)
        return fechaUtc(d.year(), d.month(), d.day() + 6);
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
    const double maxTradicional = tradicional(*std::max_element(
        semanas.cbegin(), semanas.cend(), [&](const auto& a, const auto& b) { return tradicional(a) < tradicional(b); }));
    const double maxApp = app(*std::max_element(semanas.cbegin(), semanas.cend(),
                                                [&](const auto& a, const auto& b) { return app(a) < app(b); }));
    if (maxTradicional == 0 || maxApp == 0)
        return 0;
    return maxTradicional / maxApp;
}

double valorAplicacion(const datosGraficas& semana, bool verTradicional, double escala)
{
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

std::optional<TotalAnterior> totalAnterior(const datosGraficas& semana, const datosGraficas* anterior)
{
    if (!anterior)
        return std::nullopt;
    const auto total = [](const datosGraficas& s) { return s.valor_app.value_or(0) + s.valor_tradicional.value_or(0); };
    return TotalAnterior{total(*anterior), change_text::change(total(semana), total(*anterior))};
}

QString tooltipAnioAnterior(double valor, std::optional<double> anterior)
{
    if (!anterior)
        return QStringLiteral("Sin año anterior");
    return QStringLiteral("Año anterior %1 · %2")
        .arg(formats::decimal(*anterior, QStringLiteral("#,###,###.##")), change_text::change(valor, *anterior).text);
}

QString cifrasAnioAnterior(const datosGraficas& semana, const datosGraficas* anterior)
{
    if (!anterior)
        return QStringLiteral("Sin año anterior");
    const auto canal = [](double ahora, double antes) {
        return formats::decimal(antes, QStringLiteral("#,###,##0.00")) + QStringLiteral(", ")
               + change_text::change(ahora, antes).text;
    };
    return QStringLiteral("Año anterior: Tradicional %1; Aplicación %2")
        .arg(canal(semana.valor_tradicional.value_or(0), anterior->valor_tradicional.value_or(0)),
             canal(semana.valor_app.value_or(0), anterior->valor_app.value_or(0)));
}

QString etiquetaEje(double valor, const QString& texto, bool verTradicional, bool verAplicacion, double escala)
{
    if (!lineaEstirada(verTradicional, verAplicacion, escala))
        return texto;
    if (texto == QLatin1String("0") || valor <= 2)
        return texto;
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
