#include <engine/engine.h>
#include <engine/icu_check.h>

#include "screen_probe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcEngine, "talvoro.engine")

namespace engine {

namespace {

// Relative to the executable's folder, so starting the program from
// elsewhere (a shortcut, a terminal in another folder) finds the same files.
QString resolvePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path));
}

// Reports the paint events of the view and its children while a next-frame
// callback is pending. It watches the whole application because children
// that cover the view can spare the view itself its paint event.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<void(QWidget*)> onPaint) : m_onPaint(std::move(onPaint)) { }

    void setWatching(bool on)
    {
        if (on == m_watching)
            return;
        m_watching = on;
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_onPaint(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_onPaint;
    bool m_watching = false;
};

} // namespace

struct Engine::Private {
    QLibrary library;
    EntryPoint entry = nullptr;
    QString assetFolder;
    QList<QByteArray> arguments;
    std::vector<const char*> argv; // into `arguments`, null-terminated

    QPointer<QWidget> view;
    bool entered = false;

    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars;
    std::map<QString, MethodHandler> handlers;
    std::vector<TopLevelMessageHandler> messageHandlers;

    std::function<void()> nextFrame;
    quint64 frameRequest = 0; // tells a frame seen for a replaced callback
    bool frameSeen = false;
    PaintWatcher watcher{[this](QWidget* widget) { onPaint(widget); }};

    void onPaint(QWidget* widget);
    void requestFrame();
    void deliverFrame(quint64 request);
};

void Engine::Private::onPaint(QWidget* widget)
{
    if (!nextFrame || frameSeen || !entered || !view)
        return;
    if (widget == view || view->isAncestorOf(widget)) {
        frameSeen = true;
        // Queued: the whole frame is painted before the callback runs.
        QMetaObject::invokeMethod(
            &watcher, [this, request = frameRequest] { deliverFrame(request); }, Qt::QueuedConnection);
    }
}

void Engine::Private::requestFrame()
{
    QTimer::singleShot(0, &watcher, [this] {
        if (!nextFrame || frameSeen || !entered || !view)
            return;
        if (view->isVisible() && view->window()->testAttribute(Qt::WA_Mapped)) {
            view->update();
        } else {
            // A view that is not on screen (hidden, or shown inside a window
            // that is still hidden) never paints, and the host shows its
            // window only after the first frame: draw that frame off screen.
            view->grab();
        }
    });
}

void Engine::Private::deliverFrame(quint64 request)
{
    if (request != frameRequest)
        return;
    frameSeen = false;
    watcher.setWatching(false);
    if (auto callback = std::exchange(nextFrame, nullptr))
        callback();
}

void PluginRegistrar::addMethodHandler(const QString& channel, MethodHandler handler)
{
    m_engine->d->handlers[channel] = std::move(handler);
}

void PluginRegistrar::addTopLevelMessageHandler(TopLevelMessageHandler handler)
{
    m_engine->d->messageHandlers.push_back(std::move(handler));
}

QWidget* PluginRegistrar::view() const
{
    return m_engine->view();
}

QWidget* PluginRegistrar::window() const
{
    QWidget* view = m_engine->view();
    return view ? view->window() : nullptr;
}

Engine::Engine(std::unique_ptr<Private> d) : d(std::move(d))
{
}

// The application library is never unloaded: objects it created (widgets
// parented elsewhere, queued events, static destructors) may outlive the
// engine, and their code must stay mapped until the process ends.
Engine::~Engine()
{
    d->watcher.setWatching(false);
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };

    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("The engine needs a QApplication."));

    // Every screen formats dates and numbers with ICU: without its data the
    // application would show wrong texts rather than fail.
    if (QString icuError; !icuFormatsDates(kIcuCheckLocale, &icuError))
        return fail(icuError);

    const QString libraryPath = resolvePath(project.applicationLibrary);
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isFile())
        return fail(QStringLiteral("Application library not found: %1").arg(libraryPath));

    auto d = std::make_unique<Private>();
    d->library.setFileName(libraryPath);
    d->library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!d->library.load())
        return fail(QStringLiteral("Cannot load the application library: %1").arg(d->library.errorString()));

    const QByteArray entryName = project.entryPoint.isEmpty() ? QByteArray(kDefaultEntryPoint) : project.entryPoint;
    d->entry = reinterpret_cast<EntryPoint>(d->library.resolve(entryName.constData()));
    if (!d->entry)
        return fail(QStringLiteral("The application library has no entry routine %1: %2")
                        .arg(QString::fromLatin1(entryName), d->library.errorString()));

    d->assetFolder = resolvePath(project.assetFolder);
    d->arguments = project.arguments;
    for (const QByteArray& argument : d->arguments)
        d->argv.push_back(argument.constData());
    d->argv.push_back(nullptr);

    return std::unique_ptr<Engine>(new Engine(std::move(d)));
}

PluginRegistrar* Engine::registrarForPlugin(const QString& name)
{
    auto& registrar = d->registrars[name];
    if (!registrar)
        registrar.reset(new PluginRegistrar(this, name));
    return registrar.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    d->nextFrame = std::move(callback);
    ++d->frameRequest;
    d->frameSeen = false;
    d->watcher.setWatching(bool(d->nextFrame));
    if (d->nextFrame)
        d->requestFrame();
}

// Qt reads the system's font list once per process and has no public way to
// read it again; fonts installed while the program runs show after a restart.
// The application's own fonts come from its asset folder and are unaffected.
void Engine::reloadSystemFonts()
{
}

QString Engine::applicationLibrary() const
{
    return d->library.fileName();
}

QWidget* Engine::view() const
{
    return d->view;
}

QString Engine::assetFolder() const
{
    return d->assetFolder;
}

QVariant Engine::invokeMethod(const QString& channel, const QString& method, const QVariantMap& arguments)
{
    const auto handler = d->handlers.find(channel);
    if (handler == d->handlers.end())
        throw std::runtime_error("No plug-in on channel " + channel.toStdString());
    // A copy: the handler may replace itself while it runs.
    const MethodHandler call = handler->second;
    return call(method, arguments);
}

bool Engine::handleTopLevelMessage(void* message, qintptr* result)
{
    for (const TopLevelMessageHandler& handler : d->messageHandlers) {
        if (handler(message, result))
            return true;
    }
    return false;
}

void Engine::attachView(QWidget* view)
{
    d->view = view;
}

void Engine::runEntryPoint()
{
    if (d->entered || !d->view)
        return;
    d->entered = true;
    try {
        d->entry(this, int(d->arguments.size()), d->argv.data());
    } catch (const std::exception& e) {
        qCCritical(lcEngine, "The application's entry routine failed: %s", e.what());
    }
    if (d->nextFrame)
        d->requestFrame();
    ScreenProbe::startIfAsked(&d->watcher);
}

} // namespace engine
