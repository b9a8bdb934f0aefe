// The application library's entry routine, run by the engine in the host's view.
#include "backend/trusted_authorities.h"
#include "base/formats.h"
#include "base/internationalization.h"
#include "base/local_time.h"
#include "base/theme.h"
#include "shell/my_app.h"

#include <engine/engine_context.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <functional>

namespace {

void warn(const char* text)
{
    std::fprintf(stderr, "Talvoro: %s\n", text);
}

// Runs a task once, after the first paint of a widget.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> task) : QObject(widget), task_(std::move(task))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, task_);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> task_;
};

// Poppins from the asset folder; without it the system's font stands in. The
// upright faces load now; the italic ones, which no text of the first frame
// uses, after the view's first paint.
void loadFonts(const QString& assetFolder, QWidget* view)
{
    const QDir fonts(QDir(assetFolder).filePath(QStringLiteral("fonts")));
    bool loaded = false;
    QStringList italics;
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        if (file.contains(QLatin1String("Italic")))
            italics << fonts.filePath(file);
        else
            loaded |= QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0;
    }
    if (!loaded) {
        warn("no se pudo cargar la fuente Poppins; se usa la fuente del sistema");
        return;
    }
    QFont font(QStringLiteral("Poppins"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    // Before the event loop runs, Qt tells no widget of a new application font,
    // and the view exists already: left alone it keeps the system font, which
    // every page built inside it would inherit.
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(view->window(), &fontChange);
    new AfterFirstPaint(view, [italics] {
        for (const QString& file : italics)
            QFontDatabase::addApplicationFont(file);
    });
}

// The toolkit's default theme, light, in every theme mode.
void applyBaseTheme()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// Window steps once the window is ready, each waited for before the next; a
// failure stops the rest and the window keeps what it has.
void whenReadyToShow(engine::EngineContext* context)
{
    const QString wm = QString::fromLatin1(engine::kWindowManagerChannel);
    try {
        context->invokeMethod(wm, QStringLiteral("waitUntilReadyToShow"), {{QStringLiteral("center"), true}});
        context->invokeMethod(wm, QStringLiteral("setMinimumSize"), {{"width", 800}, {"height", 600}});
        context->invokeMethod(wm, QStringLiteral("setSize"), {{"width", 800}, {"height", 700}});
        context->invokeMethod(wm, QStringLiteral("center"));
        context->invokeMethod(wm, QStringLiteral("setTitleBarStyle"),
                              {{"titleBarStyle", QStringLiteral("normal")}, {"windowButtonVisibility", true}});
        context->invokeMethod(wm, QStringLiteral("show"));
        context->invokeMethod(wm, QStringLiteral("focus"));
    } catch (const std::exception& error) {
        warn(error.what());
    }
}

} // namespace

extern "C" Q_DECL_EXPORT void talvoro_app_main(engine::EngineContext* context, int, const char* const*)
{
    pinLocalTimeZone();
    trusted_authorities::prepare();                  // the TLS library loads while the window is built
    formats::prepareDateSkeleton("yMMMMd", "es_MX"); // the home screen's dates
    // Names first: they decide where the preference store lives.
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvoro"));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(MyApp::kTitle));
    QLocale::setDefault(QLocale(QLocale::Spanish));

    FFTheme::initialize();
    try {
        context->invokeMethod(QString::fromLatin1(engine::kWindowManagerChannel), QStringLiteral("ensureInitialized"));
    } catch (const std::exception& error) {
        warn(error.what());
    }
    // Sent without waiting: the root starts now, the window steps run from the event loop.
    QTimer::singleShot(0, context->view(), [context] { whenReadyToShow(context); });

    applyBaseTheme();
    loadFonts(context->assetFolder(), context->view());
    if (!installPlatformTranslations(context->assetFolder()))
        warn("no se encontraron las traducciones de Qt al español");

    auto* layout = new QVBoxLayout(context->view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MyApp(context->view()));
}
