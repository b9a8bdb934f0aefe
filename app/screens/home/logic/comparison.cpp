/*
 * Date arithmetic on QDate for comparing figures: it steps a period back to the one before it or
 * to the same dates a year earlier, builds the common periods relative to a given day, and formats
 * a period as Mexican Spanish text. It uses no widget and no clock of its own, so callers pass
 * today in.
 */
#include "comparison.h"

#include "base/formats.h"

namespace comparison {

Period previousPeriod(const Period& period)
{
    const bool withinOneMonth
        = period.desde.year() == period.hasta.year() && period.desde.month() == period.hasta.month();
    if (period.desde.day() == 1 && withinOneMonth) {
        const QDate firstBefore = period.desde.addMonths(-1);
        // A period ending on its month's last day gives the whole previous month: 1–30 April
        // becomes 1–31 March.
        if (period.hasta.day() == period.hasta.daysInMonth())
            return {firstBefore, period.desde.addDays(-1)};
        return {firstBefore, period.hasta.addMonths(-1)}; // addMonths keeps to the shorter month's last day
    }
    // Any other period keeps its inclusive length: 10–16 March is 7 days and becomes 3–9 March.
    const qint64 length = period.desde.daysTo(period.hasta) + 1;
    return {period.desde.addDays(-length), period.desde.addDays(-1)};
}

Period yearEarlier(const Period& period)
{
    // QDate::addYears turns 29 February into 28 February in a common year.
    return {period.desde.addYears(-1), period.hasta.addYears(-1)};
}

bool hasYearEarlier(const Period& period)
{
    // The length counts both ends: 1 January to 31 December 2024 is 366 days and still has a
    // year-earlier period.
    return period.desde.daysTo(period.hasta) + 1 <= 366;
}

QList<CommonPeriod> commonPeriods()
{
    return {CommonPeriod::estaSemana,  CommonPeriod::semanaAnterior, CommonPeriod::esteMes,
            CommonPeriod::mesAnterior, CommonPeriod::anioALaFecha,   CommonPeriod::ultimos30Dias};
}

QString label(CommonPeriod entry)
{
    switch (entry) {
    case CommonPeriod::estaSemana:
        return QStringLiteral("Esta semana");
    case CommonPeriod::semanaAnterior:
        return QStringLiteral("Semana anterior");
    case CommonPeriod::esteMes:
        return QStringLiteral("Este mes");
    case CommonPeriod::mesAnterior:
        return QStringLiteral("Mes anterior");
    case CommonPeriod::anioALaFecha:
        return QStringLiteral("Año a la fecha");
    case CommonPeriod::ultimos30Dias:
        return QStringLiteral("Últimos 30 días");
    }
    return {};
}

Period commonPeriod(CommonPeriod entry, QDate today)
{
    // Steps back to the latest Sunday, today included: a Wednesday (3) goes back 3 days, while a
    // Sunday (7 % 7 = 0) stays put.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7)); // dayOfWeek: Monday 1 .. Sunday 7
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (entry) {
    case CommonPeriod::estaSemana:
        return {sunday, today};
    case CommonPeriod::semanaAnterior:
        return {sunday.addDays(-7), sunday.addDays(-1)};
    case CommonPeriod::esteMes:
        return {firstOfMonth, today};
    case CommonPeriod::mesAnterior:
        return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case CommonPeriod::anioALaFecha:
        return {QDate(today.year(), 1, 1), today};
    case CommonPeriod::ultimos30Dias:
        // Going back 29 days and counting today gives 30 days in all.
        return {today.addDays(-29), today};
    }
    return {};
}

QString fechas(const Period& period)
{
    const auto dia = [](QDate date) { return formats::dateSkeleton(date, "yMMMd", "es_MX"); };
    return QStringLiteral("del %1 al %2").arg(dia(period.desde), dia(period.hasta));
}

QDate localDay(const QDateTime& now)
{
    // Converting first means that an instant stored in UTC late at night gives the local calendar
    // day, not the UTC one.
    return now.toLocalTime().date();
}

} // namespace comparison
