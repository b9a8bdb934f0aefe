#include "date_picker_dialog.h"

#include "widgets/keyboard.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

DatePickerDialog::DatePickerDialog(QDate initial, QColor accent, QWidget* context, QDate first, QDate last)
    : QDialog(context->window()), card_(new QWidget(this)), calendar_(new QCalendarWidget(card_)),
      previousFocus_(QApplication::focusWidget())
{
    setWindowFlags(Qt::Widget); // a child of the window, not a window of its own
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Selecciona una fecha"));
    setAccessibleName(windowTitle());
    setLocale(QLocale(QLocale::Spanish));
    calendar_->setLocale(QLocale(QLocale::Spanish));
    calendar_->setMinimumDate(std::clamp(first, kPrimerDia, kUltimoDia));
    calendar_->setMaximumDate(std::clamp(last, calendar_->minimumDate(), kUltimoDia));
    calendar_->setSelectedDate(initial);
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QPalette palette = calendar_->palette();
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    calendar_->setPalette(palette);
    // The calendar and its own arrow buttons and year field carry no names of their own.
    calendar_->setAccessibleName(QStringLiteral("Calendario"));
    const std::pair<const char*, QString> names[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Mes anterior")},
        {"qt_calendar_nextmonth", QStringLiteral("Mes siguiente")},
        {"qt_calendar_yearedit", QStringLiteral("Año")},
        {"qt_calendar_calendarview", QStringLiteral("Días del mes")},
    };
    for (const auto& [objectName, name] : names)
        if (QWidget* part = calendar_->findChild<QWidget*>(QString::fromLatin1(objectName)))
            part->setAccessibleName(name);

    card_->setObjectName(QStringLiteral("pickerCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#pickerCard { background: palette(window); border-radius: 12px; }"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, card_);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    // Days out of range read as disabled, not only as cells without a white background.
    const auto greyOutOfRange = [this] {
        calendar_->setDateTextFormat(QDate(), QTextCharFormat());
        QTextCharFormat grey;
        grey.setForeground(calendar_->palette().brush(QPalette::Disabled, QPalette::Text));
        const QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
        for (QDate day = first.addDays(-7); day < first.addDays(45); day = day.addDays(1))
            if (day < calendar_->minimumDate() || day > calendar_->maximumDate())
                calendar_->setDateTextFormat(day, grey);
    };
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, greyOutOfRange);
    greyOutOfRange();

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
    card_->adjustSize();

    parentWidget()->installEventFilter(this);
    hide();
}

void DatePickerDialog::done(int result)
{
    if (previousFocus_)
        previousFocus_->setFocus(Qt::PopupFocusReason);
    QDialog::done(result);
}

QDate DatePickerDialog::selectedDate() const
{
    return calendar_->selectedDate();
}

bool DatePickerDialog::event(QEvent* event)
{
    // While it is open the keys are the picker's: the shortcuts of the screen
    // underneath stay quiet, as they would under a window of its own.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void DatePickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    place();
    raise();
    calendar_->setFocus(Qt::PopupFocusReason);
}

// Over the whole window, the calendar's card in the middle.
void DatePickerDialog::place()
{
    setGeometry(parentWidget()->rect());
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

void DatePickerDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

void DatePickerDialog::mousePressEvent(QMouseEvent* event)
{
    if (!card_->geometry().contains(event->position().toPoint()))
        reject();
}

bool DatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

bool DatePickerDialog::focusNextPrevChild(bool next)
{
    return focusNextWithin(card_, next); // the screen underneath is out of reach
}
