#pragma once

#include <QChartView>

class QPieSeries;

// The pie of the chosen week: no title, legend or tooltip, each slice's label
// outside it on a connector line. The pie shrinks until every label reads in
// full inside the view.
class PieChartView : public QChartView {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    QPieSeries* series() const { return series_; }
    // Sizes the pie and the connectors for the slices' current labels.
    void fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPieSeries* series_;
};
