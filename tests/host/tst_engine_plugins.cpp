// The built-in plug-ins, called through the engine on a real window.
#include "engine_fixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// Reads a reply map with "width" and "height" keys into a QSize; a missing key or a non-map value
// reads as 0, so a malformed reply fails the comparison instead of crashing.
QSize toSize(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt()};
}

// Same for "x" and "y"; for example, {"x": 37, "y": 21} becomes QPoint(37, 21).
QPoint toPoint(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt()};
}

// Builds the argument map that setSize and setMinimumSize take; for example, sizeArguments(800,
// 600) gives {"width": 800, "height": 600}.
QVariantMap sizeArguments(int width, int height)
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

} // namespace

// Each slot gets a fresh hosted engine whose window starts hidden at 400 x 300. Each _data slot
// supplies the rows for the slot of the same name. Replies from the engine's channels are compared
// with what Qt itself reports for the same screen, cursor or window.
class TestEnginePlugins : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screenMetricsMatchQt();
    void readyToShowLeavesSpecialStates_data();
    void readyToShowLeavesSpecialStates();
    void stateMethods_data();
    void stateMethods();
    void sizeKeepsMinimum_data();
    void sizeKeepsMinimum();
    void centersInWorkArea_data();
    void centersInWorkArea();
    void titleBarStyle_data();
    void titleBarStyle();
    void showAndFocus();
    void title();
    void canLaunch_data();
    void canLaunch();

private:
    // Points into m_hosted, so it is valid only between init and cleanup.
    QWidget* window() const { return m_hosted->window.get(); }
    // Shows the window and waits for exposure, so that state and geometry changes reach a real
    // platform window. Slots that test the hidden start skip it.
    void showWindow();

    // Replaced in every init, so no window state carries over from one row to the next.
    std::unique_ptr<fixture::HostedEngine> m_hosted;
};

void TestEnginePlugins::init()
{
    m_hosted = fixture::hostedEngine(QSize(400, 300));
    // A null fixture ends the slot here, before any test code dereferences it.
    QVERIFY(m_hosted);
    // Channels are called only once fixture::entered reports true; QTRY_VERIFY keeps the event
    // loop running while it polls.
    QTRY_VERIFY(fixture::entered(*m_hosted));
}

void TestEnginePlugins::cleanup()
{
    // Destroys the engine and its window after every slot and every data row.
    m_hosted.reset();
}

void TestEnginePlugins::showWindow()
{
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestEnginePlugins::screenMetricsMatchQt()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // Each field of the display map is checked against Qt. "size" is the full geometry, the
    // "visible" pair is the available geometry (the work area), and "scaleFactor" is the device
    // pixel ratio.
    const QVariantMap display = m_hosted->call(engine::kScreenMetricsChannel, "getPrimaryDisplay").toMap();
    QCOMPARE(display.value(QStringLiteral("name")).toString(), primary->name());
    QCOMPARE(toSize(display.value(QStringLiteral("size"))), primary->geometry().size());
    QCOMPARE(toPoint(display.value(QStringLiteral("visiblePosition"))), primary->availableGeometry().topLeft());
    QCOMPARE(toSize(display.value(QStringLiteral("visibleSize"))), primary->availableGeometry().size());
    QCOMPARE(display.value(QStringLiteral("scaleFactor")).toDouble(), primary->devicePixelRatio());

    // getAllDisplays wraps its list under "displays".
    const QVariantList all = m_hosted->call(engine::kScreenMetricsChannel, "getAllDisplays")
                                 .toMap()
                                 .value(QStringLiteral("displays"))
                                 .toList();
    QCOMPARE(all.size(), QGuiApplication::screens().size());
    // The primary's map must appear unchanged in the list, so both calls must build display maps
    // identically.
    QVERIFY(all.contains(display));

    // Places the pointer at a known offset; a primary at (0, 0) puts it at (37, 21). The reply is
    // compared with what Qt reads back, not with the value set.
    QCursor::setPos(primary->geometry().topLeft() + QPoint(37, 21));
    QCOMPARE(toPoint(m_hosted->call(engine::kScreenMetricsChannel, "getCursorScreenPoint")), QCursor::pos());
}

void TestEnginePlugins::readyToShowLeavesSpecialStates_data()
{
    QTest::addColumn<Qt::WindowStates>("state");

    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized);
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen);
    // Both flags are set at once; the call must clear them together.
    QTest::newRow("full screen over maximised") << (Qt::WindowFullScreen | Qt::WindowMaximized);
}

