// Where the Windows window manager puts the main window: the work area of
// common monitors at the usual scales, a frame of the size Windows gives
// an overlapped window at each DPI, the application's 800 x 700 client
// area and its 800 x 600 minimum.
#include "window_placement.h"

#include <QTest>

namespace {

// Roughly what AdjustWindowRectExForDpi adds to WS_OVERLAPPEDWINDOW.
QMargins frameAt(int dpi)
{
    switch (dpi) {
    case 96:
        return {8, 31, 8, 8};
    case 120:
        return {9, 38, 9, 9};
    case 144:
        return {11, 45, 11, 11};
    case 168:
        return {12, 52, 12, 12};
    }
    return {};
}

const QSize kMinimum(800, 600);
const QSize kWanted(800, 700);

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
};

void TestWindowPlacement::placement_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("outer");

    // The taskbar, 48 logical pixels high, at the bottom of each monitor.
    // 1366 x 768: from 100 % on the wanted size does not fit, from 125 % not even the minimum:
    // the window fills the work area's height then, and at 175 % the whole work area.
    QTest::newRow("1366x768 100 %") << QRect(0, 0, 1366, 720) << 96 << kWanted << QRect(275, 0, 816, 720);
    QTest::newRow("1366x768 125 %") << QRect(0, 0, 1366, 708) << 120 << kWanted << QRect(174, 0, 1018, 708);
    QTest::newRow("1366x768 150 %") << QRect(0, 0, 1366, 696) << 144 << kWanted << QRect(72, 0, 1222, 696);
    QTest::newRow("1366x768 175 %") << QRect(0, 0, 1366, 684) << 168 << kWanted << QRect(0, 0, 1366, 684);
    // Left of the primary monitor and lower.
    QTest::newRow("1366x768 100 % at (-1366, 312)")
        << QRect(-1366, 312, 1366, 720) << 96 << kWanted << QRect(-1091, 312, 816, 720);

    // 1920 x 1080: centred up to 125 %; from 150 % shrunk to the work area's
    // height, at 175 % below the minimum's.
    QTest::newRow("1920x1080 100 %") << QRect(0, 0, 1920, 1032) << 96 << kWanted << QRect(552, 146, 816, 739);
    QTest::newRow("1920x1080 125 %") << QRect(0, 0, 1920, 1020) << 120 << kWanted << QRect(451, 49, 1018, 922);
    QTest::newRow("1920x1080 150 %") << QRect(0, 0, 1920, 1008) << 144 << kWanted << QRect(349, 0, 1222, 1008);
    QTest::newRow("1920x1080 175 %") << QRect(0, 0, 1920, 996) << 168 << kWanted << QRect(248, 0, 1424, 996);
    QTest::newRow("1920x1080 smaller than the minimum")
        << QRect(0, 0, 1920, 1032) << 96 << QSize(640, 480) << QRect(552, 196, 816, 639);
    QTest::newRow("1920x1080 larger than the work area")
        << QRect(0, 0, 1920, 1032) << 96 << QSize(2400, 1400) << QRect(0, 0, 1920, 1032);

    // 3840 x 2160, right of a 1920 x 1080 primary and 540 pixels higher: centred at every scale.
    QTest::newRow("3840x2160 100 %") << QRect(1920, -540, 3840, 2112) << 96 << kWanted << QRect(3432, 146, 816, 739);
    QTest::newRow("3840x2160 125 %") << QRect(1920, -540, 3840, 2100) << 120 << kWanted << QRect(3331, 49, 1018, 922);
    QTest::newRow("3840x2160 150 %") << QRect(1920, -540, 3840, 2088) << 144 << kWanted << QRect(3229, -49, 1222, 1106);
    QTest::newRow("3840x2160 175 %") << QRect(1920, -540, 3840, 2076) << 168 << kWanted
                                     << QRect(3128, -147, 1424, 1289);
}

void TestWindowPlacement::placement()
{
    QFETCH(QRect, workArea);
    QFETCH(int, dpi);
    QFETCH(QSize, client);
    QFETCH(QRect, outer);

    const QRect placed = engine::placeInWorkArea(workArea, dpi, frameAt(dpi), client, kMinimum);
    QCOMPARE(placed, outer);
    // Inside the work area, from the title bar to the bottom edge.
    QVERIFY(workArea.contains(placed));
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
