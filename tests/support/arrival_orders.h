// The orders in which the answers to an older request and a newer one of the
// same kind can arrive, as the rows of a "steps" column of a data-driven test:
// "3a" is request 3 answered, "2f" request 2 failed (ScriptedSource's llega).
#pragma once

#include <QStringList>
#include <QTest>

inline void arrivalOrders(int older, int newer)
{
    const auto step = [](int request, char outcome) { return QString::number(request) + QLatin1Char(outcome); };
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("older first") << QStringList{step(older, 'a'), step(newer, 'a')};
    QTest::newRow("newer first") << QStringList{step(newer, 'a'), step(older, 'a')};
    QTest::newRow("the older failing") << QStringList{step(older, 'f'), step(newer, 'a')};
    QTest::newRow("the older failing last") << QStringList{step(newer, 'a'), step(older, 'f')};
}
