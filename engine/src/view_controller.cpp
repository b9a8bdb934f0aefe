/*
 * Creates the widget for an engine's view, sized from physical pixels, attaches it to the engine
 * and owns both. The entry point runs on the next event-loop pass, and destruction deletes the
 * view before the engine.
 */
#include <engine/view_controller.h>

#include <QApplication>
#include <QTimer>

namespace engine {

ViewController::ViewController(QWidget* view, std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine)), m_view(view)
{
}

std::unique_ptr<ViewController> ViewController::create(int physicalWidth, int physicalHeight,
                                                       std::unique_ptr<Engine> engine)
{
    // Refused when the engine already has a view or a size is not positive.
    if (!engine || engine->view() || physicalWidth <= 0 || physicalHeight <= 0)
        return nullptr;

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("engineView"));
    const qreal ratio = view->devicePixelRatioF();
    // Physical size divided by the device pixel ratio, at least 1: 1500x900 at ratio 1.5 gives
    // 1000x600.
    view->resize(qMax(1, qRound(physicalWidth / ratio)), qMax(1, qRound(physicalHeight / ratio)));
    engine->attachView(view);

    std::unique_ptr<ViewController> controller(new ViewController(view, std::move(engine)));
    QTimer::singleShot(0, view, [engine = controller->engine()] { engine->runEntryPoint(); });
    return controller;
}

ViewController::~ViewController()
{
    // The application's widgets live in the view; they go before the engine.
    delete m_view.data();
    m_engine.reset();
}

} // namespace engine
