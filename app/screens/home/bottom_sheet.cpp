/*
 * Lays a full-window overlay over the context's window, with a panel that one QVariantAnimation
 * slides up from the bottom edge. The animation's value, shown_, drives both the panel's position
 * in place() and the scrim's darkness in paintEvent. Every way of closing goes through finish(),
 * which runs once and then reverses the same animation, deleting the sheet when it ends.
 */
#include "bottom_sheet.h"

#include "widgets/keyboard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kRiseMs = 250;
constexpr int kFallMs = 200;
constexpr int kScrimAlpha = 0x8A;

} // namespace

BottomSheet* BottomSheet::present(QWidget* content, QWidget* context)
{
    // The sheet is parented to the top-level window, not the context, so it covers the whole
    // window whichever widget asked for it.
    return new BottomSheet(content, context->window());
}

// previousFocus_ is read before the content takes focus at the end of the constructor, so it holds
// whatever had focus when the sheet opened.
BottomSheet::BottomSheet(QWidget* content, QWidget* window)
    : QWidget(window), panel_(new QWidget(this)), content_(content), motion_(new QVariantAnimation(this)),
      previousFocus_(QApplication::focusWidget())
{
    // Together with close() being connected to the end of the fall in finish(), this deletes the
    // sheet, and the content with it, once it has slid away.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("bottomSheet"));
    panel_->setObjectName(QStringLiteral("sheetPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("#sheetPanel { background: palette(base);"
                                         " border-top-left-radius: 16px; border-top-right-radius: 16px; }"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(16, 20, 16, 12);
    layout->addWidget(content);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel_);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &BottomSheet::dismiss);

    motion_->setDuration(kRiseMs);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        place();
    });

    window->installEventFilter(this);
    setGeometry(window->rect());
    place();
    show();
    raise();
    content->setFocus(Qt::PopupFocusReason);
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    motion_->start();
}

void BottomSheet::closeWith(const QStringList& texts)
{
    finish(&texts);
}

void BottomSheet::dismiss()
{
    finish(nullptr);
}

void BottomSheet::finish(const QStringList* texts)
{
    // A second close, such as a click outside during the fall, does nothing, so result() and
    // closed() are each emitted at most once.
    if (closing_)
        return;
    closing_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QCloseEvent close;
    QCoreApplication::sendEvent(content_, &close);
    if (previousFocus_)
        previousFocus_->setFocus(Qt::PopupFocusReason);
    else if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (texts)
        emit result(*texts);
    emit closed();

    motion_->stop();
    motion_->setDuration(kFallMs);
    motion_->setEasingCurve(QEasingCurve::InCubic);
    // Starting the fall from the current shown_ means a sheet closed mid-rise goes down from where
    // it is.
    motion_->setStartValue(shown_);
    motion_->setEndValue(0.0);
    // This connection exists only from closing on, so the end of the rise never closes the sheet.
    connect(motion_, &QVariantAnimation::finished, this, &QWidget::close);
    motion_->start();
}

void BottomSheet::place()
{
    const int height = int(this->height() * kHeightShare + 0.5);
    // Example: a window 800 px high gives a 600 px panel; at shown_ 0.5 its top sits at 800 − 300
    // = 500, with its lower half still below the edge.
    panel_->setGeometry(0, this->height() - int(height * shown_ + 0.5), width(), height);
    update();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(kScrimAlpha * shown_)));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::wheelEvent(QWheelEvent* event)
{
    event->accept(); // the screen underneath does not scroll
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return false;
}

bool BottomSheet::focusNextPrevChild(bool next)
{
    return focusNextWithin(panel_, next); // the screen underneath is out of reach
}
