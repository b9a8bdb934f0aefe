/*
 * Makes a 40-pixel button with a 20-pixel icon. A style radius of 20, half the side, makes it a
 * circle, and activateOnReturn adds the Return key.
 */
#include "round_button.h"

#include "export_actions.h"
#include "keyboard.h"
#include "styles.h"

#include <QToolButton>

QToolButton* roundButton(const QIcon& icon, const QString& name, const QKeySequence& keys, QColor fill, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setToolTip(keys.isEmpty() ? name : export_actions::conAtajo(name, keys));
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(styles::roundButton(fill, 20));
    activateOnReturn(button);
    return button;
}
