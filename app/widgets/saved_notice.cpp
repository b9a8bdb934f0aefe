/*
 * Shows a bar at the bottom of the window naming the saved file, with a button that opens its
 * folder. present closes any earlier notice on the same window. The notice closes itself after
 * kVisibleMs unless the pointer is over it or its button has focus. An event filter keeps it
 * placed as the window is resized.
 */
#include "saved_notice.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>

SavedNotice* SavedNotice::present(const QString& path, QWidget* context)
{
    QWidget* window = context->window();
    // Only direct children are searched, which is where the constructor places each notice.
    for (auto* older : window->findChildren<SavedNotice*>(QString(), Qt::FindDirectChildrenOnly))
        older->close();
    return new SavedNotice(path, window);
}

SavedNotice::SavedNotice(const QString& path, QWidget* window)
    : QFrame(window), texto_(new QLabel(this)), abrirCarpeta_(new QPushButton(QStringLiteral("Abrir carpeta"), this)),
      timer_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("avisoGuardado"));
    setAccessibleName(QStringLiteral("Guardado"));
    setStyleSheet(
        QStringLiteral("#avisoGuardado { background: #323232; border-radius: 8px; }"
                       "QLabel { color: white; }"
                       "QPushButton { color: #FDB813; background: transparent; border: none;"
                       " font-weight: bold; padding: 6px 8px; }"
                       "QPushButton:focus { border: 2px solid white; border-radius: 6px; padding: 4px 6px; }"));
    const QFileInfo file(path);
    texto_->setText(QStringLiteral("Guardado: ") + file.fileName());
    // Plain text, so a file name containing markup characters is shown exactly as typed.
    texto_->setTextFormat(Qt::PlainText);
    abrirCarpeta_->setCursor(Qt::PointingHandCursor);
    abrirCarpeta_->setAutoDefault(false);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    connect(abrirCarpeta_, &QPushButton::clicked, this, [this, folder] {
        QDesktopServices::openUrl(folder);
        close();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(12);
    layout->addWidget(texto_, 1);
    layout->addWidget(abrirCarpeta_);

    timer_->setSingleShot(true);
    timer_->setInterval(kVisibleMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    abrirCarpeta_->installEventFilter(this);
    // Filtering the window lets place follow each resize, and filtering the button lets its focus
    // changes pause the timer.
    window->installEventFilter(this);
    place();
    show();
    raise();
    timer_->start();
}

// Wide enough for its text, never wider than the window, at the bottom in the middle.
void SavedNotice::place()
{
    const QWidget* window = parentWidget();
    // Keeps at least 16 pixels on each side. In a 400-pixel window, a 500-pixel hint becomes 368
    // wide, placed at x = 16 and 16 pixels above the bottom.
    const int width = std::min(sizeHint().width(), window->width() - 32);
    resize(width, sizeHint().height());
    move((window->width() - width) / 2, window->height() - height() - 16);
}

void SavedNotice::holdWhileInUse()
{
    // start restarts the full interval, so the countdown begins again once the pointer has left
    // and focus has gone.
    if (underMouse() || abrirCarpeta_->hasFocus())
        timer_->stop();
    else
        timer_->start();
}

bool SavedNotice::event(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        QTimer::singleShot(0, this, &SavedNotice::holdWhileInUse); // once the pointer's place is known
    return QFrame::event(event);
}

bool SavedNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    else if (watched == abrirCarpeta_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &SavedNotice::holdWhileInUse);
    // Returns false so the window and the button still receive every event.
    return false;
}
