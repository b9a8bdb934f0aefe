/*
 * Lets an outside test read and drive the program through Qt's accessibility interfaces. A timer
 * calls poll, which takes the command file's lines, removes the file, runs each line through run,
 * and appends all replies to the output file. run dispatches on the first word: dump walks
 * visibleWindows with describe, and press, set, key and close find their target through findNamed,
 * the focused widget or a window title. Presses, keys and closes are queued to the event loop, so
 * their reply reports the request, not its effect.
 */
#include "screen_probe.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace engine {

namespace {

constexpr int kPollMs = 100;

// Newlines become a literal backslash-n so each element stays on one output line; a two-line name
// prints as "first\nsecond".
QString quoted(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString roleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// An invalid or invisible element is skipped together with its whole subtree, by describe and by
// visit alike.
bool shown(QAccessibleInterface* element)
{
    return element != nullptr && element->isValid() && !element->state().invisible;
}

QString cellText(QAccessibleInterface* cell)
{
    if (cell == nullptr)
        return {};
    const QString name = cell->text(QAccessible::Name);
    return name.isEmpty() ? cell->text(QAccessible::Value) : name;
}

void describe(QAccessibleInterface* element, int depth, QStringList& lines)
{
    if (!shown(element) || depth > 64)
        return;
    const QAccessible::State state = element->state();
    // One line per element, indented two spaces per level (depth 2 gives four spaces). The depth
    // limit of 64 bounds the recursion on very deep trees.
    QString line = QString(depth * 2, QLatin1Char(' ')) + roleName(element->role()) + QLatin1Char(' ')
        + quoted(element->text(QAccessible::Name));
    if (const QString value = element->text(QAccessible::Value); !value.isEmpty())
        line += QLatin1String(" = ") + quoted(value);
    if (state.focused)
        line += QLatin1String(" [focused]");
    if (state.disabled)
        line += QLatin1String(" [disabled]");
    if (state.checkable)
        line += state.checked ? QLatin1String(" [checked]") : QLatin1String(" [unchecked]");
    lines.append(line);

    // A table prints as one header line and one line per row, then returns without descending into
    // its children.
    if (QAccessibleTableInterface* table = element->tableInterface()) {
        const QString indent((depth + 1) * 2, QLatin1Char(' '));
        QStringList headers;
        for (int column = 0; column < table->columnCount(); ++column)
            headers.append(table->columnDescription(column));
        lines.append(indent + QLatin1String("header: ") + headers.join(QLatin1String(" | ")));
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells.append(cellText(table->cellAt(row, column)));
            lines.append(indent + QLatin1String("row: ") + cells.join(QLatin1String(" | ")));
        }
        return;
    }
    for (int i = 0; i < element->childCount(); ++i)
        describe(element->child(i), depth + 1, lines);
}

// The visible windows, the one holding the view first, then by title.
QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() != Qt::ToolTip)
            windows.append(widget);
    }
    // Non-modal windows sort before modal ones, then by title, and the sort is stable. Example:
    // modal "Save", "Main" and "Log" become "Log", "Main", "Save".
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        const bool aModal = a->isModal(), bModal = b->isModal();
        if (aModal != bModal)
            return !aModal;
        return a->windowTitle() < b->windowTitle();
    });
    return windows;
}

// Whether the system keeps `window` above the main window and in its
// taskbar button: owned by the main window (the host's on Windows).
QString ownership(QWidget* window)
{
#ifdef Q_OS_WIN
    // Checked first because winId() would create a native window for a widget that has none.
    if (!window->testAttribute(Qt::WA_WState_Created))
        return QStringLiteral("no native window");
    HWND own = reinterpret_cast<HWND>(window->winId());
    if (::GetParent(own) != nullptr && (::GetWindowLongPtrW(own, GWL_STYLE) & WS_CHILD))
        return QStringLiteral("child");
    HWND owner = ::GetWindow(own, GW_OWNER);
    if (owner == nullptr)
        return QStringLiteral("not owned");
    // Names the window class of the owner's root owner, cut to 63 characters by the buffer.
    wchar_t name[64] = {};
    ::GetClassNameW(::GetAncestor(owner, GA_ROOTOWNER), name, 64);
    return QStringLiteral("owned by %1").arg(QString::fromWCharArray(name));
#else
    QWindow* handle = window->windowHandle();
    QWindow* parent = handle ? handle->transientParent() : nullptr;
    return parent ? QStringLiteral("owned") : QStringLiteral("not owned");
#endif
}

// Visits the visible elements depth first until `found` returns true.
bool visit(QAccessibleInterface* element, const std::function<bool(QAccessibleInterface*)>& found, int depth = 0)
{
    if (!shown(element) || depth > 64)
        return false;
    // Pre-order: an element is tested before its children, so a matching container wins over a
    // matching child.
    if (found(element))
        return true;
    for (int i = 0; i < element->childCount(); ++i) {
        if (visit(element->child(i), found, depth + 1))
            return true;
    }
    return false;
}

// Returns the first element, in visit's order, whose accessible name or object name equals name
// and which usable accepts; null when none matches.
QAccessibleInterface* findNamed(const QString& name, const std::function<bool(QAccessibleInterface*)>& usable)
{
    QAccessibleInterface* match = nullptr;
    const QList<QWidget*> windows = visibleWindows();
    // The topmost (modal) window first: a name there hides the same name behind it.
    for (auto window = windows.rbegin(); window != windows.rend() && match == nullptr; ++window) {
        visit(QAccessible::queryAccessibleInterface(*window), [&](QAccessibleInterface* element) {
            // An element with the right name but rejected by usable does not stop the search. A
            // plain text "OK" beside an actionable "OK" still lets press reach the second one.
            const bool named = element->text(QAccessible::Name) == name
                || (element->object() && element->object()->objectName() == name);
            if (named && usable(element))
                match = element;
            return match != nullptr;
        });
    }
    return match;
}

} // namespace

