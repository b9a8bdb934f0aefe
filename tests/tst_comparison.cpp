// The rules of a comparison on their own: the earlier periods, the common
// periods of the "Periodo" menu and the change texts. No widget, no backend.
#include "screens/home/logic/comparison.h"
#include "support/time_zone.h"

#include <QTest>

using namespace comparison;

// Registering these enum types lets them sit in QTest data columns and come back out through
// QFETCH.
Q_DECLARE_METATYPE(comparison::CommonPeriod)
Q_DECLARE_METATYPE(comparison::Trend)

class TstComparison : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a period and the two earlier periods the code must derive from it. The
    // previous period usually has the same length and ends the day before: 8–15 Dec 2026 is eight
    // days, so 30 Nov–7 Dec. When the period starts on a month's first day and stays within that
    // month, the rows expect the same days of the month before instead, cut at that month's end. A
    // whole month gives the whole month before.
    void earlierPeriods_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QDate>("previousDesde");
        QTest::addColumn<QDate>("previousHasta");
        QTest::addColumn<QDate>("yearDesde");
        QTest::addColumn<QDate>("yearHasta");
        QTest::newRow("eight days") << QDate(2026, 12, 8) << QDate(2026, 12, 15) << QDate(2026, 11, 30)
                                    << QDate(2026, 12, 7) << QDate(2025, 12, 8) << QDate(2025, 12, 15);
        QTest::newRow("one day") << QDate(2026, 3, 4) << QDate(2026, 3, 4) << QDate(2026, 3, 3) << QDate(2026, 3, 3)
                                 << QDate(2025, 3, 4) << QDate(2025, 3, 4);
        QTest::newRow("a month's first day") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << QDate(2026, 2, 1)
                                             << QDate(2026, 2, 1) << QDate(2025, 3, 1) << QDate(2025, 3, 1);
        // Ten days from 2 Jan do not start on a first day, so they go back ten days across the
        // year's end, to 23 Dec–1 Jan.
        QTest::newRow("across a new year") << QDate(2024, 1, 2) << QDate(2024, 1, 11) << QDate(2023, 12, 23)
                                           << QDate(2024, 1, 1) << QDate(2023, 1, 2) << QDate(2023, 1, 11);
        QTest::newRow("a month's first days, across a new year")
            << QDate(2024, 1, 1) << QDate(2024, 1, 10) << QDate(2023, 12, 1) << QDate(2023, 12, 10) << QDate(2023, 1, 1)
            << QDate(2023, 1, 10);
        // February 2024 has 29 days and January 31, yet whole maps to whole. The year before keeps
        // all of its own February, 1–28 Feb 2023.
        QTest::newRow("a leap February, whole") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QDate(2024, 1, 1)
                                                << QDate(2024, 1, 31) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("November, whole") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QDate(2026, 10, 1)
                                         << QDate(2026, 10, 31) << QDate(2025, 11, 1) << QDate(2025, 11, 30);
        QTest::newRow("March after a leap February") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QDate(2024, 2, 1)
                                                     << QDate(2024, 2, 29) << QDate(2023, 3, 1) << QDate(2023, 3, 31);
        QTest::newRow("January, whole") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QDate(2025, 12, 1)
                                        << QDate(2025, 12, 31) << QDate(2025, 1, 1) << QDate(2025, 1, 31);
        QTest::newRow("this month to the 17th") << QDate(2026, 12, 1) << QDate(2026, 12, 17) << QDate(2026, 11, 1)
                                                << QDate(2026, 11, 17) << QDate(2025, 12, 1) << QDate(2025, 12, 17);
        // Thirty days of March against a 28-day February: the end is held at 28 Feb rather than
        // spilling into March.
        QTest::newRow("to 30 March, cut at February's end")
            << QDate(2026, 3, 1) << QDate(2026, 3, 30) << QDate(2026, 2, 1) << QDate(2026, 2, 28) << QDate(2025, 3, 1)
            << QDate(2025, 3, 30);
        // Starting on the 2nd, the month rule does not apply: the 30 days of 2–31 Oct go back to 2
        // Sep–1 Oct.
        QTest::newRow("to a month's end, not from its first day")
            << QDate(2026, 10, 2) << QDate(2026, 10, 31) << QDate(2026, 9, 2) << QDate(2026, 10, 1)
            << QDate(2025, 10, 2) << QDate(2025, 10, 31);
        // Although it starts on a first day, the period crosses into December, so it falls back to
        // equal length. 1 Nov–17 Dec is 47 days, and the 47 days ending 31 Oct start on 15 Sep.
        QTest::newRow("two months from a first day")
            << QDate(2026, 11, 1) << QDate(2026, 12, 17) << QDate(2026, 9, 15) << QDate(2026, 10, 31)
            << QDate(2025, 11, 1) << QDate(2025, 12, 17);
        // 2023 has no 29 February, so that day becomes 28 Feb a year earlier. The two days 29
        // Feb–1 Mar 2024 map to 28 Feb–1 Mar 2023, also two days.
        QTest::newRow("29 February to 1 March") << QDate(2024, 2, 29) << QDate(2024, 3, 1) << QDate(2024, 2, 27)
                                                << QDate(2024, 2, 28) << QDate(2023, 2, 28) << QDate(2023, 3, 1);
        // A 365-day span ending 28 Feb 2025: the previous 365 days end on the leap day 29 Feb
        // 2024. A year earlier keeps the calendar dates instead, 1 Mar 2023–28 Feb 2024.
        QTest::newRow("a year from 1 March into a leap February")
            << QDate(2024, 3, 1) << QDate(2025, 2, 28) << QDate(2023, 3, 2) << QDate(2024, 2, 29) << QDate(2023, 3, 1)
            << QDate(2024, 2, 28);
        // A single 29 Feb steps back one day for the previous period, and to 28 Feb for the year
        // before, since 2027 has no 29 Feb.
        QTest::newRow("from a leap year back to a leap year")
            << QDate(2028, 2, 29) << QDate(2028, 2, 29) << QDate(2028, 2, 28) << QDate(2028, 2, 28)
            << QDate(2027, 2, 28) << QDate(2027, 2, 28);
    }
    // Both derivations are checked against the same row, so each case pins the previous period and
    // the year-earlier one at once.
    void earlierPeriods()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QDate, previousDesde);
        QFETCH(QDate, previousHasta);
        QFETCH(QDate, yearDesde);
        QFETCH(QDate, yearHasta);
        const Period previous = previousPeriod({desde, hasta});
        QCOMPARE(previous.desde, previousDesde);
        QCOMPARE(previous.hasta, previousHasta);
        const Period year = yearEarlier({desde, hasta});
        QCOMPARE(year.desde, yearDesde);
        QCOMPARE(year.hasta, yearHasta);
    }

    // A comparison with the year before needs a period that does not overlap it.
    void yearEarlierLength_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<bool>("compared");
        QTest::newRow("365 days") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << true;
        QTest::newRow("a leap year, 366 days") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << true;
        // The limit is a year counted with both ends included. 1 Jan 2024–1 Jan 2025 is 367 days,
        // and a year earlier it would run 1 Jan 2023–1 Jan 2024, sharing 1 Jan 2024 with the
        // period itself.
        QTest::newRow("367 days") << QDate(2024, 1, 1) << QDate(2025, 1, 1) << false;
        QTest::newRow("almost four years") << QDate(2023, 1, 1) << QDate(2026, 12, 17) << false;
    }
    void yearEarlierLength()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(bool, compared);
        QCOMPARE(hasYearEarlier({desde, hasta}), compared);
    }

    // Rows are the cross product of the five days and the six menu entries, so a new day needs all
    // six periods. Weeks run Sunday to Saturday: Tuesday 15 Dec 2026 gives 13–15 Dec for this week
    // and 6–12 Dec for the last. The last 30 days include today, so 16 Nov–15 Dec is 15 + 15 days.
    void commonPeriods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<CommonPeriod>("entry");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        struct Day {
            const char* name;
            QDate today;
            // In menu order: esta semana, semana anterior, este mes, mes anterior, año a la fecha, últimos 30 días.
            QList<Period> periods;
        };
        // These are edge days. New year's day makes this month and the year to date a single day.
        // The leap 1 March reaches back to 1 Feb for its 30 days (29 + 1). On a Sunday this week
        // is that day alone. A month's last day closes its month.
        const QList<Day> days{
            {"Tuesday 15 Dec 2026",
             QDate(2026, 12, 15),
             {{QDate(2026, 12, 13), QDate(2026, 12, 15)},
              {QDate(2026, 12, 6), QDate(2026, 12, 12)},
              {QDate(2026, 12, 1), QDate(2026, 12, 15)},
              {QDate(2026, 11, 1), QDate(2026, 11, 30)},
              {QDate(2026, 1, 1), QDate(2026, 12, 15)},
              {QDate(2026, 11, 16), QDate(2026, 12, 15)}}},
            {"Thursday 1 Jan 2026",
             QDate(2026, 1, 1),
             {{QDate(2025, 12, 28), QDate(2026, 1, 1)},
              {QDate(2025, 12, 21), QDate(2025, 12, 27)},
              {QDate(2026, 1, 1), QDate(2026, 1, 1)},
              {QDate(2025, 12, 1), QDate(2025, 12, 31)},
              {QDate(2026, 1, 1), QDate(2026, 1, 1)},
              {QDate(2025, 12, 3), QDate(2026, 1, 1)}}},
            {"Friday 1 Mar 2024, leap",
             QDate(2024, 3, 1),
             {{QDate(2024, 2, 25), QDate(2024, 3, 1)},
              {QDate(2024, 2, 18), QDate(2024, 2, 24)},
              {QDate(2024, 3, 1), QDate(2024, 3, 1)},
              {QDate(2024, 2, 1), QDate(2024, 2, 29)},
              {QDate(2024, 1, 1), QDate(2024, 3, 1)},
              {QDate(2024, 2, 1), QDate(2024, 3, 1)}}},
            {"Sunday 13 Dec 2026",
             QDate(2026, 12, 13),
             {{QDate(2026, 12, 13), QDate(2026, 12, 13)},
              {QDate(2026, 12, 6), QDate(2026, 12, 12)},
              {QDate(2026, 12, 1), QDate(2026, 12, 13)},
              {QDate(2026, 11, 1), QDate(2026, 11, 30)},
              {QDate(2026, 1, 1), QDate(2026, 12, 13)},
              {QDate(2026, 11, 14), QDate(2026, 12, 13)}}},
            {"Saturday 31 Mar 2029",
             QDate(2029, 3, 31),
             {{QDate(2029, 3, 25), QDate(2029, 3, 31)},
              {QDate(2029, 3, 18), QDate(2029, 3, 24)},
              {QDate(2029, 3, 1), QDate(2029, 3, 31)},
              {QDate(2029, 2, 1), QDate(2029, 2, 28)},
              {QDate(2029, 1, 1), QDate(2029, 3, 31)},
              {QDate(2029, 3, 2), QDate(2029, 3, 31)}}},
        };
        const QList<CommonPeriod> entries = comparison::commonPeriods();
        // periods[i] is read by the entry's index below, so the menu must keep exactly the six
        // entries each Day lists, in the same order.
        QCOMPARE(entries.size(), 6);
        for (const Day& day : days)
            for (qsizetype i = 0; i < entries.size(); ++i)
                QTest::addRow("%s, %s", day.name, qPrintable(label(entries[i])))
                    << day.today << entries[i] << day.periods[i].desde << day.periods[i].hasta;
    }
    // Each row asks for one entry's period on its day. Today is passed in, so the results stay
    // fixed.
    void commonPeriods()
    {
        QFETCH(QDate, today);
        QFETCH(CommonPeriod, entry);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        const Period period = commonPeriod(entry, today);
        QCOMPARE(period.desde, desde);
        QCOMPARE(period.hasta, hasta);
    }

    // Labels are compared as one list, so this also fixes the menu's order, and the accented
    // labels must match character for character.
    void menuLabels()
    {
        QStringList labels;
        for (CommonPeriod entry : comparison::commonPeriods())
            labels.append(label(entry));
        QCOMPARE(labels,
                 QStringList({"Esta semana", "Semana anterior", "Este mes", "Mes anterior", "Año a la fecha",
                              "Últimos 30 días"}));
    }

    // newYearUtc plus six hours less a second is 23:59:59 on 31 Dec in Mexico City, and one second
    // more is its midnight. Read in UTC, the same instants already fall on 1 Jan. 28 Dec 2025 is
    // the Sunday that opens the week of both 31 Dec and 1 Jan.
    void todayNearMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("weekStart");
        const QDateTime newYearUtc(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        // Mexico City keeps UTC−6 all year.
        QTest::newRow("Mexico City, 23:59:59 on 31 Dec")
            << QByteArray("America/Mexico_City") << newYearUtc.addSecs(6 * 3600 - 1) << QDate(2025, 12, 31)
            << QDate(2025, 12, 28);
        QTest::newRow("Mexico City, midnight on 1 Jan")
            << QByteArray("America/Mexico_City") << newYearUtc.addSecs(6 * 3600) << QDate(2026, 1, 1)
            << QDate(2025, 12, 28);
        QTest::newRow("Mexico City, 1 Jan 00:00 UTC is still 31 Dec")
            << QByteArray("America/Mexico_City") << newYearUtc << QDate(2025, 12, 31) << QDate(2025, 12, 28);
        QTest::newRow("UTC, 23:59:59 on 31 Dec")
            << QByteArray("UTC") << newYearUtc.addSecs(-1) << QDate(2025, 12, 31) << QDate(2025, 12, 28);
        QTest::newRow("UTC, midnight on 1 Jan")
            << QByteArray("UTC") << newYearUtc << QDate(2026, 1, 1) << QDate(2025, 12, 28);
        // Saturday 2026-01-03 23:30 in Mexico City is Sunday 05:30 in UTC: a new week there, not here.
        const QDateTime sundayMorningUtc(QDate(2026, 1, 4), QTime(5, 30), Qt::UTC);
        QTest::newRow("Mexico City, Saturday night")
            << QByteArray("America/Mexico_City") << sundayMorningUtc << QDate(2026, 1, 3) << QDate(2025, 12, 28);
        // In UTC the same instant is Sunday 4 Jan, so its week starts that very day.
        QTest::newRow("UTC, Sunday morning")
            << QByteArray("UTC") << sundayMorningUtc << QDate(2026, 1, 4) << QDate(2026, 1, 4);
    }
    void todayNearMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDate, today);
        QFETCH(QDate, weekStart);
        // The zone is held only inside the lambda, so it ends as soon as localDay has read now,
        // before any comparison can return early.
        const QDate day = [&] {
            const ScopedTimeZone local(zone);
            return localDay(now);
        }();
        QCOMPARE(day, today);
        // Feeding the local day into this week's period carries the zone's effect into the menu:
        // Saturday night in Mexico City keeps 28 Dec as the week's start.
        QCOMPARE(commonPeriod(CommonPeriod::estaSemana, day), (Period{weekStart, today}));
    }

    // The percentage is the change over the earlier figure: 112.3 against 100 is 12.3 %. 123456
    // against 10 is 1,234,460 %, grouped by thousands. The text keeps one decimal, and a change
    // that rounds to 0.0, such as 100.04 against 100 (0.04 %), shows "=". An earlier zero gives
    // "nuevo" whatever the sign now, unless both figures are zero.
    void changes_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("before");
        QTest::addColumn<Trend>("trend");
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << 112.3 << 100.0 << Trend::up << QStringLiteral("▲ 12.3 %");
        QTest::newRow("down") << 96.0 << 100.0 << Trend::down << QStringLiteral("▼ 4.0 %");
        QTest::newRow("grouped") << 123456.0 << 10.0 << Trend::up << QStringLiteral("▲ 1,234,460.0 %");
        QTest::newRow("to one decimal") << 100.26 << 100.0 << Trend::up << QStringLiteral("▲ 0.3 %");
        QTest::newRow("all lost") << 0.0 << 250.0 << Trend::down << QStringLiteral("▼ 100.0 %");
        QTest::newRow("rounds to 0.0 upwards") << 100.04 << 100.0 << Trend::same << QStringLiteral("=");
        QTest::newRow("rounds to 0.0 downwards") << 99.96 << 100.0 << Trend::same << QStringLiteral("=");
        QTest::newRow("unchanged") << 100.0 << 100.0 << Trend::same << QStringLiteral("=");
        QTest::newRow("nothing before") << 5.0 << 0.0 << Trend::nuevo << QStringLiteral("nuevo");
        QTest::newRow("a loss, nothing before") << -5.0 << 0.0 << Trend::nuevo << QStringLiteral("nuevo");
        QTest::newRow("nothing either time") << 0.0 << 0.0 << Trend::same << QStringLiteral("=");
        // Figures may be negative: the sign of the change follows the figure's movement.
        QTest::newRow("a smaller loss") << -50.0 << -100.0 << Trend::up << QStringLiteral("▲ 50.0 %");
        // With a negative earlier figure the divisor is its size. -150 against -100 moves 50 over
        // 100, down 50 %. -20 against 80 moves 100 over 80, down 125 %. 0 against -40 gains 40
        // over 40, up 100 %.
        QTest::newRow("a larger loss") << -150.0 << -100.0 << Trend::down << QStringLiteral("▼ 50.0 %");
        QTest::newRow("loss to profit") << 100.0 << -100.0 << Trend::up << QStringLiteral("▲ 200.0 %");
        QTest::newRow("profit to loss") << -20.0 << 80.0 << Trend::down << QStringLiteral("▼ 125.0 %");
        QTest::newRow("loss to nothing") << 0.0 << -40.0 << Trend::up << QStringLiteral("▲ 100.0 %");
    }
    void changes()
    {
        QFETCH(double, now);
        QFETCH(double, before);
        QFETCH(Trend, trend);
        QFETCH(QString, text);
        // Trend and text are compared together as one Change, so a right arrow with wrong figures
        // fails, and so do right figures with a wrong arrow.
        QCOMPARE(change(now, before), (Change{trend, text}));
    }

    // Help texts read the arrows out, as a screen reader would not.
    void spokenChanges_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("up") << "▲ 12.3 %"
                            << "sube 12.3 %";
        QTest::newRow("down") << "▼ 69.2 %"
                              << "baja 69.2 %";
        // "=" is read out as "sin cambio", while "nuevo", point changes and an empty text come
        // back as they are.
        QTest::newRow("unchanged") << "="
                                   << "sin cambio";
        QTest::newRow("new") << "nuevo"
                             << "nuevo";
        QTest::newRow("points") << "-1.0 pp"
                                << "-1.0 pp";
        QTest::newRow("none") << ""
                              << "";
    }
    void spokenChanges()
    {
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        // spoken takes the finished display text, so the rows cover each form that change and
        // pointsChange produce.
        QCOMPARE(change_text::spoken(shown), spoken);
    }

    // Shares change by plain difference in percentage points: 20 against 10 is +10.0 pp, where
    // change would say 100 %. Gains carry a plus sign and zero carries none, even when the zero
    // comes from rounding a tiny loss: 50 against 50.04 is -0.04, shown as "0.0 pp".
    void pointChanges_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("text");
        QTest::newRow("gained") << 45.3 << 43.0 << QStringLiteral("+2.3 pp");
        QTest::newRow("lost") << 41.5 << 42.5 << QStringLiteral("-1.0 pp");
        QTest::newRow("the same") << 50.0 << 50.0 << QStringLiteral("0.0 pp");
        QTest::newRow("rounds to nothing, down") << 50.0 << 50.04 << QStringLiteral("0.0 pp");
        QTest::newRow("from nothing") << 12.5 << 0.0 << QStringLiteral("+12.5 pp");
        QTest::newRow("negative shares") << -10.0 << 5.0 << QStringLiteral("-15.0 pp");
        QTest::newRow("not a percentage of a percentage") << 20.0 << 10.0 << QStringLiteral("+10.0 pp");
    }
    void pointChanges()
    {
        QFETCH(double, now);
        QFETCH(double, before);
        QFETCH(QString, text);
        QCOMPARE(pointsChange(now, before), text);
    }
};

// Runs the tests under a QCoreApplication with no GUI, since the comparison rules need no widgets.
QTEST_GUILESS_MAIN(TstComparison)
#include "tst_comparison.moc"
