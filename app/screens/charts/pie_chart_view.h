#pragma once

#include <QChartView>

class QPieSeries;

// The pie of the chosen week: no title, legend or tooltip, each slice's label
// outside it on a connector line. The pie shrinks until every label reads in
// full inside the view.
class PieChartView : public QChartView {
    Q_OBJECT
    // What stands in place of the pie while it has no slice; empty once it has.
    Q_PROPERTY(QString emptyText READ emptyText)
public:
    struct Slice {
        QString canal;
        double valor = 0;
        QColor color;
        QString label;     // beside the slice
        QString valueText; // for a screen reader
    };

    explicit PieChartView(QWidget* parent = nullptr);

    QPieSeries* series() const { return series_; }
    // The slices, and above them the title; no slice shows the hint instead.
    void setSlices(const QList<Slice>& slices, const QString& title);
    const QList<Slice>& slices() const { return slices_; }
    void setHint(const QString& hint);
    QString emptyText() const { return slices_.isEmpty() ? hint_ : QString(); }
    // Sizes the pie and the connectors for the slices' current labels.
    void fit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QPieSeries* series_;
    QList<Slice> slices_;
    QString hint_;
};
