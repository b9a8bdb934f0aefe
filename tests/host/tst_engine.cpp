// The engine and its view: loading the application library, the entry
// routine and its arguments, plug-in calls, and the next-frame callback.
#include "engine_fixture.h"

#include <engine/icu_check.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Counts the paint events of a widget and its children.
class PaintCounter : public QObject {
public:
    // Filtering at application level sees paint events of every widget. The filter returns false,
    // so painting is never blocked.
    explicit PaintCounter(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Counts the root itself and any widget below it.
            if (widget == m_root || m_root->isAncestorOf(widget))
                ++count;
        }
        return false;
    }

private:
    QWidget* m_root;
};

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void resolvesPathsFromTheExecutableFolder();
    void entryRoutine_data();
    void entryRoutine();
    void createFails_data();
    void createFails();
    void viewControllerRefuses_data();
    void viewControllerRefuses();
    void unknownCallsThrow_data();
    void unknownCallsThrow();
    void firstFrameOfHiddenWindow();
    void nextFrameOfVisibleView();
    void topLevelMessages_data();
    void topLevelMessages();
    void icuLocaleData_data();
    void icuLocaleData();

private:
    // Shared by the tests: the working folder for the path test, and home of the non-library file
    // made in createFails_data.
    QTemporaryDir m_temp;
};

void TestEngine::resolvesPathsFromTheExecutableFolder()
{
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    engine::EngineProject project = fixture::fakeProject();
    // The library path is relative to the executable's folder. The working folder then moves to
    // the temporary one, so only resolving against the executable's folder can find the library.
    project.applicationLibrary = executableFolder.relativeFilePath(QStringLiteral(FAKE_APP_PATH));
    QVERIFY(QFileInfo(project.applicationLibrary).isRelative());

    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_temp.path()));
    QString error;
    auto engine = engine::Engine::create(project, &error);
    // Restored before any check, so a failing check cannot leave later tests in the temporary
    // folder.
    QVERIFY(QDir::setCurrent(workingFolder));

    QVERIFY2(engine, qPrintable(error));
    QCOMPARE(engine->applicationLibrary(), QFileInfo(QStringLiteral(FAKE_APP_PATH)).absoluteFilePath());
    QCOMPARE(engine->assetFolder(), executableFolder.absoluteFilePath(QStringLiteral("data/assets")));
}

void TestEngine::entryRoutine_data()
{
    QTest::addColumn<QByteArray>("entryPoint");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("expectedEntry");

    // An empty entry point selects the default routine. Arguments with a space and non-ASCII
    // letters check that each arrives whole and decoded as UTF-8.
    QTest::newRow("default routine") << QByteArray()
                                     << QList<QByteArray>{"primero", "--segundo", "dos palabras", "ñandú"}
                                     << QStringLiteral("talvoro_app_main");
    QTest::newRow("named routine, no arguments")
        << QByteArray("fake_alternate_main") << QList<QByteArray>() << QStringLiteral("fake_alternate_main");
}

void TestEngine::entryRoutine()
{
    QFETCH(QByteArray, entryPoint);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, expectedEntry);

    auto hosted = fixture::hostedEngine(QSize(320, 200), fixture::fakeProject(entryPoint, arguments));
    QVERIFY(hosted);
    // Right after creation the routine has not run yet, because it waits for the event loop.
    QVERIFY2(!fixture::entered(*hosted), "the entry routine waits for the event loop");
    // The controller is given physical pixels, while the view reports logical ones. With a ratio
    // of 2 it gets 640x400 and the view still measures 320x200.
    QCOMPARE(hosted->view()->size(), QSize(320, 200));

    QTRY_VERIFY(fixture::entered(*hosted));
    QStringList expected;
    for (const QByteArray& argument : arguments)
        expected.append(QString::fromUtf8(argument));
    QCOMPARE(hosted->view()->property("fakeAppEntry").toString(), expectedEntry);
    // The argument list holds only the project's arguments, with no program name in front.
    QCOMPARE(hosted->view()->property("fakeAppArguments").toStringList(), expected);
    QCOMPARE(hosted->view()->property("fakeAppAssetFolder").toString(), hosted->engine()->assetFolder());
}

