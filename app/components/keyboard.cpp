/*
 * Lets Return and Enter click a button through an event filter the button owns as its parent, so
 * the filter goes when the button does.
 */
#include "keyboard.h"

#include <QAbstractButton>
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
        // Returning true swallows the key, so it reaches the button only as the click.
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

} // namespace

void activateOnReturn(QAbstractButton* button)
{
    button->installEventFilter(new ReturnActivates(button));
}
