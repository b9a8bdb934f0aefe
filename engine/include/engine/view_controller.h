// Owns the view the application draws into, and the engine that runs it.
#pragma once

#include <engine/engine.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace engine {

class ViewController {
public:
    // Creates the view at the given size in physical pixels and takes the
    // engine. The entry routine runs from the event loop, so the caller can
    // register plug-ins and place the view first. Null on failure.
    static std::unique_ptr<ViewController> create(int physicalWidth, int physicalHeight,
                                                  std::unique_ptr<Engine> engine);
    // Destroys the view, then the engine.
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, a plain widget; the host places it in its window.
    QWidget* view() const { return m_view; }
    Engine* engine() const { return m_engine.get(); }

private:
    ViewController(QWidget* view, std::unique_ptr<Engine> engine);

    std::unique_ptr<Engine> m_engine;
    QPointer<QWidget> m_view; // the host's window may have deleted it already
};

} // namespace engine