void TestEngine::createFails_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("entryPoint");

    // The file is written here so it exists when the row runs; m_temp keeps it for the object's
    // life.
    QFile notALibrary(m_temp.filePath(QStringLiteral("app.so")));
    QVERIFY(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a shared object\n");
    notALibrary.close();

    // The data subfolder is never created, so this path cannot exist.
    QTest::newRow("missing library") << m_temp.filePath(QStringLiteral("data/app.so")) << QByteArray();
    QTest::newRow("not a library") << notALibrary.fileName() << QByteArray();
    // The library loads, but the named routine is absent from it.
    QTest::newRow("no such entry routine") << QStringLiteral(FAKE_APP_PATH) << QByteArray("no_such_routine");
}

void TestEngine::createFails()
{
    QFETCH(QString, library);
    QFETCH(QByteArray, entryPoint);

    engine::EngineProject project = fixture::fakeProject(entryPoint);
    project.applicationLibrary = library;
    QString error;
    QVERIFY(!engine::Engine::create(project, &error));
    // Each failure must also explain itself.
    QVERIFY(!error.isEmpty());
}

void TestEngine::viewControllerRefuses_data()
{
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<QSize>("physicalSize");

    QTest::newRow("no engine") << false << QSize(640, 480);
    QTest::newRow("no width") << true << QSize(0, 480);
    QTest::newRow("no height") << true << QSize(640, 0);
}

void TestEngine::viewControllerRefuses()
{
    QFETCH(bool, withEngine);
    QFETCH(QSize, physicalSize);

    auto engine = withEngine ? engine::Engine::create(fixture::fakeProject()) : nullptr;
    // Confirms the engine exists exactly when the row wants one, so the refusal comes from the
    // size or the missing engine.
    QCOMPARE(bool(engine), withEngine);
    QVERIFY(!engine::ViewController::create(physicalSize.width(), physicalSize.height(), std::move(engine)));
}

void TestEngine::unknownCallsThrow_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("method");

    QTest::newRow("unknown channel") << QStringLiteral("clipboard") << QStringLiteral("getSize");
    QTest::newRow("window_manager") << QString::fromLatin1(engine::kWindowManagerChannel) << QStringLiteral("fly");
    QTest::newRow("screen_retriever") << QString::fromLatin1(engine::kScreenMetricsChannel) << QStringLiteral("fly");
    QTest::newRow("url_launcher") << QString::fromLatin1(engine::kUrlLauncherChannel) << QStringLiteral("fly");
}

void TestEngine::unknownCallsThrow()
{
    QFETCH(QString, channel);
    QFETCH(QString, method);

    auto hosted = fixture::hostedEngine(QSize(320, 200));
    QVERIFY(hosted);
    engine::EngineContext* context = hosted->engine();
    // Covers both an unknown channel and an unknown method on each registered channel.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, context->invokeMethod(channel, method));
}

// The host's case: the window stays hidden until the first frame is drawn.
void TestEngine::firstFrameOfHiddenWindow()
{
    auto hosted = fixture::hostedEngine(QSize(320, 200));
    QVERIFY(hosted);
    // Created after the engine, so it counts only paints from here on.
    PaintCounter paints(hosted->view());

    int calls = 0;
    int paintsBefore = -1;
    bool enteredBefore = false;
    bool visibleBefore = true;
    // Mimics the host: it records the state at the first frame, then shows the window.
    hosted->engine()->setNextFrameCallback([&] {
        ++calls;
        paintsBefore = paints.count;
        enteredBefore = fixture::entered(*hosted);
        visibleBefore = hosted->window->isVisible();
        hosted->window->show();
    });

    QTRY_COMPARE(calls, 1);
    QVERIFY(enteredBefore);
    // The view was already painted while its window was hidden.
    QVERIFY(paintsBefore > 0);
    QVERIFY(!visibleBefore);

    QVERIFY(QTest::qWaitForWindowExposed(hosted->window.get()));
    // Forces a paint after showing. With processEvents flushing anything queued, calls staying at
    // 1 shows the callback runs only once.
    hosted->window->repaint();
    QTRY_VERIFY(paints.count > paintsBefore);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

void TestEngine::nextFrameOfVisibleView()
{
    auto hosted = fixture::hostedEngine(QSize(320, 200));
    QVERIFY(hosted);
    hosted->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(hosted->window.get()));
    QTRY_VERIFY(fixture::entered(*hosted));
    // Lets pending paints finish before counting starts.
    QCoreApplication::processEvents();

    PaintCounter paints(hosted->view());
    int replacedCalls = 0;
    int calls = 0;
    int paintsBefore = -1;
    // Immediately replaced by the next call; replacedCalls staying 0 shows only the latest
    // callback runs.
    hosted->engine()->setNextFrameCallback([&] { ++replacedCalls; });
    hosted->engine()->setNextFrameCallback([&] {
        ++calls;
        paintsBefore = paints.count;
    });

    QTRY_COMPARE(calls, 1);
    QVERIFY(paintsBefore > 0);
    hosted->view()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    QCOMPARE(replacedCalls, 0);
}

