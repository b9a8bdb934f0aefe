#pragma once

#include <QAbstractButton>
#include <QColor>

// A tap target showing a text of at most two lines: the salesperson and client
// filters (underlined, with a round search badge) and the two dates (plain).
class FilterBox : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { Filter, Date };

    FilterBox(Style style, const QString& name, QColor badgeColor, QWidget* parent = nullptr);

    // The text's width as a share of the window's width (filters: 0.32).
    void setTextWidthShare(double share)
    {
        textWidthShare_ = share;
        updateGeometry();
    }
    void setShownText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;

    Style style_;
    QColor badgeColor_;
    double textWidthShare_ = 0;
};