void TestEnginePlugins::readyToShowLeavesSpecialStates()
{
    QFETCH(Qt::WindowStates, state);

    showWindow();
    // The state is set after showing and polled on the platform window, whose state lags behind
    // the widget's.
    window()->setWindowState(state);
    QTRY_COMPARE(window()->windowHandle()->windowStates(), state);

    // With "center" false, only the state change is exercised and the position is left alone.
    m_hosted->call(engine::kWindowManagerChannel, "waitUntilReadyToShow", {{QStringLiteral("center"), false}});

    // The widget must be normal as soon as the call returns; the platform window is given time to
    // follow.
    QCOMPARE(window()->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(window()->windowHandle()->windowStates(), Qt::WindowNoState);
    // The query's name is the failure message, so a failing row shows which query still answered
    // true.
    for (const char* query : {"isFullScreen", "isMaximized", "isMinimized"})
        QVERIFY2(!m_hosted->call(engine::kWindowManagerChannel, query).toBool(), query);
}

// Each row has a starting state, a method with its arguments, a query, the answer expected right
// after the call, and the state the platform window must reach.
void TestEnginePlugins::stateMethods_data()
{
    QTest::addColumn<Qt::WindowStates>("initial");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Qt::WindowStates>("expected");

    const Qt::WindowStates normal(Qt::WindowNoState);
    // The argument key of setFullScreen is spelled like the query, "isFullScreen".
    QTest::newRow("enter full screen") << normal << "setFullScreen" << QVariantMap{{"isFullScreen", true}}
                                       << "isFullScreen" << true << Qt::WindowStates(Qt::WindowFullScreen);
    QTest::newRow("leave full screen") << Qt::WindowStates(Qt::WindowFullScreen) << "setFullScreen"
                                       << QVariantMap{{"isFullScreen", false}} << "isFullScreen" << false << normal;
    QTest::newRow("unmaximise") << Qt::WindowStates(Qt::WindowMaximized) << "unmaximize" << QVariantMap()
                                << "isMaximized" << false << normal;
    QTest::newRow("restore") << Qt::WindowStates(Qt::WindowMinimized) << "restore" << QVariantMap() << "isMinimized"
                             << false << normal;
    // Calling show on a minimised window must also restore it, not just report it visible.
    QTest::newRow("show a minimised window")
        << Qt::WindowStates(Qt::WindowMinimized) << "show" << QVariantMap() << "isVisible" << true << normal;
}

void TestEnginePlugins::stateMethods()
{
    QFETCH(Qt::WindowStates, initial);
    QFETCH(QString, method);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, query);
    QFETCH(bool, answer);
    QFETCH(Qt::WindowStates, expected);

    showWindow();
    window()->setWindowState(initial);
    QTRY_COMPARE(window()->windowHandle()->windowStates(), initial);

    // Goes straight to the engine's invokeMethod with the channel name as a QString; its reply is
    // not used.
    m_hosted->engine()->invokeMethod(QString::fromLatin1(engine::kWindowManagerChannel), method, arguments);

    // The query is answered at once from the engine, while the platform state is only polled
    // afterwards.
    QCOMPARE(m_hosted->engine()->invokeMethod(QString::fromLatin1(engine::kWindowManagerChannel), query).toBool(),
             answer);
    QTRY_COMPARE(window()->windowHandle()->windowStates(), expected);
}

void TestEnginePlugins::sizeKeepsMinimum_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("above the minimum") << QSize(800, 700) << QSize(800, 700);
    // 640 x 480 is below 800 x 600 in both dimensions, so the window ends at the minimum.
    QTest::newRow("below the minimum") << QSize(640, 480) << QSize(800, 600);
}

void TestEnginePlugins::sizeKeepsMinimum()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);

    showWindow();
    // The minimum is set before the size, so the requested size is raised to it.
    m_hosted->call(engine::kWindowManagerChannel, "setMinimumSize", sizeArguments(800, 600));
    m_hosted->call(engine::kWindowManagerChannel, "setSize", sizeArguments(requested.width(), requested.height()));

    QTRY_COMPARE(window()->size(), expected);
    QCOMPARE(toSize(m_hosted->call(engine::kWindowManagerChannel, "getSize")), expected);
    QCOMPARE(toSize(m_hosted->call(engine::kWindowManagerChannel, "getMinimumSize")), QSize(800, 600));
    // The engine's view must follow the window to the same size, not keep its old one.
    QTRY_COMPARE(m_hosted->view()->size(), expected);
}

void TestEnginePlugins::centersInWorkArea_data()
{
    QTest::addColumn<bool>("pointerOnDisplay");

    QTest::newRow("display under the pointer") << true;
    QTest::newRow("pointer off every display") << false;
}

