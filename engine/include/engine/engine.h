// The engine: loads the application library and runs its entry routine in a view.
#pragma once

#include <engine/engine_context.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace engine {

// What to load. Relative paths are taken from the folder of the running
// executable, never from the working directory.
struct EngineProject {
    QString assetFolder;
    QString applicationLibrary;
    QByteArray entryPoint;       // empty: kDefaultEntryPoint
    QList<QByteArray> arguments; // UTF-8, without the program path
};

// Answers one method call of a plug-in channel. Throws std::runtime_error for
// a method the plug-in does not know.
using MethodHandler = std::function<QVariant(const QString& method, const QVariantMap& arguments)>;

// Offered a message of the host's top-level window, in the platform's own
// form (an MSG on Windows). True when it handled the message, whose result
// it then wrote to *result.
using TopLevelMessageHandler = std::function<bool(void* message, qintptr* result)>;

class Engine;

// A plug-in's handle on the engine: its channels, the view and its window.
class PluginRegistrar {
public:
    QString pluginName() const { return m_name; }
    void addMethodHandler(const QString& channel, MethodHandler handler);
    void addTopLevelMessageHandler(TopLevelMessageHandler handler);
    Engine* engine() const { return m_engine; }
    QWidget* view() const;
    // The top-level window that holds the view; null before there is a view.
    // On Windows that window is the host's, not Qt's: this gives the view
    // itself, and the Windows plug-ins reach the host's window through Win32.
    QWidget* window() const;

private:
    friend class Engine;
    PluginRegistrar(Engine* engine, QString name) : m_engine(engine), m_name(std::move(name)) { }

    Engine* m_engine;
    QString m_name;
};

class Engine final : public EngineContext {
public:
    // Checks that ICU has its locale data, loads the application library and
    // resolves its entry routine. Null on failure, with the reason in *error
    // when given.
    static std::unique_ptr<Engine> create(const EngineProject& project, QString* error = nullptr);
    ~Engine() override;

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The registrar for a plug-in, created on first request and owned by the engine.
    PluginRegistrar* registrarForPlugin(const QString& name);

    // Called once, after the view has drawn its next frame. A new callback
    // replaces a pending one; an empty one cancels it.
    void setNextFrameCallback(std::function<void()> callback);

    // Reads the system's fonts again after the system reports a change. It
    // does nothing, on Linux and on Windows alike: Qt has no public way to
    // re-read them in a running process.
    void reloadSystemFonts();

    // Offers a message of the host's top-level window to the plug-ins, in the
    // order they registered; the first that handles it ends the round.
    bool handleTopLevelMessage(void* message, qintptr* result);

    // Absolute path of the loaded application library.
    QString applicationLibrary() const;

    QWidget* view() const override;
    QString assetFolder() const override;
    QVariant invokeMethod(const QString& channel, const QString& method, const QVariantMap& arguments = {}) override;

private:
    friend class PluginRegistrar;
    friend class ViewController;
    struct Private;

    explicit Engine(std::unique_ptr<Private> d);
    void attachView(QWidget* view);
    void runEntryPoint();

    std::unique_ptr<Private> d;
};

} // namespace engine
