#include "engine_window.h"

#include "../dpi.h"
#include "../window_constants.h"

#include <engine/plugins.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <cstdio>

// Off by default, so that a failed start prints its one line only;
// QT_LOGGING_RULES="talvoro.host.info=true" shows the reason.
Q_LOGGING_CATEGORY(lcHost, "talvoro.host", QtWarningMsg)

namespace host {

namespace {

// The main window is a window to screen readers, named by its title.
QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<EngineWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

EngineWindow::EngineWindow()
{
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    // Qt's logical pixels already carry the screen's scale. The frame is
    // the window manager's, so the size is the client area's.
    move(kWindowX, kWindowY);
    resize(kWindowWidth, kWindowHeight);
}

EngineWindow::~EngineWindow()
{
    // The view (and the application's widgets in it) and the engine go
    // before this window's own children.
    m_controller.reset();
}

bool EngineWindow::start(const engine::EngineProject& project)
{
    QString error;
    auto engine = engine::Engine::create(project, &error);
    if (!engine) {
        qCInfo(lcHost).noquote() << error;
        return false;
    }

    const double scale = devicePixelRatioF();
    m_controller
        = engine::ViewController::create(toPhysical(width(), scale), toPhysical(height(), scale), std::move(engine));
    if (!m_controller) {
        qCInfo(lcHost, "The view could not be created.");
        return false;
    }

    engine::Engine* running = m_controller->engine();
    engine::ScreenRetrieverPlugin::registerWith(
        running->registrarForPlugin(QString::fromLatin1(engine::kScreenMetricsChannel)));
    engine::UrlLauncherPlugin::registerWith(
        running->registrarForPlugin(QString::fromLatin1(engine::kUrlLauncherChannel)));
    engine::WindowManagerPlugin::registerWith(
        running->registrarForPlugin(QString::fromLatin1(engine::kWindowManagerChannel)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The application sets the window's minimum size, not its content's layout.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_controller->view());

    // Shown with its first frame, never as an empty window.
    running->setNextFrameCallback([this] {
        if (qEnvironmentVariableIsSet("TALVORO_TRACE_STARTUP"))
            std::fputs("talvoro: first frame\n", stderr); // for the start-up benchmark
        showNormal();
    });
    return true;
}

} // namespace host
