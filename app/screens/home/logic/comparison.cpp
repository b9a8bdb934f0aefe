#include "comparison.h"

#include "base/formats.h"

#include <cmath>

namespace comparison {

namespace {

const QString kPattern = QStringLiteral("#,###,##0.0");

} // namespace

Period previousPeriod(const Period& period)
{
    const qint64 length = period.desde.daysTo(period.hasta) + 1;
    return {period.desde.addDays(-length), period.desde.addDays(-1)};
}

Period yearEarlier(const Period& period)
{
    // QDate::addYears turns 29 February into 28 February in a common year.
    return {period.desde.addYears(-1), period.hasta.addYears(-1)};
}

QList<CommonPeriod> commonPeriods()
{
    return {CommonPeriod::estaSemana, CommonPeriod::semanaAnterior, CommonPeriod::esteMes,
            CommonPeriod::mesAnterior, CommonPeriod::anioALaFecha, CommonPeriod::ultimos30Dias};
}

QString label(CommonPeriod entry)
{
    switch (entry) {
    case CommonPeriod::estaSemana: return QStringLiteral("Esta semana");
    case CommonPeriod::semanaAnterior: return QStringLiteral("Semana anterior");
    case CommonPeriod::esteMes: return QStringLiteral("Este mes");
    case CommonPeriod::mesAnterior: return QStringLiteral("Mes anterior");
    case CommonPeriod::anioALaFecha: return QStringLiteral("Año a la fecha");
    case CommonPeriod::ultimos30Dias: return QStringLiteral("Últimos 30 días");
    }
    return {};
}

Period commonPeriod(CommonPeriod entry, QDate today)
{
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7)); // dayOfWeek: Monday 1 .. Sunday 7
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (entry) {
    case CommonPeriod::estaSemana: return {sunday, today};
    case CommonPeriod::semanaAnterior: return {sunday.addDays(-7), sunday.addDays(-1)};
    case CommonPeriod::esteMes: return {firstOfMonth, today};
    case CommonPeriod::mesAnterior: return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case CommonPeriod::anioALaFecha: return {QDate(today.year(), 1, 1), today};
    case CommonPeriod::ultimos30Dias: return {today.addDays(-29), today};
    }
    return {};
}

QDate localDay(const QDateTime& now)
{
    return now.toLocalTime().date();
}

Change change(double now, double before)
{
    if (before == 0)
        return now == 0 ? Change{Trend::same, QStringLiteral("=")} : Change{Trend::nuevo, QStringLiteral("nuevo")};
    const double percent = (now - before) / std::abs(before) * 100;
    // The text decides: a change that shows as 0.0 is no change.
    const QString magnitude = formats::decimal(std::abs(percent), kPattern);
    if (magnitude == QLatin1String("0.0"))
        return {Trend::same, QStringLiteral("=")};
    return percent > 0 ? Change{Trend::up, QStringLiteral("▲ ") + magnitude + QStringLiteral(" %")}
                       : Change{Trend::down, QStringLiteral("▼ ") + magnitude + QStringLiteral(" %")};
}

QString pointsChange(double now, double before)
{
    const QString points = formats::decimal(now - before, kPattern);
    const bool positive = !points.startsWith(u'-') && points != QLatin1String("0.0");
    return (positive ? QStringLiteral("+") : QString()) + points + QStringLiteral(" pp");
}

} // namespace comparison
