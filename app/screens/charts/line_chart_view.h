#pragma once

#include <QChartView>

#include <functional>
#include <optional>

class QLineSeries;
class QValueAxis;

// The weekly line chart: one category per week along the bottom, labels drawn
// here so that each can be bold and tapped, a value axis whose labels the
// screen words, a trackball that a tap in the plot places on a week, and
// beside each line, when asked, a dashed one of last year.
class LineChartView : public QChartView {
    Q_OBJECT
    // A small line above the value labels that names their scales; empty for none.
    Q_PROPERTY(QString valueCaption READ valueCaption WRITE setValueCaption)
public:
    struct Tooltip {
        QColor color;
        QString text;
        QString detail; // a second, lighter line under the text; empty for none
    };
    // A drawn axis label: its text, where it lies and the value it stands for.
    struct Label {
        QString text;
        QRectF box;
        double value;
    };
    using ValueLabeler = std::function<QString(double value)>;
    using TooltipBuilder = std::function<Tooltip(int series, int index)>;

    LineChartView(QColor tradicional, QColor aplicacion, QWidget* parent = nullptr);

    void setCategories(const QStringList& categories);
    void setValues(int series, const QList<double>& values);
    void setSeriesVisible(int series, bool visible);
    // Last year's line beside a series: dashed, in the lighter tone of its
    // colour, with a gap wherever a week has no value. An empty list hides it.
    void setShadowValues(int series, const QList<std::optional<double>>& values);
    // Halfway from a line's colour to white: the tone of its last-year line.
    static QColor lighterTone(QColor color);
    // The first and last category in view; -1 stands for "no week found" and
    // falls back to the first or the last category.
    void setVisibleRange(double minimum, double maximum);
    void setBoldCategory(const QString& text);
    void setValueLabeler(ValueLabeler labeler);
    void setTooltipBuilder(TooltipBuilder builder);
    QString valueCaption() const { return caption_; }
    void setValueCaption(const QString& caption);
    // The chosen week in words, for a screen reader; a change is announced.
    QString chosenWeekText() const { return chosenWeek_; }
    void setChosenWeekText(const QString& text);
    // The trackball on a category, as a tap there puts it; -1 removes it.
    void setTrackball(int index);
    // Leaves the focus frame out of the drawing, for a saved picture.
    void setFocusFrameHidden(bool hidden) { focusFrameHidden_ = hidden; }

    int trackballIndex() const { return trackball_; }
    const QList<Label>& categoryLabels() const { return categoryLabels_; }
    const QList<Label>& valueLabels() const { return valueLabels_; }
    // Where the trackball's tooltips were last drawn.
    const QList<QRectF>& tooltipBoxes() const { return tooltipBoxes_; }
    QLineSeries* series(int index) const { return series_[index]; }
    // Last year's line of a series as laid out: one part per run of weeks with a
    // value, among the weeks in view and one beyond each edge.
    const QList<QLineSeries*>& shadowParts(int index) const { return shadows_[index]; }

signals:
    // A tap on an axis label: a category's index, or a value label's number.
    void axisLabelTapped(double value);
    // Left (-1) or Right (+1) while the chart has the focus.
    void weekStepRequested(int step);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateValueAxis();
    void layOutShadow(int series);
    void updateMargins();
    void applyLayout();

    QLineSeries* series_[2];
    QColor colors_[2];
    QList<QLineSeries*> shadows_[2];
    QList<std::optional<double>> shadowValues_[2]; // every week's, of which the weeks in view are laid out
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    QStringList categories_;
    QString bold_;
    QString caption_;
    QString chosenWeek_;
    ValueLabeler labeler_;
    TooltipBuilder tooltips_;
    QList<double> ticks_;
    QStringList tickTexts_;
    int trackball_ = -1;
    bool focusFrameHidden_ = false;
    QList<Label> categoryLabels_;
    QList<Label> valueLabels_;
    QList<QRectF> tooltipBoxes_;
};
