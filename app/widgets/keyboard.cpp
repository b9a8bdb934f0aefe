/*
 * Keyboard helpers: an event filter makes Return and Enter click a button, and focusNextWithin
 * keeps Tab cycling inside a box.
 */
#include "keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

class ReturnActivates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Only activateOnReturn installs this filter, and only on the button that owns it.
        // Returning true keeps the key from reaching the button.
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

} // namespace

void activateOnReturn(QAbstractButton* button)
{
    button->installEventFilter(new ReturnActivates(button));
}

bool focusNextWithin(QWidget* box, bool next)
{
    QWidget* start = QApplication::focusWidget();
    if (!start || !box->isAncestorOf(start))
        start = box;
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Only visible, enabled, Tab-focusable descendants without a focus proxy qualify. If a
        // full loop finds none, focus stays where it was.
        if (box->isAncestorOf(candidate) && candidate->isVisibleTo(box) && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != start);
    return true;
}