ScreenProbe* ScreenProbe::startIfAsked(QObject* parent)
{
    // An unset or empty variable leaves the probe off. The value is the output file's path, and
    // commands are read from that path plus ".in".
    const QString path = qEnvironmentVariable("TALVORO_SCREEN_PROBE");
    return path.isEmpty() ? nullptr : new ScreenProbe(path, parent);
}

ScreenProbe::ScreenProbe(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ScreenProbe::poll);
    m_timer.start();
}

// The commands' file is taken whole and removed before any runs: an action
// may open a dialog whose own loop polls again meanwhile.
void ScreenProbe::poll()
{
    QFile input(m_path + QLatin1String(".in"));
    if (!input.exists() || !input.open(QIODevice::ReadOnly))
        return;
    // Blank lines are dropped, so they neither run nor advance the command counter.
    const QStringList commands = QString::fromUtf8(input.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    input.close();
    input.remove();

    QString output;
    for (const QString& command : commands)
        output += run(command.trimmed());
    QFile file(m_path);
    // If the output file cannot be opened, this batch's replies are not written, though the
    // counter has already advanced.
    if (file.open(QIODevice::Append)) {
        file.write(output.toUtf8());
        file.close();
    }
}

QString ScreenProbe::run(const QString& command)
{
    // The verb is the text before the first space and rest is everything after it: "set field two
    // words" gives verb "set" and rest "field two words".
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    const QString rest = command.section(QLatin1Char(' '), 1);
    QStringList lines;
    if (verb == QLatin1String("dump")) {
        for (QWidget* window : visibleWindows()) {
            lines.append(QStringLiteral("window %1 %2").arg(quoted(window->windowTitle()), ownership(window)));
            describe(QAccessible::queryAccessibleInterface(window), 1, lines);
        }
    } else if (verb == QLatin1String("press")) {
        QAccessibleInterface* element = findNamed(rest, [](QAccessibleInterface* e) {
            return e->actionInterface() != nullptr && !e->actionInterface()->actionNames().isEmpty();
        });
        if (element == nullptr) {
            lines.append(QStringLiteral("no element %1").arg(quoted(rest)));
        } else {
            // From the event loop: the action may run a dialog's loop of its own.
            QAccessibleActionInterface* actions = element->actionInterface();
            const QStringList names = actions->actionNames();
            const QString action = names.contains(QAccessibleActionInterface::pressAction())
                ? QAccessibleActionInterface::pressAction()
                : names.first();
            QObject* target = element->object();
            // The action runs on a later event-loop pass, so a dialog it opens with its own loop
            // does not hold up this reply. It runs only if the element's object still exists by
            // then.
            QTimer::singleShot(0, this, [target = QPointer<QObject>(target), element, action] {
                if (target)
                    element->actionInterface()->doAction(action);
            });
            lines.append(QStringLiteral("pressing %1").arg(quoted(rest)));
        }
    } else if (verb == QLatin1String("set")) {
        // The name is the first word only, so a name containing spaces cannot be matched. The text
        // keeps its inner spaces.
        const QString name = rest.section(QLatin1Char(' '), 0, 0);
        const QString text = rest.section(QLatin1Char(' '), 1);
        QAccessibleInterface* element
            = findNamed(name, [](QAccessibleInterface* e) { return e->state().editable && !e->state().readOnly; });
        if (element == nullptr) {
            lines.append(QStringLiteral("no editable element %1").arg(quoted(name)));
        } else {
            element->setText(QAccessible::Value, text);
            lines.append(QStringLiteral("set %1").arg(quoted(name)));
        }
    } else if (verb == QLatin1String("key")) {
        // As the keyboard types it, to the widget that has the focus.
        const QKeySequence keys = QKeySequence::fromString(rest);
        QWidget* focused = QApplication::focusWidget();
        if (keys.isEmpty() || focused == nullptr) {
            lines.append(QStringLiteral("no key %1 or no focus").arg(quoted(rest)));
        } else {
            // Only the first key of the sequence is sent: "Ctrl+S, Ctrl+Q" sends Ctrl+S alone.
            // Press and release are posted, so they arrive after this reply is built.
            const QKeyCombination key = keys[0];
            QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, key.key(), key.keyboardModifiers()));
            QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, key.key(), key.keyboardModifiers()));
            lines.append(QStringLiteral("typing %1").arg(quoted(rest)));
        }
    } else if (verb == QLatin1String("close")) {
        const QList<QWidget*> windows = visibleWindows();
        const auto window
            = std::find_if(windows.begin(), windows.end(), [&](QWidget* w) { return w->windowTitle() == rest; });
        if (window == windows.end()) {
            lines.append(QStringLiteral("no window %1").arg(quoted(rest)));
        } else {
            // The window is the timer's context, so the close is dropped if the window is
            // destroyed before the event loop runs it.
            QTimer::singleShot(0, *window, [w = *window] { w->close(); });
            lines.append(QStringLiteral("closing %1").arg(quoted(rest)));
        }
    } else {
        lines.append(QStringLiteral("unknown command %1").arg(quoted(command)));
    }
    // The counter spans all polls and counts unknown commands too; the third command ever run ends
    // with "end 3".
    lines.append(QStringLiteral("end %1").arg(++m_commands));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace engine
