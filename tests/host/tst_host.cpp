// The host's shared pieces, and the Talvoro executable run as a process from
// a folder of its own, with and without an application library in data/.
#include "dpi.h"
#include "engine_project.h"
#include "window_constants.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/resource.h>

namespace {

// A copy of the executable in a fresh folder; the data folder is the test's to fill.
// Linked, it is laid out as installed: the program in lib/talvoro/, started
// through the link bin/Talvoro.
struct Installation {
    // Removed, with the copied executable and the data folder, when the Installation is destroyed.
    QTemporaryDir folder;
    QString home;       // the folder of the real executable
    QString executable; // what is started

    // Unlinked, home is the temporary folder and executable is home/Talvoro. Linked, home is
    // lib/talvoro and executable is bin/Talvoro. Members initialise in declaration order, so
    // folder exists before home, and home before executable.
    explicit Installation(bool linked = false)
        : home(linked ? folder.filePath(QStringLiteral("lib/talvoro")) : folder.path()),
          executable(linked ? folder.filePath(QStringLiteral("bin/Talvoro")) : home + QStringLiteral("/Talvoro"))
    {
        QDir(folder.path()).mkpath(home);
        // Copy and link failures are not reported here; each test checks that the executable
        // exists.
        QFile::copy(QStringLiteral(TALVORO_PATH), home + QStringLiteral("/Talvoro"));
        if (linked) {
            QDir(folder.path()).mkpath(QStringLiteral("bin"));
            // The link target is relative to bin, so it resolves wherever the temporary folder
            // lies.
            QFile::link(QStringLiteral("../lib/talvoro/Talvoro"), executable);
        }
    }

    // Also true if the data folder already exists.
    bool makeData() const { return QDir(home).mkpath(QStringLiteral("data")); }
    QString appLibrary() const { return home + QStringLiteral("/data/app.so"); }
};

// exitCode stays -1 after a time-out or a crash, which no test expects.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Run from a working folder other than the executable's. A desktop session
// always has a runtime folder; without one Qt warns on standard error.
Run run(const Installation& installation, const QStringList& arguments, const std::function<void()>& childSetUp = {})
{
    // A fresh runtime folder per run, readable only by its owner. Qt warns on other permissions,
    // and failsWithoutApplication compares standard error exactly.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(environment);
    // With the temporary folder as the working folder, the relative data/ paths resolve only if
    // the host finds data beside its own executable.
    process.setWorkingDirectory(QDir::tempPath());
    // The modifier runs in the child between fork and exec, so limits set there apply only to the
    // child.
    if (childSetUp)
        process.setChildProcessModifier(childSetUp);
    process.start(installation.executable, arguments);
    Run result;
    // After 20 s the child is killed and reaped, and the result keeps -1 with empty output.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A process ended by a signal is not a normal exit, so it leaves exitCode at -1.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestHost : public QObject {
    Q_OBJECT

private slots:
    void physicalPixels_data();
    void physicalPixels();
    void dataFolderProject();
    void failsWithoutApplication_data();
    void failsWithoutApplication();
    void showsTheApplication_data();
    void showsTheApplication();
    void fileSizeLimitFailsWrites();
    void windowForScreenReaders();
};

void TestHost::physicalPixels_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("logical");
    QTest::addColumn<int>("physical");

    // The scale is dpi / 96. For example, at 120 dpi, 1280 becomes 1600, and 1279 × 1.25 = 1598.75
    // truncates to 1598. At 144 dpi, 10 becomes 15.
    QTest::newRow("96 dpi") << 96 << 1280 << 1280;
    QTest::newRow("120 dpi") << 120 << 1280 << 1600;
    QTest::newRow("144 dpi") << 144 << 720 << 1080;
    QTest::newRow("168 dpi") << 168 << 1280 << 2240;
    QTest::newRow("truncated") << 120 << 1279 << 1598;
    QTest::newRow("origin") << 144 << 10 << 15;
}

void TestHost::physicalPixels()
{
    QFETCH(int, dpi);
    QFETCH(int, logical);
    QFETCH(int, physical);

    QCOMPARE(host::toPhysical(logical, host::scaleForDpi(dpi)), physical);
}

void TestHost::dataFolderProject()
{
    // The project's paths are relative to the working folder, no entry point is named, and each
    // argument is passed on as UTF-8 bytes; the last one is compared as its UTF-8 encoding.
    const engine::EngineProject project
        = host::dataFolderProject({QStringLiteral("--semana"), QStringLiteral("12"), QStringLiteral("Peñón")});
    QCOMPARE(project.assetFolder, QStringLiteral("data/assets"));
    QCOMPARE(project.applicationLibrary, QStringLiteral("data/app.so"));
    QVERIFY(project.entryPoint.isEmpty());
    QCOMPARE(project.arguments, (QList<QByteArray>{"--semana", "12", "Pe\xc3\xb1\xc3\xb3n"}));
}

