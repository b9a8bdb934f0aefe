/*
 * A date picker drawn as a child of its context's window rather than as a window of its own: a
 * dimmed backdrop over the whole window with a centred card holding a typed-date field, an error
 * line, a calendar and Cancel/OK buttons. The field and the calendar mirror each other: a typed
 * date that parses and is in range selects that day, and a new selection rewrites the field unless
 * the field already reads as that date. Return in the field goes to applyTyped, which either
 * explains the refusal or selects the date and accepts. Return in the calendar's year field is
 * flagged in eventFilter and finished in keyPressEvent. place() keeps the picker covering its
 * parent on show, on the parent's resize and after an error changes the card's height.
 */
#include "date_picker_dialog.h"

#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The parent is context's top-level window, so place() can cover all of it. previousFocus_ is the
// focus at construction; being a QPointer, it becomes null if that widget is deleted before the
// picker closes.
DatePickerDialog::DatePickerDialog(QDate initial, QColor accent, QWidget* context, QDate first, QDate last)
    : QDialog(context->window()), card_(new QWidget(this)), calendar_(new QCalendarWidget(card_)),
      typed_(new QLineEdit(card_)), typedError_(new QLabel(card_)), previousFocus_(QApplication::focusWidget())
{
    setWindowFlags(Qt::Widget); // a child of the window, not a window of its own
    // done() deletes the picker as close() would, so callers create it with new and never delete
    // it; slots on accepted still run before the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Selecciona una fecha"));
    setAccessibleName(windowTitle());
    setLocale(QLocale(QLocale::Spanish));
    calendar_->setLocale(QLocale(QLocale::Spanish));
    // The minimum is first clamped to 1900-01-01..2100-01-01, and the maximum is then clamped
    // between that minimum and 2100-01-01, so the range is never empty. For example, first
    // 2024-03-10 and last 2024-03-01 give a one-day range on 2024-03-10.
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
    // Object names of the calendar's internal children paired with Spanish names; a child that
    // findChild cannot find is skipped.
    const std::pair<const char*, QString> names[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Mes anterior")},
        {"qt_calendar_nextmonth", QStringLiteral("Mes siguiente")},
        {"qt_calendar_yearedit", QStringLiteral("Año")},
        {"qt_calendar_calendarview", QStringLiteral("Días del mes")},
    };
    for (const auto& [objectName, name] : names)
        if (QWidget* part = calendar_->findChild<QWidget*>(QString::fromLatin1(objectName)))
            part->setAccessibleName(name);
    // Enter in the year field is the year's: the picker stays open on the new year.
    if (QWidget* year = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_yearedit")))
        year->installEventFilter(this);

    typed_->setObjectName(QStringLiteral("fechaEscrita"));
    typed_->setAccessibleName(QStringLiteral("Fecha"));
    typed_->setAccessibleDescription(QStringLiteral("Escribe la fecha como dd/mm/aaaa y pulsa Intro"));
    typed_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    typed_->setToolTip(typed_->accessibleDescription());
    typed_->setMaxLength(10);
    // Filtered so that Return in the field runs applyTyped instead of reaching the dialog's
    // default button, which would accept the calendar's old date.
    typed_->installEventFilter(this);
    typedError_->setObjectName(QStringLiteral("errorFecha"));
    typedError_->setWordWrap(true);
    typedError_->setStyleSheet(QStringLiteral("color: %1;").arg(styles::kWarningText.name()));
    typedError_->hide();
    // The calendar follows a whole date as it is typed, and the field the calendar.
    connect(typed_, &QLineEdit::textEdited, this, [this](const QString& text) {
        typedError_->hide();
        typed_->setAccessibleDescription(typed_->toolTip());
        const QDate date = parseTyped(text);
        if (date.isValid() && date >= calendar_->minimumDate() && date <= calendar_->maximumDate())
            calendar_->setSelectedDate(date);
    });
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::showTyped);
    // Fills the field with the initial selection.
    showTyped();

    card_->setObjectName(QStringLiteral("pickerCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#pickerCard { background: palette(window); border-radius: 12px; }"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, card_);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click or Return on a day accepts at once, without "Aceptar".
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    // Days out of range read as disabled, not only as cells without a white background.
    const auto greyOutOfRange = [this] {
        // A null QDate clears every earlier format, so days greyed on a previous page do not stay
        // grey.
        calendar_->setDateTextFormat(QDate(), QTextCharFormat());
        QTextCharFormat grey;
        grey.setForeground(calendar_->palette().brush(QPalette::Disabled, QPalette::Text));
        const QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
        // The calendar shows six weeks around the month, up to a week before its 1st, so every
        // visible cell is covered, from 7 days before the 1st to 44 days after it.
        for (QDate day = first.addDays(-7); day < first.addDays(45); day = day.addDays(1))
            if (day < calendar_->minimumDate() || day > calendar_->maximumDate())
                calendar_->setDateTextFormat(day, grey);
    };
    // Runs again on each page change because only the days around the shown month carry a format.
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, greyOutOfRange);
    greyOutOfRange();

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(16, 16, 16, 12);
    auto* typedRow = new QHBoxLayout;
    auto* typedLabel = new QLabel(QStringLiteral("Fecha"), card_);
    typedLabel->setBuddy(typed_);
    typedRow->addWidget(typedLabel);
    typedRow->addWidget(typed_, 1);
    layout->addLayout(typedRow);
    layout->addWidget(typedError_);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
    setTabOrder(typed_, calendar_); // Tab follows the card from the top
    // Sizes the card now, because place() centres it using its current size.
    card_->adjustSize();

    // The parent's resizes reach eventFilter, which re-centres the picker; it stays hidden until
    // open() shows it.
    parentWidget()->installEventFilter(this);
    hide();
}

