#pragma once

#include <QColor>
#include <QWidget>

// An indeterminate circular progress indicator, centred in its area.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};
