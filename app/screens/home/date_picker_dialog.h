#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QLabel;
class QLineEdit;

// The date picker: a Spanish calendar with "Cancelar" and "Aceptar", its
// accent in the given colour, offering the days from first to last within
// 1900-01-01 to 2100-01-01. It opens inside
// the window, over a dimmed background, like the other dialogs, so a message
// that arrives while it is open stacks above it. A click on the background or
// Escape cancels it; Tab stays inside it. Above the calendar the date can be
// typed as dd/mm/aaaa, Enter applying it; Enter on the calendar's own year
// field moves the date to that year and keeps the picker open.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QDate kPrimerDia{1900, 1, 1};
    static inline const QDate kUltimoDia{2100, 1, 1};

    DatePickerDialog(QDate initial, QColor accent, QWidget* context, QDate first = kPrimerDia, QDate last = kUltimoDia);

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return calendar_; }
    QLineEdit* typedDate() const { return typed_; }

    // A date typed as day/month/year, four digits for the year and "/", "-"
    // or "." between them ("7/1/2023", "07-01-2023"); invalid when it is none.
    static QDate parseTyped(const QString& text);

    // Closing hands the focus back to where it was when the picker opened.
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    // Enter in the typed date: the date applied and the picker closed, or why not.
    void applyTyped();
    void showTyped();

    QWidget* card_;
    QCalendarWidget* calendar_;
    QLineEdit* typed_;
    QLabel* typedError_;
    bool yearEntered_ = false; // the Return being handled was pressed in the year field
    QPointer<QWidget> previousFocus_;
};
