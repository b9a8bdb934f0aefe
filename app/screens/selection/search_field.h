#pragma once

#include <QColor>
#include <QLineEdit>

// An outlined text field whose label sits inside it while it is empty and
// unfocused, and on its top border otherwise. The label is also the field's
// accessible name. An optional trailing widget (a button) sits at its right end.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    SearchField(const QString& label, QColor focusColor, QWidget* parent = nullptr);

    void setTrailingWidget(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize trailingSize() const;
    void placeTrailing();

    QString label_;
    QColor focusColor_;
    QWidget* trailing_ = nullptr;
};
