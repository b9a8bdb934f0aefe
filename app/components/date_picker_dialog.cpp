/*
 * Builds the date dialog: a calendar in Spanish limited to 1900 to 2100, the chosen day shown in
 * the accent colour, and OK and Cancel buttons; selectedDate reads the calendar's current
 * selection.
 */
#include "date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QVBoxLayout>

DatePickerDialog::DatePickerDialog(QDate initial, QColor accent, QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this))
{
    // Closing the dialog deletes it, so a caller keeps no pointer to it past close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Selecciona una fecha"));
    setLocale(QLocale(QLocale::Spanish));
    calendar_->setLocale(QLocale(QLocale::Spanish));
    calendar_->setMinimumDate(QDate(1900, 1, 1));
    calendar_->setMaximumDate(QDate(2100, 1, 1));
    calendar_->setSelectedDate(initial);
    // Weeks start on Sunday.
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QPalette palette = calendar_->palette();
    palette.setColor(QPalette::Highlight, accent);
    // Black text on the accent keeps the selected day readable.
    palette.setColor(QPalette::HighlightedText, Qt::black);
    calendar_->setPalette(palette);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a day or pressing Return on it accepts at once, like OK.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
}

QDate DatePickerDialog::selectedDate() const
{
    return calendar_->selectedDate();
}
