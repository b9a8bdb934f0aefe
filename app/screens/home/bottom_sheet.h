#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// A modal sheet that rises from the bottom edge of the window over a dimmed
// background, its box 75 % of the window's height high and as wide as the
// window. A click outside the box, or Escape, closes it without a result;
// closeWith() closes it with one. When any closing starts, the content gets a
// close event (so it can drop what it still waits for), focus returns to
// where it was, and the sheet stops taking input while it slides away.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.75;

    // Shows content in a new sheet over the context's window; the sheet owns the content.
    static BottomSheet* present(QWidget* content, QWidget* context);

    QWidget* content() const { return content_; }
    QWidget* panel() const { return panel_; }
    bool isClosing() const { return closing_; }

public slots:
    void closeWith(const QStringList& result);
    void dismiss();

signals:
    void result(const QStringList& texts);
    // Every closing, after result() when there is one.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    BottomSheet(QWidget* content, QWidget* window);
    void finish(const QStringList* result);
    void place();

    QWidget* panel_;
    QWidget* content_;
    QVariantAnimation* motion_;
    QPointer<QWidget> previousFocus_;
    double shown_ = 0; // 0 below the window, 1 fully risen
    bool closing_ = false;
};