void DatePickerDialog::done(int result)
{
    // Focus goes back before QDialog::done hides the picker, while the picker still exists; the
    // step is skipped when that widget is gone.
    if (previousFocus_)
        previousFocus_->setFocus(Qt::PopupFocusReason);
    QDialog::done(result);
}

QDate DatePickerDialog::selectedDate() const
{
    return calendar_->selectedDate();
}

namespace {

// Day, month and a four-digit year, "/", "-" or "." between them.
const QRegularExpression& typedForm()
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{4})\s*$)"));
    return form;
}

} // namespace

// Captures are day, month and year. For example "7/1/2023" gives 2023-01-07, while "31/02/2023"
// matches the form but yields an invalid QDate.
QDate DatePickerDialog::parseTyped(const QString& text)
{
    const QRegularExpressionMatch parts = typedForm().match(text);
    if (!parts.hasMatch())
        return {};
    return QDate(parts.captured(3).toInt(), parts.captured(2).toInt(), parts.captured(1).toInt());
}

void DatePickerDialog::showTyped()
{
    // For example, "07-01-2023" is left as typed while 2023-01-07 is selected. Text that does not
    // parse never equals a valid selection, so it is replaced.
    if (parseTyped(typed_->text()) != calendar_->selectedDate()) // a date being typed stays as typed
        typed_->setText(calendar_->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void DatePickerDialog::applyTyped()
{
    const QDate date = parseTyped(typed_->text());
    const QDate first = calendar_->minimumDate(), last = calendar_->maximumDate();
    QString problem;
    // Three refusals are told apart: a matching form naming a day that does not exist, a text not
    // in the form, and a date outside the range.
    if (!date.isValid() && typedForm().match(typed_->text()).hasMatch())
        problem = QStringLiteral("El %1 no existe.").arg(typed_->text().simplified());
    else if (!date.isValid())
        problem = QStringLiteral("Escribe la fecha como dd/mm/aaaa, por ejemplo 07/01/2023.");
    else if (date < first || date > last)
        problem = QStringLiteral("La fecha debe estar entre el %1 y el %2.")
                      .arg(first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy")));
    typedError_->setText(problem);
    typedError_->setVisible(!problem.isEmpty());
    // The error line changes the card's height, so the card is resized and centred again.
    card_->adjustSize();
    place();
    if (!problem.isEmpty()) {
        typed_->setAccessibleDescription(problem); // read out where the focus stays
        // The DescriptionChanged event makes screen readers announce the problem without moving
        // the focus off the field.
        QAccessibleEvent changed(typed_, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
        return;
    }
    calendar_->setSelectedDate(date);
    accept();
}

void DatePickerDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // std::exchange clears the flag, so only the Return that came through the year field takes
    // this path; any other Return falls to QDialog, whose default button accepts.
    if (enter && std::exchange(yearEntered_, false)) {
        // The calendar has taken the year and shows its month; the chosen day moves with it.
        const QDate chosen = calendar_->selectedDate();
        // QDate::addYears moves 29 February to 28 February in a non-leap year: 2020-02-29 with
        // 2021 shown becomes 2021-02-28, and the result is then clamped to the range.
        const QDate moved = chosen.addYears(calendar_->yearShown() - chosen.year());
        calendar_->setSelectedDate(std::clamp(moved, calendar_->minimumDate(), calendar_->maximumDate()));
        if (QWidget* days = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
            days->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DatePickerDialog::event(QEvent* event)
{
    // While it is open the keys are the picker's: the shortcuts of the screen
    // underneath stay quiet, as they would under a window of its own.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride makes the key arrive as a plain key press here, so QShortcuts
        // on the screen underneath, such as Ctrl+S, do not fire.
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void DatePickerDialog::showEvent(QShowEvent* event)
{
    // Placed, raised above its siblings and given focus on every show, because the parent may have
    // changed size while the picker was hidden.
    QDialog::showEvent(event);
    place();
    raise();
    calendar_->setFocus(Qt::PopupFocusReason);
}

// Over the whole window, the calendar's card in the middle.
void DatePickerDialog::place()
{
    setGeometry(parentWidget()->rect());
    // For example, a 300-pixel card in an 800-pixel window sits at x 250.
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

void DatePickerDialog::paintEvent(QPaintEvent*)
{
    // A translucent black over the whole window; the card paints its own background from its style
    // sheet.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

void DatePickerDialog::mousePressEvent(QMouseEvent* event)
{
    // Only presses on the backdrop reach here; a press outside the card cancels, as Escape does.
    if (!card_->geometry().contains(event->position().toPoint()))
        reject();
}

// Watches three objects: the parent for resizes, the typed field and the year field for Return.
bool DatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == typed_) {
                applyTyped();
                return true;
            }
            // True for the year field, false for the parent; returning false lets the year field
            // still take its Return.
            yearEntered_ = watched != parentWidget(); // the year field takes it first, then it reaches the picker
        }
    }
    return false;
}

bool DatePickerDialog::focusNextPrevChild(bool next)
{
    return focusNextWithin(card_, next); // the screen underneath is out of reach
}