// The host offers each message of its window to the plug-ins in the order
// they registered; the first to handle it answers, the others never see it.
void TestEngine::topLevelMessages_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<qintptr>("result");
    QTest::addColumn<QStringList>("asked");

    // Message 1 is claimed by both handlers. "first" answers 11, so "second" is never asked.
    QTest::newRow("both would: the first answers") << 1 << true << qintptr(11) << QStringList{"first"};
    QTest::newRow("the second only") << 2 << true << qintptr(22) << QStringList{"first", "second"};
    QTest::newRow("nobody") << 3 << false << qintptr(-1) << QStringList{"first", "second"};
}

void TestEngine::topLevelMessages()
{
    QFETCH(int, message);
    QFETCH(bool, handled);
    QFETCH(qintptr, result);
    QFETCH(QStringList, asked);

    auto hosted = fixture::hostedEngine(QSize(320, 200));
    QVERIFY(hosted);
    QStringList seen;
    // Makes a handler that records its name whenever asked. It claims only the listed message
    // numbers, read through the int that offered points to, and writes its answer for those.
    auto handler = [&seen](const QString& name, QList<int> claims, qintptr answer) {
        return [&seen, name, claims, answer](void* offered, qintptr* out) {
            seen.append(name);
            if (!claims.contains(*static_cast<int*>(offered)))
                return false;
            *out = answer;
            return true;
        };
    };
    engine::Engine* e = hosted->engine();
    // Registration order fixes the order in which handlers are asked.
    e->registrarForPlugin(QStringLiteral("first"))->addTopLevelMessageHandler(handler("first", {1}, 11));
    e->registrarForPlugin(QStringLiteral("second"))->addTopLevelMessageHandler(handler("second", {1, 2}, 22));

    // Starts at -1 so an unhandled message shows up as an untouched answer, matching row three.
    qintptr answer = -1;
    QCOMPARE(e->handleTopLevelMessage(&message, &answer), handled);
    QCOMPARE(answer, result);
    QCOMPARE(seen, asked);
}

// ICU falls back to its root data, without an error, for a locale it has no
// data for: what a missing data library looks like to the application.
void TestEngine::icuLocaleData_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("usable");

    QTest::newRow("Spanish") << QByteArray(engine::kIcuCheckLocale) << true;
    QTest::newRow("Mexican Spanish") << QByteArray("es_MX") << true;
    QTest::newRow("no such language") << QByteArray("zz") << false;
    // A known country does not make up for an unknown language.
    QTest::newRow("no such language, known country") << QByteArray("qq_MX") << false;
}

void TestEngine::icuLocaleData()
{
    QFETCH(QByteArray, locale);
    QFETCH(bool, usable);

    QString error;
    QCOMPARE(engine::icuFormatsDates(locale.constData(), &error), usable);
    // The error is empty exactly when the locale is usable. An unusable one must also name the
    // locale.
    QCOMPARE(error.isEmpty(), usable);
    if (!usable)
        QVERIFY2(error.contains(QString::fromLatin1(locale)), qPrintable(error));
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
