// A window around an engine that runs the fake application, as a host builds it.
#pragma once

#include <engine/plugins.h>
#include <engine/view_controller.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace fixture {

inline engine::EngineProject fakeProject(const QByteArray& entryPoint = {}, const QList<QByteArray>& arguments = {})
{
    engine::EngineProject project;
    project.assetFolder = QStringLiteral("data/assets");
    project.applicationLibrary = QStringLiteral(FAKE_APP_PATH);
    project.entryPoint = entryPoint;
    project.arguments = arguments;
    return project;
}

struct HostedEngine {
    // Declared first, destroyed last: the controller takes its view out of it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<engine::ViewController> controller;

    engine::Engine* engine() const { return controller->engine(); }
    QWidget* view() const { return controller->view(); }

    QVariant call(const char* channel, const char* method, const QVariantMap& arguments = {}) const
    {
        return engine()->invokeMethod(QString::fromLatin1(channel), QString::fromLatin1(method), arguments);
    }

    ~HostedEngine() { controller.reset(); }
};

// The window stays hidden; the entry routine runs at the next turn of the event loop.
inline std::unique_ptr<HostedEngine> hostedEngine(QSize logicalSize,
                                                  const engine::EngineProject& project = fakeProject())
{
    auto hosted = std::make_unique<HostedEngine>();
    hosted->window->resize(logicalSize);
    auto engine = engine::Engine::create(project);
    if (!engine)
        return nullptr;
    const qreal ratio = hosted->window->devicePixelRatioF();
    hosted->controller = engine::ViewController::create(int(logicalSize.width() * ratio),
                                                        int(logicalSize.height() * ratio), std::move(engine));
    if (!hosted->controller)
        return nullptr;
    auto* e = hosted->engine();
    engine::ScreenRetrieverPlugin::registerWith(
        e->registrarForPlugin(QString::fromLatin1(engine::kScreenMetricsChannel)));
    engine::UrlLauncherPlugin::registerWith(e->registrarForPlugin(QString::fromLatin1(engine::kUrlLauncherChannel)));
    engine::WindowManagerPlugin::registerWith(
        e->registrarForPlugin(QString::fromLatin1(engine::kWindowManagerChannel)));
    auto* layout = new QVBoxLayout(hosted->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(hosted->view());
    return hosted;
}

// Whether the fake application's entry routine has run in the view.
inline bool entered(const HostedEngine& hosted)
{
    return hosted.view()->property("fakeAppEntry").isValid();
}

} // namespace fixture
