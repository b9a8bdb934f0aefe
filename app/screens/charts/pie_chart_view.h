#pragma once

#include "chart/pie_chart.h"

#include <QWidget>

// The pie of the chosen week on the screen: no legend or tooltip, each
// slice's label outside it on a connector line, shrinking until every label
// reads in full; the hint in its place while no week is chosen.
class PieChartView : public QWidget {
    Q_OBJECT
    // What stands in place of the pie while it has no slice; empty once it has.
    Q_PROPERTY(QString emptyText READ emptyText)
public:
    explicit PieChartView(QWidget* parent = nullptr);

    // A change of what shows is announced to screen readers.
    void setPie(chart::Pie pie);
    const chart::Pie& pie() const { return pie_; }
    QString title() const { return pie_.title; }
    QString emptyText() const { return pie_.slices.isEmpty() ? pie_.hint : QString(); }
    // Where the title, the pie and the labels go at the present size.
    chart::PieLayout pieLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    chart::PieFonts fonts() const;

    chart::Pie pie_;
};
