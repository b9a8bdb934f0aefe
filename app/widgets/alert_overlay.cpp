/*
 * Puts a dimming overlay over its whole parent window, with a fixed-width card centred on it. The
 * constructor builds the card, shows and raises the overlay, focuses "Aceptar" and announces the
 * alert to accessibility. An event filter on the window keeps the overlay sized and the card
 * centred; event() keeps shortcuts from reaching the screen, and keys and outside clicks lead to
 * dismiss, which emits closed before close deletes the overlay.
 */
#include "alert_overlay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Readers announce an alert when it appears: its title, then its message.
QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    // Gives the AlertMessage role only to AlertOverlay objects; null leaves any other object to
    // Qt's other factories.
    if (auto* alert = qobject_cast<AlertOverlay*>(object))
        return new QAccessibleWidget(alert, QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

AlertOverlay::AlertOverlay(const QString& message, const QString& title, bool destructive, QWidget* window)
    : QWidget(window), card_(new QWidget(this)), accept_(new QPushButton(QStringLiteral("Aceptar"), card_))
{
    // The static initialiser with a comma expression installs the factory once per process, when
    // the first alert is built.
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    // dismiss's close() therefore also deletes the overlay.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(title);
    setAccessibleDescription(message);
    card_->setObjectName(QStringLiteral("alertCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#alertCard { background: #f2f2f2; border-radius: 14px; }"));
    // With the width fixed, adjustSize below only has to find the height of the wrapped labels.
    card_->setFixedWidth(270);

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(16, 18, 16, 8);
    layout->setSpacing(6);
    auto* titleLabel = new QLabel(title, card_);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    layout->addWidget(titleLabel);
    // An empty message adds no label: the card holds only the title and the button.
    if (!message.isEmpty()) {
        auto* messageLabel = new QLabel(message, card_);
        messageLabel->setWordWrap(true);
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(messageLabel);
    }
    layout->addSpacing(8);

    accept_->setFlat(true);
    // Enter and Return are handled in keyPressEvent instead, wherever the focus is in the card.
    accept_->setAutoDefault(false);
    accept_->setCursor(Qt::PointingHandCursor);
    accept_->setStyleSheet(destructive ? QStringLiteral("QPushButton { color: #ff3b30; padding: 8px; }")
                                       : QStringLiteral("QPushButton { color: #007aff; padding: 8px; }"));
    layout->addWidget(accept_);
    connect(accept_, &QPushButton::clicked, this, &AlertOverlay::dismiss);

    // window must not be null; the filter keeps the overlay's geometry in step with the window's
    // resizes.
    window->installEventFilter(this);
    setGeometry(window->rect());
    card_->adjustSize();
    // For an 800x600 window and a 270x150 card the card goes to (265, 225).
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    // Raising after show puts the newest alert above the page and any earlier alerts.
    show();
    raise();
    accept_->setFocus();
    // Sent after show, so readers announce the alert once it is on screen.
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

void AlertOverlay::dismiss()
{
    emit closed();
    close();
}

bool AlertOverlay::event(QEvent* event)
{
    // While the alert is open its keys are its own: the screen's shortcuts
    // (Escape going back, Ctrl+S) wait until it closes. F5 alone goes on to
    // the screen, which retries, once every alert over it is gone.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F5 passes; Shift+F5 or Ctrl+F5 are swallowed like any other shortcut.
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            // Includes this alert; close with WA_DeleteOnClose defers deletion, so the list stays
            // usable during the loop. Returning false leaves the override unaccepted, so the
            // screen's F5 shortcut fires.
            for (auto* alert : parentWidget()->findChildren<AlertOverlay*>(Qt::FindDirectChildrenOnly))
                alert->dismiss();
            return false;
        }
        // Accepting the override makes Qt deliver the key to keyPressEvent here instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void AlertOverlay::paintEvent(QPaintEvent*)
{
    // Semi-transparent black over the whole window; the card paints its own background on top.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

void AlertOverlay::mousePressEvent(QMouseEvent* event)
{
    // Both the point and the card's geometry are in the overlay's coordinates, since the card is
    // its child.
    if (!card_->geometry().contains(event->position().toPoint()))
        dismiss();
}

void AlertOverlay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: // "Aceptar" is the only answer, wherever the focus is in the card
        accept_->click();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool AlertOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent window's resizes matter; returning false lets the window handle its own
    // resize as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    return false;
}

bool AlertOverlay::focusNextPrevChild(bool)
{
    // Claiming the move as done keeps Tab and Backtab from reaching widgets under the overlay.
    return true; // focus stays on the alert while it is open
}
