// The dates and texts of a comparison with an earlier period, and the common
// periods one step away. Calendar dates in the local calendar; no widget.
#pragma once

#include "base/change_text.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace comparison {

// Desde..Hasta, both days included.
struct Period {
    QDate desde;
    QDate hasta;
    friend bool operator==(const Period&, const Period&) = default;
};

// The period just before: a whole calendar month gives the whole previous
// month; days from a month's first day give the same days of the previous
// month, cut at its end; any other period the same number of days, ending the
// day before Desde.
Period previousPeriod(const Period& period);
// Both dates back one calendar year; 29 February becomes 28 February.
Period yearEarlier(const Period& period);
// A period longer than a leap year would overlap its year-earlier self.
bool hasYearEarlier(const Period& period);

// Weeks start on Sunday, as on the charts screen.
enum class CommonPeriod { estaSemana, semanaAnterior, esteMes, mesAnterior, anioALaFecha, ultimos30Dias };

// Every entry in menu order.
QList<CommonPeriod> commonPeriods();
QString label(CommonPeriod entry); // "Esta semana", ...
Period commonPeriod(CommonPeriod entry, QDate today);

// "del 1 dic 2026 al 17 dic 2026".
QString fechas(const Period& period);

// The local calendar day of an instant.
QDate localDay(const QDateTime& now);

// The change texts live below the screens, where the charts read them too.
using change_text::Change;
using change_text::change;
using change_text::percent;
using change_text::pointsChange;
using change_text::Trend;

} // namespace comparison
