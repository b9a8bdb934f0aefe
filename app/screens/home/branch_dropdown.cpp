#include "branch_dropdown.h"

#include "widgets/elided_text.h"
#include "widgets/keyboard.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace {

// A menu whose entries trigger without closing it.
class StayOpenMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (QAction* action = actionAt(event->position().toPoint()); action && action->isEnabled()) {
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space;
        if (activates && activeAction()) {
            activeAction()->trigger();
            return;
        }
        QMenu::keyPressEvent(event);
    }
};

} // namespace

BranchDropDown::BranchDropDown(QWidget* parent) : QToolButton(parent), menu_(new StayOpenMenu(this))
{
    setAccessibleName(QStringLiteral("Sucursal"));
    // popup(), not the button's own menu handling, which runs a nested event loop.
    connect(this, &QToolButton::clicked, this, [this] {
        menu_->setMinimumWidth(width());
        menu_->popup(mapToGlobal(QPoint(0, height())));
    });
    setFocusPolicy(Qt::StrongFocus);
    activateOnReturn(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    QFont entryFont = menu_->font();
    entryFont.setPixelSize(16);
    menu_->setFont(entryFont);
}

void BranchDropDown::setFaceText(const QString& text)
{
    setText(text);
    setAccessibleDescription(text);
    update();
}

void BranchDropDown::setEntries(const QList<QPair<QString, bool>>& entries)
{
    const QList<QAction*> actions = menu_->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* action = i < actions.size() ? actions[i] : nullptr;
        if (!action) {
            action = menu_->addAction(QString());
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, i] { emit entryTapped(int(i)); });
        }
        action->setText(entries[i].first);
        action->setChecked(entries[i].second);
    }
    for (qsizetype i = entries.size(); i < actions.size(); ++i)
        delete actions[i];
}

QSize BranchDropDown::sizeHint() const
{
    return {200, fontMetrics().lineSpacing() * 2 + 16};
}

void BranchDropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);

    const int arrow = 16;
    painter.setPen(palette().color(QPalette::ButtonText));
    drawElidedText(painter, rect().adjusted(8, 2, -(arrow + 12), -2), text(), 2, Qt::AlignHCenter);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = QRect(width() - arrow - 8, (height() - arrow) / 2, arrow, arrow);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);
}
