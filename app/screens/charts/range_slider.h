#pragma once

#include <QColor>
#include <QDateTime>
#include <QWidget>

// A two-thumb slider over the instants between two dates. While a thumb moves
// it reports the pair: the moved thumb as the local date-time of its position,
// the other as it was given. Keys: Left/Right move the start a calendar week,
// Up/Down the end, within the bounds. A screen reader finds a slider with the
// range as its value and the thumbs "Inicio" and "Fin" as its parts.
class RangeSlider : public QWidget {
    Q_OBJECT
public:
    explicit RangeSlider(QColor color, QWidget* parent = nullptr);

    void setBounds(const QDateTime& minimum, const QDateTime& maximum);
    void setValues(const QDateTime& start, const QDateTime& end);
    QDateTime start() const { return start_; }
    QDateTime end() const { return end_; }

    // The x position of an instant, and the instant at an x position.
    int positionOf(const QDateTime& value) const;
    QDateTime valueAt(int x) const;

    QSize sizeHint() const override { return {300, 32}; }

    enum class Thumb { None, Start, End };
    // A thumb a calendar week on or back, as its keys move it.
    void step(Thumb thumb, int weeks);
    // Where a thumb is drawn, in the slider's coordinates.
    QRect thumbRect(Thumb thumb) const;
    // "11 oct 26 a 19 dic 26".
    QString rangeText() const;

signals:
    void rangoCambiado(const QDateTime& start, const QDateTime& end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void move(Thumb thumb, const QDateTime& value);

    QColor color_;
    QDateTime minimum_, maximum_, start_, end_;
    Thumb dragging_ = Thumb::None;
};