void TestEnginePlugins::centersInWorkArea()
{
    QFETCH(bool, pointerOnDisplay);

    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // The pointer is either at the work area's centre or 5000 pixels past its bottom right corner.
    // Both rows expect the primary's work area, so with no display under the pointer, centring
    // uses the primary.
    QCursor::setPos(pointerOnDisplay ? workArea.center() : workArea.bottomRight() + QPoint(5000, 5000));
    showWindow();
    // The size is set and awaited first, so the frame size read below already reflects 300 x 200.
    m_hosted->call(engine::kWindowManagerChannel, "setSize", sizeArguments(300, 200));
    QTRY_COMPARE(window()->size(), QSize(300, 200));

    m_hosted->call(engine::kWindowManagerChannel, "center");

    // Centring uses the outer frame, not the client size. For example, a work area of (0, 0, 1920,
    // 1040) and a 300 x 230 frame give (810, 405); the division truncates.
    const QSize outer = window()->frameGeometry().size();
    const QPoint expected(workArea.left() + (workArea.width() - outer.width()) / 2,
                          workArea.top() + (workArea.height() - outer.height()) / 2);
    QTRY_COMPARE(window()->frameGeometry().topLeft(), expected);
    // getPosition reports the frame's top left, the same point that was centred.
    QCOMPARE(toPoint(m_hosted->call(engine::kWindowManagerChannel, "getPosition")), expected);
}

void TestEnginePlugins::titleBarStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<Qt::WindowFlags>("present");
    QTest::addColumn<Qt::WindowFlags>("absent");

    // Every flag in "present" must be set and every flag in "absent" must be clear.
    QTest::newRow("normal") << "normal" << true
                            << (Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
                            << Qt::WindowFlags(Qt::FramelessWindowHint);
    QTest::newRow("normal without buttons") << "normal" << false << Qt::WindowFlags(Qt::WindowTitleHint)
                                            << (Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    QTest::newRow("hidden") << "hidden" << true << Qt::WindowFlags(Qt::FramelessWindowHint)
                            << Qt::WindowFlags(Qt::WindowTitleHint);
}

void TestEnginePlugins::titleBarStyle()
{
    QFETCH(QString, style);
    QFETCH(bool, buttons);
    QFETCH(Qt::WindowFlags, present);
    QFETCH(Qt::WindowFlags, absent);

    showWindow();
    m_hosted->call(engine::kWindowManagerChannel, "setTitleBarStyle",
                   {{QStringLiteral("titleBarStyle"), style}, {QStringLiteral("windowButtonVisibility"), buttons}});

    // Masking with "present" and getting "present" back means all of its flags are set.
    QCOMPARE(window()->windowFlags() & present, present);
    QCOMPARE(window()->windowFlags() & absent, Qt::WindowFlags());
    // Qt hides a widget whose window flags change, so the style must leave it a top-level window
    // that is still visible.
    QVERIFY(window()->isWindow());
    QVERIFY(m_hosted->call(engine::kWindowManagerChannel, "isVisible").toBool());
}

void TestEnginePlugins::showAndFocus()
{
    // No showWindow here, so the window must start hidden.
    QVERIFY(!m_hosted->call(engine::kWindowManagerChannel, "isVisible").toBool());
    m_hosted->call(engine::kWindowManagerChannel, "show");
    // Visibility is reported as soon as show returns, before the window is exposed.
    QVERIFY(m_hosted->call(engine::kWindowManagerChannel, "isVisible").toBool());
    QVERIFY(QTest::qWaitForWindowExposed(window()));

    m_hosted->call(engine::kWindowManagerChannel, "focus");
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QVERIFY(window()->isActiveWindow());
}

void TestEnginePlugins::title()
{
    // The non-ASCII characters check that the title passes through the engine without encoding
    // loss.
    const QString title = QStringLiteral("Brisvel - Talvoro · Gráficas");
    m_hosted->call(engine::kWindowManagerChannel, "setTitle", {{QStringLiteral("title"), title}});
    QCOMPARE(window()->windowTitle(), title);
    QCOMPARE(m_hosted->call(engine::kWindowManagerChannel, "getTitle").toString(), title);
}

void TestEnginePlugins::canLaunch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("launchable");

    QTest::newRow("web page") << "https://example.com/ventas?semana=12" << true;
    QTest::newRow("mail") << "mailto:ventas@example.com" << true;
    // Only absolute URLs with a scheme count. The empty string, a relative path and a host
    // containing a space are refused.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "ventas/informe" << false;
    QTest::newRow("malformed") << "http://exa mple.com" << false;
}

void TestEnginePlugins::canLaunch()
{
    QFETCH(QString, url);
    QFETCH(bool, launchable);

    QCOMPARE(m_hosted->call(engine::kUrlLauncherChannel, "canLaunch", {{QStringLiteral("url"), url}}).toBool(),
             launchable);
    // launch is called only for rows that cannot be launched, and it must refuse them too, so no
    // handler is ever started.
    if (!launchable)
        QVERIFY(!m_hosted->call(engine::kUrlLauncherChannel, "launch", {{QStringLiteral("url"), url}}).toBool());
}

// QTEST_MAIN provides the application object that the windows need.
QTEST_MAIN(TestEnginePlugins)
#include "tst_engine_plugins.moc"
