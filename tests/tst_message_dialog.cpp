// The shared message dialog: its look, how it closes, and stacking.
#include "widgets/alert_overlay.h"
#include "widgets/circular_progress.h"
#include "widgets/herramientas.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

class MessageDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and builds a fresh 800x700 top-level window that is the parent of
    // every alert. The test waits until the window is exposed and active, so the clicks and key
    // presses that follow reach it.
    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 700);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow(); // keys and shortcuts reach the active window only
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // The destructive flag is the third argument to Herramientas::mensaje. With it true, the
    // accept button's style sheet must hold #ff3b30 and both title and message appear as labels.
    // With it false and an empty message, the style must lack that colour and only one label may
    // exist.
    void looksByDestructiveFlag()
    {
        AlertOverlay* error
            = Herramientas::mensaje(QStringLiteral("Error de conexión"), QStringLiteral("Error"), true, window_.get());
        QCOMPARE(error->acceptButton()->text(), QStringLiteral("Aceptar"));
        QVERIFY(error->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        QStringList texts;
        for (auto* label : error->findChildren<QLabel*>())
            texts << label->text();
        // The comparison depends on order, so among the alert's labels the title must come before
        // the message.
        QCOMPARE(texts, QStringList({"Error", "Error de conexión"}));

        AlertOverlay* warning = Herramientas::mensaje(QString(), QStringLiteral("Selecciona por lo menos una casilla"),
                                                      false, window_.get());
        QVERIFY(!warning->acceptButton()->styleSheet().contains(QStringLiteral("#ff3b30")));
        QCOMPARE(warning->findChildren<QLabel*>().size(), 1); // the title alone
    }

    // The second alert must cover the window's whole rect. A click outside its card must close
    // only that newest alert, and the older one stays visible until its own Aceptar is pressed.
    void stackedDialogsCloseNewestFirst()
    {
        AlertOverlay* first
            = Herramientas::mensaje(QStringLiteral("uno"), QStringLiteral("Error"), true, window_.get());
        AlertOverlay* second
            = Herramientas::mensaje(QStringLiteral("dos"), QStringLiteral("Error"), true, window_.get());
        QVERIFY(second->geometry() == window_->rect());
        // A QPointer turns null once its alert is deleted, so the QTRY checks wait for the actual
        // deletion and not just a hide.
        QPointer<AlertOverlay> firstAlive(first), secondAlive(second);
        QSignalSpy closed(second, &AlertOverlay::closed);

        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, 10)); // outside the card: the newest closes
        // There is no wait before this check, so the closed signal must already have fired by the
        // time mouseClick returns.
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!secondAlive);
        QVERIFY(firstAlive && first->isVisible());
        QTest::mouseClick(first->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!firstAlive);
    }

    // The overlay's centre is taken to lie on the card, so this click must leave the alert alive.
    // Escape then has to close it.
    void clickOnTheCardKeepsItOpen()
    {
        AlertOverlay* alert
            = Herramientas::mensaje(QStringLiteral("texto"), QStringLiteral("Error"), true, window_.get());
        QPointer<AlertOverlay> alive(alert);
        QTest::mouseClick(alert, Qt::LeftButton, {}, alert->rect().center());
        QVERIFY(alive);
        QTest::keyClick(alert, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    // Enter and Space press "Aceptar", wherever the focus is in the card.
    void keysPressAccept_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("focusOnMessage");
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("Return, the message clicked") << int(Qt::Key_Return) << true;
        QTest::newRow("Space, the message clicked") << int(Qt::Key_Space) << true;
    }
    // Keys go to whatever widget holds focus, as a real keyboard would send them. With
    // focusOnMessage set, focus moves to the last label, the message, which is not the button.
    void keysPressAccept()
    {
        QFETCH(int, key);
        QFETCH(bool, focusOnMessage);
        AlertOverlay* alert
            = Herramientas::mensaje(QStringLiteral("texto"), QStringLiteral("Error"), true, window_.get());
        QPointer<AlertOverlay> alive(alert);
        QSignalSpy pressed(alert->acceptButton(), &QPushButton::clicked);
        if (focusOnMessage)
            alert->findChildren<QLabel*>().last()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Each key press must give exactly one clicked emission from Aceptar, and then the alert
        // must be deleted.
        QCOMPARE(pressed.size(), 1);
        QTRY_VERIFY(!alive);
    }

    // F5 closes every alert and reaches the screen's own shortcut; other shortcuts wait.
    void f5ClosesAndReachesTheScreen()
    {
        // The counters are captured by reference and read after each key. The shortcuts are
        // parented to the window, so the next init deletes them along with it.
        int retries = 0, saves = 0;
        connect(new QShortcut(QKeySequence(Qt::Key_F5), window_.get()), &QShortcut::activated, [&] { ++retries; });
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), window_.get()), &QShortcut::activated,
                [&] { ++saves; });
        QPointer<AlertOverlay> first
            = Herramientas::mensaje(QStringLiteral("uno"), QStringLiteral("Error"), true, window_.get());
        QPointer<AlertOverlay> second
            = Herramientas::mensaje(QStringLiteral("dos"), QStringLiteral("Error"), true, window_.get());
        // Ctrl+S must not reach the window's save shortcut while alerts are open, and the newest
        // alert must stay open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 0);
        QVERIFY(second);
        // F5 must trigger the window's own shortcut exactly once and also remove both alerts.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(retries, 1);
        QTRY_VERIFY(!first && !second);
    }

    // Nobody sees a spinner under the dimmed layer or in a minimized window:
    // it stops there and turns again once it can be seen.
    void spinnerTurnsOnlyWhenSeen()
    {
        // Once shown inside the exposed, active window, the spinner must report that it is
        // animating at once.
        auto* spinner = new CircularProgress(Qt::blue, window_.get());
        spinner->setGeometry(0, 0, 100, 100);
        spinner->show();
        QVERIFY(spinner->isAnimating());

        AlertOverlay* alert
            = Herramientas::mensaje(QStringLiteral("texto"), QStringLiteral("Error"), true, window_.get());
        // The stop may only arrive through queued events, hence QTRY_VERIFY here and after each
        // later change of visibility.
        QTRY_VERIFY(!spinner->isAnimating());
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(spinner->isAnimating());

        window_->showMinimized();
        QTRY_VERIFY(!spinner->isAnimating());
        window_->showNormal();
        QTRY_VERIFY(spinner->isAnimating());

        // Hiding the spinner itself is checked without QTRY, so the stop must happen
        // synchronously.
        spinner->hide();
        QVERIFY(!spinner->isAnimating());
    }

private:
    // Owns the current test's window. Each init replaces it, which deletes the previous window and
    // every alert, shortcut and spinner parented to it.
    std::unique_ptr<QWidget> window_;
};

// QTEST_MAIN creates the QApplication and runs every private slot in order. The moc include is
// needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MessageDialogTest)
#include "tst_message_dialog.moc"