void TestHost::failsWithoutApplication_data()
{
    QTest::addColumn<bool>("dataFolder");
    QTest::addColumn<QByteArray>("appLibrary"); // the contents of data/app.so, if any

    QTest::newRow("no data folder") << false << QByteArray();
    QTest::newRow("empty data folder") << true << QByteArray();
    QTest::newRow("not a library") << true
                                   << QByteArray("\x7f"
                                                 "ELF but not really");
}

void TestHost::failsWithoutApplication()
{
    QFETCH(bool, dataFolder);
    QFETCH(QByteArray, appLibrary);

    Installation installation;
    QVERIFY(QFile::exists(installation.executable));
    if (dataFolder)
        QVERIFY(installation.makeData());
    // Empty contents mean no file is written, so the "empty data folder" row has the folder but no
    // library.
    if (!appLibrary.isEmpty()) {
        QFile file(installation.appLibrary());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(appLibrary);
    }

    const Run result = run(installation, {QStringLiteral("--report-and-close")});
    QCOMPARE(result.exitCode, 1);
    // Together these comparisons require the failure message to be exactly this line and nothing
    // more on standard error.
    QCOMPARE(result.err, QByteArray(host::kStartFailureMessage));
    QCOMPARE(result.err, QByteArray("Failed to create view controller.\n"));
    QVERIFY(result.out.isEmpty());
}

void TestHost::showsTheApplication_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("window");

    QTest::newRow("host's window") << false
                                   << QStringList{QStringLiteral("--report-and-close"), QStringLiteral("dos palabras"),
                                                  QStringLiteral("ñandú")}
                                   << QStringLiteral("visible 1280x720 min 0x0");
    QTest::newRow("set up by the application")
        << false << QStringList{QStringLiteral("--window-setup"), QStringLiteral("--report-and-close")}
        << QStringLiteral("visible 900x700 min 800x600");
    // "data" lies beside the real executable, not beside the link.
    QTest::newRow("started through a link, as installed")
        << true << QStringList{QStringLiteral("--report-and-close")} << QStringLiteral("visible 1280x720 min 0x0");
}

void TestHost::showsTheApplication()
{
    QFETCH(bool, linked);
    QFETCH(QStringList, arguments);
    QFETCH(QString, window);

    Installation installation(linked);
    QVERIFY(QFile::exists(installation.executable));
    QVERIFY(installation.makeData());
    QVERIFY(QFile::copy(QStringLiteral(FAKE_APP_PATH), installation.appLibrary()));

    const Run result = run(installation, arguments);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // Standard output must be exactly the arguments joined by '|', then the window line and the
    // host's title. For example, the first row must report "arguments --report-and-close|dos
    // palabras|ñandú", so an argument containing a space arrives whole.
    QCOMPARE(QString::fromUtf8(result.out),
             QStringLiteral("arguments %1\n%2 title %3\n")
                 .arg(arguments.join(QLatin1Char('|')), window, QString::fromUtf8(host::kWindowTitle)));
}

// Under a file-size limit a write past it must fail as a write, so that the
// application can report it, instead of ending the process.
void TestHost::fileSizeLimitFailsWrites()
{
    Installation installation;
    QVERIFY(installation.makeData());
    QVERIFY(QFile::copy(QStringLiteral(FAKE_APP_PATH), installation.appLibrary()));
    QTemporaryDir output;
    const QString file = output.filePath(QStringLiteral("grande.bin"));

    // Caps files at 4096 bytes, soft and hard. By default, exceeding the cap delivers SIGXFSZ,
    // which ends the process and would leave exitCode at -1.
    const Run result = run(installation, {QStringLiteral("--write=") + file}, [] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    QVERIFY2(result.exitCode == 0, "the process ended on the file-size limit");
    // The fake application reports the failed write on standard output.
    QVERIFY2(result.out.startsWith("write failed: "), result.out.constData());
}

// Screen readers meet a window named by its title, not a bare container.
void TestHost::windowForScreenReaders()
{
    Installation installation;
    QVERIFY(installation.makeData());
    QVERIFY(QFile::copy(QStringLiteral(FAKE_APP_PATH), installation.appLibrary()));

    const Run result = run(installation, {QStringLiteral("--report-and-close"), QStringLiteral("--report-accessible")});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QList<QByteArray> lines = result.out.split('\n');
    // value(2) gives an empty array if there are fewer lines, so a short output fails the
    // comparison instead of indexing past the end.
    QCOMPARE(lines.value(2), QByteArray("accessible Window ") + host::kWindowTitle);
}

// The test process itself needs no GUI; the windows live in the child processes.
QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
