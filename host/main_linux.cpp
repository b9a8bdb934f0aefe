// Talvoro on Linux: a window around the engine, which runs data/app.so.
#include "engine_project.h"
#include "linux/engine_window.h"
#include "window_constants.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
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
        return 1;
    }
    return app.exec();
}
