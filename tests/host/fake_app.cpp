// Test equipment: a small application library for the engine and host tests.
// It leaves what it received on the view, draws a label, and on request drives
// the window_manager channel and reports the shown window on standard output.
//   --window-setup        minimum 800x600, size 900x700, centred, before the first frame
//   --report-and-close    prints "arguments A|B|...", and once shown "visible WxH min WxH title T",
//                         then closes the window
//   --report-accessible   with --report-and-close: also "accessible ROLE NAME" of the top-level window
//   --grab=FILE           once shown: saves a picture of the screen to FILE first
//   --write=FILE          writes 64 KiB to FILE, prints "written" or "write failed: REASON", and quits
#include <engine/engine_context.h>

#include <QAccessible>
#include <QFile>
#include <QMetaEnum>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

QString sizeText(const QVariant& size)
{
    const QVariantMap map = size.toMap();
    return QStringLiteral("%1x%2")
        .arg(map.value(QStringLiteral("width")).toInt())
        .arg(map.value(QStringLiteral("height")).toInt());
}

void report(engine::EngineContext* context, QWidget* view)
{
    const QString channel = QString::fromLatin1(engine::kWindowManagerChannel);
    const QString line
        = QStringLiteral("%1 %2 min %3 title %4\n")
              .arg(context->invokeMethod(channel, QStringLiteral("isVisible")).toBool() ? QStringLiteral("visible")
                                                                                        : QStringLiteral("hidden"),
                   sizeText(context->invokeMethod(channel, QStringLiteral("getSize"))),
                   sizeText(context->invokeMethod(channel, QStringLiteral("getMinimumSize"))),
                   view->window()->windowTitle());
    std::fputs(line.toUtf8().constData(), stdout);
    if (view->property("fakeAppArguments").toStringList().contains(QStringLiteral("--report-accessible"))) {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view->window());
        const QString accessible
            = QStringLiteral("accessible %1 %2\n")
                  .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(window->role())),
                       window->text(QAccessible::Name));
        std::fputs(accessible.toUtf8().constData(), stdout);
    }
    std::fflush(stdout);
}

// Acts once the application's content is painted on screen, that is after
// the first frame and the host's showing of its window.
class ShownWatcher : public QObject {
public:
    ShownWatcher(engine::EngineContext* context, QWidget* content, bool reportAndClose, QString grabFile)
        : QObject(content), m_context(context), m_view(context->view()), m_reportAndClose(reportAndClose),
          m_grabFile(std::move(grabFile))
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && static_cast<QWidget*>(watched)->isVisible() && !m_done) {
            m_done = true;
            QTimer::singleShot(0, this, [this] { shown(); });
        }
        return false;
    }

private:
    void shown()
    {
        if (m_reportAndClose)
            report(m_context, m_view);
        if (m_grabFile.isEmpty()) {
            finish();
            return;
        }
        // Gives the display server time to put the window on screen.
        QTimer::singleShot(500, this, [this] {
            m_view->screen()->grabWindow(0).save(m_grabFile);
            finish();
        });
    }

    void finish()
    {
        if (m_reportAndClose)
            m_view->window()->close();
    }

    engine::EngineContext* m_context;
    QWidget* m_view;
    bool m_reportAndClose;
    QString m_grabFile;
    bool m_done = false;
};

void setUpWindow(engine::EngineContext* context)
{
    const QString channel = QString::fromLatin1(engine::kWindowManagerChannel);
    context->invokeMethod(channel, QStringLiteral("ensureInitialized"));
    context->invokeMethod(channel, QStringLiteral("setTitleBarStyle"),
                          {{QStringLiteral("titleBarStyle"), QStringLiteral("normal")},
                           {QStringLiteral("windowButtonVisibility"), true}});
    context->invokeMethod(channel, QStringLiteral("setMinimumSize"),
                          {{QStringLiteral("width"), 800}, {QStringLiteral("height"), 600}});
    context->invokeMethod(channel, QStringLiteral("setSize"),
                          {{QStringLiteral("width"), 900}, {QStringLiteral("height"), 700}});
    context->invokeMethod(channel, QStringLiteral("waitUntilReadyToShow"), {{QStringLiteral("center"), true}});
    context->invokeMethod(channel, QStringLiteral("show"));
    context->invokeMethod(channel, QStringLiteral("focus"));
}

void start(engine::EngineContext* context, int argc, const char* const* argv, const char* entry)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));

    const bool reportAndClose = arguments.contains(QStringLiteral("--report-and-close"));
    if (reportAndClose) {
        std::fputs(("arguments " + arguments.join(QLatin1Char('|')) + "\n").toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

    QWidget* view = context->view();
    view->setProperty("fakeAppEntry", QString::fromLatin1(entry));
    view->setProperty("fakeAppArguments", arguments);
    view->setProperty("fakeAppAssetFolder", context->assetFolder());

    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(QStringLiteral("Talvoro de prueba"), view);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    layout->addWidget(label);

    QString grabFile;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("--grab=")))
            grabFile = argument.mid(7);
    }
    if (reportAndClose || !grabFile.isEmpty())
        new ShownWatcher(context, label, reportAndClose, grabFile);

    for (const QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("--write="))) {
            QFile file(argument.mid(8));
            const QByteArray bytes(64 * 1024, 'x');
            const bool written
                = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
            std::fputs(written ? "written\n" : ("write failed: " + file.errorString() + "\n").toUtf8().constData(),
                       stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

    // After the watcher: the set-up may show the window at once.
    if (arguments.contains(QStringLiteral("--window-setup")))
        setUpWindow(context);
}

} // namespace

extern "C" Q_DECL_EXPORT void talvoro_app_main(engine::EngineContext* context, int argc, const char* const* argv)
{
    start(context, argc, argv, engine::kDefaultEntryPoint);
}

// A second entry routine, chosen by name in the project.
extern "C" Q_DECL_EXPORT void fake_alternate_main(engine::EngineContext* context, int argc, const char* const* argv)
{
    start(context, argc, argv, "fake_alternate_main");
}
