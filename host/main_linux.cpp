// Talvoro on Linux: a window around the engine, which runs data/app.so.
#include "engine_project.h"
#include "linux/engine_window.h"
#include "window_constants.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <future>

int main(int argc, char* argv[])
{
    // Under a file-size limit, a write past it then fails with EFBIG, which an
    // export reports, instead of ending the program with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);

    // Reading the system's font configuration is the largest single step of
    // the start, and Qt takes it only when the first text is laid out. Taken
    // now, on another thread, it overlaps the loading of the toolkit and of the
    // application library.
    auto fontConfiguration = std::async(std::launch::async, [] { FcInit(); });

    // Taken before QApplication removes its own options: the application
    // sees the whole command line, as on Windows.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QApplication app(argc, argv);
#ifdef TALVORO_DESKTOP_FILE_NAME
    // The desktop entry's name, so that the running window matches its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TALVORO_DESKTOP_FILE_NAME));
#endif

    host::EngineWindow window;
    if (!window.start(host::dataFolderProject(arguments))) {
        std::fputs(host::kStartFailureMessage, stderr);
        // The toolkit's font database, torn down with the application, must
        // not race the reading still going on.
        fontConfiguration.wait();
        return 1;
    }
    // Read before the application lays out its first text, so Qt does not read it again.
    fontConfiguration.wait();
    return app.exec();
}
