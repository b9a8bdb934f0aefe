#pragma once

#include <QWidget>

class QPushButton;

// A compact centred alert over a dimmed window: title, message, "Aceptar".
// Modal over the whole window; "Aceptar" (Enter and Space press it), a click
// on the dimmed background or Escape closes it; F5 closes every alert and
// reaches the screen, which retries. Several stack, the newest on top.
class AlertOverlay : public QWidget {
    Q_OBJECT
public:
    AlertOverlay(const QString& message, const QString& title, bool destructive, QWidget* window);

    QPushButton* acceptButton() const { return accept_; }

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void dismiss();

    QWidget* card_;
    QPushButton* accept_;
};
