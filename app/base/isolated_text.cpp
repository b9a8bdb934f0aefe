/*
 * Wraps a name in a first-strong isolate only when some code point's bidi class could affect
 * ordering. It first scans for such a class, then copies the code points while counting the
 * isolates the name opens and closes.
 */
#include "isolated_text.h"

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool opensIsolate(QChar::Direction d)
{
    return d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI;
}

// Whether the character can change the order or direction of other text.
bool directional(QChar::Direction d)
{
    switch (d) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// The direction of each code point, surrogate pairs read as one.
template <class Visit> void forEachDirection(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        char32_t c = text[i].unicode();
        // An unpaired surrogate is passed to direction on its own.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // from is the first unit and to is one past the last, so a pair is copied as both of its
        // units.
        visit(QChar::direction(c), start, i + 1);
    }
}

} // namespace

QString isolated(const QString& name)
{
    bool needed = false;
    forEachDirection(name, [&](QChar::Direction d, qsizetype, qsizetype) { needed = needed || directional(d); });
    if (!needed)
        return name;

    QString result;
    result.reserve(name.size() + 4);
    result += QChar(kFirstStrongIsolate);
    int open = 0; // isolates the name opened and has not closed
    forEachDirection(name, [&](QChar::Direction d, qsizetype from, qsizetype to) {
        if (d == QChar::DirPDI) {
            if (open == 0)
                return; // it would close ours
            // Only a terminator matching an opener the name made is kept, and each one lowers the
            // count.
            --open;
        } else if (opensIsolate(d)) {
            ++open;
        }
        result += QStringView(name).sliced(from, to - from);
    });
    // One terminator for each isolate left open, plus ours: for U+2067 then "x", open is 1 and two
    // U+2069 end the result.
    result += QString(open + 1, QChar(kPopDirectionalIsolate));
    return result;
}
