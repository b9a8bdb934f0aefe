#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// The date picker: a Spanish calendar from 1900-01-01 to 2100-01-01 with
// "Cancelar" and "Aceptar", its accent in the given colour.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QColor accent, QWidget* parent);

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
};
