#pragma once

#include "base/app_export.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// An indeterminate circular progress indicator, centred in its area. It turns
// only while someone can see it: not while hidden, under an alert that dims
// the window, or in a minimized window.
class TALVORO_APP_EXPORT CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(QColor color, QWidget* parent = nullptr);

    bool isAnimating() const { return timer_ != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isSeen() const;
    void updateAnimation();

    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
    QPointer<QWidget> watchedWindow_;
};
