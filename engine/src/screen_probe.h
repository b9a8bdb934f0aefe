// What the program shows, for tests that cannot reach a screen reader (under
// Wine there is no AT-SPI): with TALVORO_SCREEN_PROBE=FILE set, the engine
// reads commands from FILE.in whenever that file appears (it then deletes
// it) and appends their results to FILE. The same on every platform, so the
// screens of two builds can be compared line by line.
//
// Commands, one a line:
//   dump              every visible window's accessible tree; a table as
//                     its rows, cells separated by " | "
//   press NAME        the press action of the first visible element named
//                     NAME (accessible name, else object name)
//   set NAME TEXT     the text of the first visible editable element so named
//   key KEYS          the key (QKeySequence text, "Esc") to the focused widget
//   close NAME        closes the visible window so titled
// Each command's output ends with the line "end N", N counting commands.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace engine {

class ScreenProbe : public QObject {
public:
    // Null unless TALVORO_SCREEN_PROBE is set.
    static ScreenProbe* startIfAsked(QObject* parent);

private:
    ScreenProbe(QString path, QObject* parent);
    void poll();
    QString run(const QString& command);

    QString m_path;
    QTimer m_timer;
    int m_commands = 0;
};

} // namespace engine
