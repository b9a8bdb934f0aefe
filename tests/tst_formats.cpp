// Number patterns, Spanish dates, the default start date, the theme mode, the
// preference file's size limit and the supported locales.
#include "base/formats.h"
#include "base/internationalization.h"
#include "base/isolated_text.h"
#include "base/local_time.h"
#include "base/preferences.h"
#include "base/theme.h"
#include "screens/home/home_page.h"
#include "screens/home/logic/summary_model.h"

#include "support/captured_output.h"
#include "support/private_home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimeZone>

#include <ctime>

#include <sys/stat.h>

namespace {

// Size, time and the first 64 KiB: enough to see that nobody wrote to the file.
QByteArray fingerprint(const QString& path)
{
    // Opening the file first means a path that cannot be opened gives an empty array, so two
    // missing paths compare equal. In preferenceFileSwappedInLater the "large" row never creates
    // its target, so fingerprint(target) is empty both before and after.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QFileInfo info(path);
    // At most kMaxPreferenceBytes are read for the hash, so on the 1 GiB sparse file only the
    // start is hashed. A change past that point shows only through the size or the modification
    // time.
    return QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' '
        + QCryptographicHash::hash(file.read(kMaxPreferenceBytes), QCryptographicHash::Sha256).toHex();
}

} // namespace

// Each slot is a Qt Test case, and a slot ending in _data feeds rows to the slot of the same name
// without it. The preference-file cases remove the files they made before they end, so each starts
// with no file.
class FormatsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any case and gives usePrivateHome the temporary folder. home_ is a member,
    // so the folder lasts for the whole run.
    void initTestCase()
    {
        // isValid is false when the folder could not be made. Checking first stops the run before
        // usePrivateHome gets a folder that does not exist.
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
    }

    // Each row is a value, a pattern and the text expected. As the rows show, ".##" keeps up to
    // two decimals and drops trailing zeros (45.0 gives "45", 0.5 gives "0.5"), while "0.00"
    // always shows two (1234.5 gives "1,234.50").
    void decimalPatterns_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QString whole = QStringLiteral("#,###,###"), money = QStringLiteral("$ #,###,###"),
                      two = QStringLiteral("#,###,###.##"), fixed = QStringLiteral("#,###,##0.00"),
                      axis = QStringLiteral("###,###.#");
        // Halves round away from zero, so 1234567.5 becomes 1234568 here and -2.5 becomes -3
        // below, not -2 as round-half-even would give.
        QTest::newRow("whole rounds half up") << 1234567.5 << whole << "1,234,568";
        QTest::newRow("money") << 1234567.5 << money << "$ 1,234,568";
        QTest::newRow("decimals kept") << 1234567.5 << two << "1,234,567.5";
        QTest::newRow("percent whole") << 45.0 << two << "45";
        QTest::newRow("percent rounded") << 45.678 << two << "45.68";
        // 0.125 is exact in binary, so this row tells half-away rounding (0.13) apart from
        // half-even (0.12) with no representation error in between.
        QTest::newRow("half away from zero") << 0.125 << two << "0.13";
        QTest::newRow("negative half") << -2.5 << whole << "-3";
        // The minus sign goes before the pattern's literal "$ ", not between it and the digits.
        QTest::newRow("negative money") << -1500.0 << money << "-$ 1,500";
        // -0.4 rounds to zero and comes back as "0", with no minus sign left on it.
        QTest::newRow("small negative is zero") << -0.4 << whole << "0";
        QTest::newRow("zero") << 0.0 << whole << "0";
        QTest::newRow("below one") << 0.5 << two << "0.5";
        QTest::newRow("fixed decimals") << 1234.5 << fixed << "1,234.50";
        // "###,###.#" has six digit places, yet 12345.67 keeps all five integer digits. Only the
        // decimal places limit the output.
        QTest::newRow("axis one decimal") << 12345.67 << axis << "12,345.7";
        // A value with more digits than the pattern's nine places still comes out whole, with a
        // third grouping comma added.
        QTest::newRow("billions") << 1234567890.0 << whole << "1,234,567,890";
    }
    void decimalPatterns()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formats::decimal(value, pattern), expected);
    }

    // German uses a dot to group and a comma for decimals, so the output would change if decimal
    // followed the default locale.
    void decimalsIgnoreTheUsersLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(formats::decimal(1234.5, QStringLiteral("#,###,###.##")), QStringLiteral("1,234.5"));
        // The default is set back to C so later cases do not format under German.
        QLocale::setDefault(QLocale::c());
    }

    void spanishDates()
    {
        // The skeleton gives the es_MX order: day, "de", month name, "de", year. The day has no
        // leading zero, as the 2025 row shows.
        QCOMPARE(formats::dateSkeleton(QDate(2024, 4, 26), "yMMMMd", "es_MX"), QStringLiteral("26 de abril de 2024"));
        QCOMPARE(formats::dateSkeleton(QDate(2025, 1, 1), "yMMMMd", "es_MX"), QStringLiteral("1 de enero de 2025"));
        // datePattern takes the pattern literally, and the Spanish short name for September comes
        // out as "sept" with no trailing dot.
        QCOMPARE(formats::datePattern(QDate(2024, 9, 15), "d MMM yyyy", "es"), QStringLiteral("15 sept 2024"));
    }

    // The start is seven days before the local date of now, across month, leap-year and year ends.
    // For example, 3 March 2024 gives 25 February because February 2024 has 29 days, and 3 March
    // 2023 gives 24 February.
    void defaultStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("start");
        // Every row is at 15:30 local time, so only the date part decides the result.
        const auto local = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(15, 30), Qt::LocalTime); };
        QTest::newRow("mid month") << local(2024, 4, 26) << QDate(2024, 4, 19);
        QTest::newRow("3rd after 31 days") << local(2024, 4, 3) << QDate(2024, 3, 27);
        QTest::newRow("3rd after 30 days") << local(2024, 5, 3) << QDate(2024, 4, 26);
        QTest::newRow("3rd after leap February") << local(2024, 3, 3) << QDate(2024, 2, 25);
        QTest::newRow("3rd after February") << local(2023, 3, 3) << QDate(2023, 2, 24);
        QTest::newRow("new year") << local(2025, 1, 2) << QDate(2024, 12, 26);
    }
    void defaultStart()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, start);
        // The result is a UTC value at midnight that carries the local calendar date. The three
        // checks pin the spec, the time and the date separately.
        const QDateTime inicio = HomeState::inicioPorDefecto(now);
        QCOMPARE(inicio.timeSpec(), Qt::UTC);
        QCOMPARE(inicio.time(), QTime(0, 0));
        QCOMPARE(inicio.date(), start);
    }

    void tableRows()
    {
        QList<datos> list;
        // Every record holds the same numbers. Only the first has a name with spaces around it,
        // which the model trims.
        for (int i = 0; i < 7; ++i)
            list.append({i == 0 ? QStringLiteral(" Ventas ") : QStringLiteral("C%1").arg(i), 1234567.5, -2.5, 45.0,
                         45.678, 0.0});
        const QColor even(Qt::red), odd(Qt::blue);
        // The two colours are the stripe colours for even and odd record indexes. sinRespuesta is
        // true before any muestra call.
        SummaryModel model(even, odd);
        QVERIFY(model.sinRespuesta());
        model.muestra(list);
        QCOMPARE(model.rowCount(), 7); // the records alone; the band is the sixth's
        QStringList header;
        for (int c = 0; c < model.columnCount(); ++c)
            header << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(header, QStringList({"", "App", "%", "Tradicional", "%", "Total"}));
        // Reads the display text of every column in row r.
        const auto row = [&model](int r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.index(r, c).data().toString();
            return cells;
        };
        // Row 0 shows how fields map to columns: 1234567.5 goes to App, 45.678 to the first % as
        // 45.68, -2.5 to Tradicional as -3, 0.0 to the second % as 0, and 45.0 to Total as 45.
        QCOMPARE(row(0), QStringList({"Ventas", "1,234,568", "45.68", "-3", "0", "45"}));
        // Records 3 and 4 use the money pattern in App, record 5 keeps decimals, and record 6
        // keeps them in Tradicional. The format follows the record's index, not its name.
        QCOMPARE(row(3)[1], QStringLiteral("$ 1,234,568"));
        QCOMPARE(row(4)[1], QStringLiteral("$ 1,234,568"));
        QCOMPARE(row(5)[1], QStringLiteral("1,234,567.5"));
        QCOMPARE(row(5)[5], QStringLiteral("45"));
        QCOMPARE(row(6)[3], QStringLiteral("-2.5"));
        QList<bool> bands;
        for (int r = 0; r < 7; ++r)
            bands << model.index(r, 0).data(SummaryModel::SeparadorAntesRol).toBool();
        // Only index 5 carries SeparadorAntesRol. The band is a flag on an existing record, not a
        // row of its own, which is why rowCount stays 7.
        QCOMPARE(bands, QList<bool>({false, false, false, false, false, true, false}));
        // Stripes follow the record index.
        QCOMPARE(model.index(4, 1).data(Qt::BackgroundRole).value<QColor>(), even);
        // Index 4 is even, 5 odd and 6 even, so the band before record 5 does not shift the
        // alternation.
        QCOMPARE(model.index(5, 1).data(Qt::BackgroundRole).value<QColor>(), odd);
        QCOMPARE(model.index(6, 1).data(Qt::BackgroundRole).value<QColor>(), even);
        // An empty list removes every row but keeps the six headers. sinRespuesta turns false
        // because a reply came, even an empty one.
        model.muestra({});
        QCOMPARE(model.rowCount(), 0); // the header alone
        QVERIFY(!model.sinRespuesta());
    }

    // Names that could reorder the text after them come back as an isolate
    // that holds all they open; other names as they are.
    void isolatedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // ">" and "<" for the isolate's two ends
        // Latin letters, digits, brackets and ñ cannot reorder what follows them, so the name
        // comes back with no isolate.
        QTest::newRow("latin, digits, punctuation")
            << QStringLiteral("Venta 2024 (neta) ñ") << QStringLiteral("Venta 2024 (neta) ñ");
        QTest::newRow("left-to-right mark") << QStringLiteral(u"A\u200E10") << QStringLiteral(u"A\u200E10");
        QTest::newRow("empty") << QString() << QString();
        // An override left open would run on into the text after the name, so the whole name is
        // wrapped.
        QTest::newRow("override left open") << QStringLiteral(u"A\u202E10") << QStringLiteral(u">A\u202E10<");
        QTest::newRow("right-to-left mark") << QStringLiteral(u"\u200FVenta") << QStringLiteral(u">\u200FVenta<");
        QTest::newRow("Hebrew letters") << QStringLiteral(u"\u05DE\u05DB\u05E8")
                                        << QStringLiteral(u">\u05DE\u05DB\u05E8<");
        // A right-to-left letter outside the BMP is stored as a surrogate pair, and it is still
        // found, so the check works on code points rather than single UTF-16 units.
        QTest::newRow("right-to-left letter beyond the BMP")
            << QStringLiteral(u"a\U00010800") << QStringLiteral(u">a\U00010800<");
        // A terminator with no isolate before it is dropped. Kept inside the wrapper, it would
        // close the outer isolate early and free the override after it.
        QTest::newRow("terminator without its isolate dropped")
            << QStringLiteral(u"x\u2069\u202Ey") << QStringLiteral(u">x\u202Ey<");
        // An isolate left open gets its own terminator added before the outer one, which gives two
        // "<" at the end. Every isolate the name opens then ends inside the wrapper.
        QTest::newRow("isolate left open closed") << QStringLiteral(u"\u2067abc") << QStringLiteral(u">\u2067abc<<");
        // A balanced isolate inside the name is left untouched, but the name still gets the outer
        // wrapper.
        QTest::newRow("isolate closed inside kept")
            << QStringLiteral(u"a\u2067b\u2069c") << QStringLiteral(u">a\u2067b\u2069c<");
    }
    void isolatedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Turns the readable markers into U+2068 and U+2069 before comparing, so each row stays
        // legible while the comparison uses the real characters.
        shown.replace(u'>', QChar(0x2068)).replace(u'<', QChar(0x2069));
        QCOMPARE(isolated(name), shown);
    }

    // Laid out as the screen and the printed report lay text out, what
    // follows an isolated name keeps its own left-to-right order.
    void textAfterAnIsolatedName_data()
    {
        QTest::addColumn<QString>("name");
        // Each name would disturb the text after it if left bare: an open override, an open
        // embedding followed by Hebrew, an open isolate, a stray terminator before an override,
        // and plain Arabic letters.
        QTest::newRow("override") << QStringLiteral(u"x\u202E");
        QTest::newRow("embedding") << QStringLiteral(u"x\u202B\u05D0");
        QTest::newRow("isolate left open") << QStringLiteral(u"\u2067\u05D0");
        QTest::newRow("a terminator, then an override") << QStringLiteral(u"x\u2069\u202E");
        QTest::newRow("Arabic letters") << QStringLiteral(u"\u0628\u064A\u0639");
    }
    void textAfterAnIsolatedName()
    {
        QFETCH(QString, name);
        // The suffix ": A10" is what the check measures, and its last three characters are "A",
        // "1" and "0".
        const QString text = isolated(name) + QStringLiteral(": A10");
        QTextLayout layout(text, QFont());
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto); // as a label sets it, from the text
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A width far beyond the text keeps it on one line, so x positions compare along that
        // single line.
        line.setLineWidth(10000);
        layout.endLayout();
        // a is the index of "A". For the override row, isolated gives four characters (wrapper, x,
        // override, terminator), so the text is 9 long and a is 6.
        const int a = int(text.size()) - 3;
        // Strictly rising x for "A", "1" and "0" means they are laid out left to right. A reversed
        // run would give falling positions.
        const qreal first = line.cursorToX(a), second = line.cursorToX(a + 1), third = line.cursorToX(a + 2);
        QVERIFY2(first < second && second < third,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(third)));
        // Nor does the name turn the line right to left: it stays on the left of what follows it.
        for (int i = 0; i < a - 2; ++i)
            QVERIFY2(line.cursorToX(i) <= line.cursorToX(a - 2), qPrintable(QString::number(i)));
    }

    // The value stored under __theme_mode__ picks the mode: true gives dark, false gives light,
    // and a missing value or any other value gives system.
    void themeMode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("absent") << QVariant() << ThemeMode::system;
        QTest::newRow("true") << QVariant(true) << ThemeMode::dark;
        QTest::newRow("false") << QVariant(false) << ThemeMode::light;
        // A string that is not a boolean is not guessed from its text. It falls back to system
        // like a missing key.
        QTest::newRow("not a boolean") << QVariant(QStringLiteral("quizá")) << ThemeMode::system;
    }
    void themeMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeMode, mode);
        {
            // This QSettings lives only inside the block, and its destructor writes the change out
            // before initialize reads the settings.
            QSettings settings;
            if (stored.isValid())
                settings.setValue(QStringLiteral("__theme_mode__"), stored);
            else
                settings.remove(QStringLiteral("__theme_mode__"));
        }
        // Called after the value is written, so initialize sees this row's value and not the
        // previous row's.
        FFTheme::initialize();
        sharedPreferences().sync();
        QCOMPARE(FFTheme::themeMode(), mode);
        // Whatever the mode, the palette in effect is the light one.
        QCOMPARE(FFTheme::of(nullptr)->tertiaryColor, QColor::fromRgba(0xFFFD7613));
        QCOMPARE(FFTheme::of(nullptr)->secondaryColor, QColor::fromRgba(0xFF5C1AAB));
    }

    // The limit is kMaxPreferenceBytes. A file of exactly that size is read and one byte more is
    // not. The sparse 1 GiB row shows that the size alone decides, without the content being read.
    void preferenceFileOverTheLimitIsNotRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("small") << qint64(200) << true;
        QTest::newRow("exactly 64 KiB") << kMaxPreferenceBytes << true;
        QTest::newRow("one byte more") << kMaxPreferenceBytes + 1 << false;
        QTest::newRow("1 GiB, sparse") << (qint64(1) << 30) << false;
    }
    void preferenceFileOverTheLimitIsNotRead()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        const QString path = preferenceFile();
        QCOMPARE(path, QSettings().fileName()); // the file the store itself would read
        // The folder is made here because the test writes the file itself, before any store
        // exists.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            // A good file with the branch choice and the theme mode, made as long as the row says.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The header holds a section and two real keys, followed by a relleno key whose value
            // is the padding.
            QByteArray text = "[General]\n__theme_mode__=true\nsucursalesFiltro=02\nrelleno=";
            // For rows under 1 GiB the padding makes the file exactly size bytes. For 200, the
            // header is 58 bytes, so 141 "x" characters plus the newline fill it to 200.
            if (size < (qint64(1) << 30))
                text += QByteArray(size - text.size() - 1, 'x') + '\n';
            file.write(text);
            // The header is written before the resize, so the file still holds valid keys. Reading
            // neither key then shows that the size was checked, not that the format was rejected.
            if (size >= (qint64(1) << 30))
                QVERIFY(file.resize(size)); // a hole: nothing written, nothing to read either
        }
        // Taken before the store opens the file, so any write by the store changes the time or the
        // hash even if the length stays the same.
        const QByteArray before = fingerprint(path);

        const auto store = openPreferences();
        // Status stays NoError even when the file is skipped, so a file that is too large is not
        // reported as a format or access error.
        QCOMPARE(store->status(), QSettings::NoError);
        QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toString(), read ? QStringLiteral("02") : QString());
        QCOMPARE(store->value(QStringLiteral("__theme_mode__")).isValid(), read);

        // Saving a choice over an unread file keeps it for the run and leaves the file as it was.
        store->setValue(QStringLiteral("sucursalesFiltro"), QStringList{QStringLiteral("01")});
        // Whether or not the file was read, the new choice must read back from the store
        // afterwards.
        store->sync();
        QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toStringList(), QStringList{QStringLiteral("01")});
        // For rows that were read the save may rewrite the file, so only skipped rows must leave
        // the fingerprint unchanged.
        if (!read)
            QCOMPARE(fingerprint(path), before);
        // Removed so the next row starts with no file at the path.
        QFile::remove(path);
    }

    // A FIFO, a folder or a link where the file should be is neither read (a
    // FIFO would block the start) nor replaced; the choice holds for the run.
    void preferenceFileThatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a file") << "link";
    }
    void preferenceFileThatIsNotAFile()
    {
        QFETCH(QString, kind);
        const QString path = preferenceFile();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The link target is in a separate temporary folder, so a write through the link would
        // show in its fingerprint.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("destino.conf"));
        if (kind == QLatin1String("fifo")) {
            // mkfifo returns 0 on success. The pipe has no writer, so a plain open for reading
            // would wait.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nsucursalesFiltro=02\n");
            file.close();
            QVERIFY(QFile::link(target, path));
        }
        // The guard runs on every exit, failed checks included. QFile::remove handles the FIFO and
        // the link, and removeRecursively handles the folder.
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(path);
            QDir(path).removeRecursively();
        });
        // Only the link row uses this later, to show that nothing was written through the link.
        const QByteArray targetBefore = fingerprint(target);

        const auto store = openPreferences();
        // The link points at a real file that holds 02, yet the value is absent, so the store does
        // not read through the link.
        QVERIFY(!store->value(QStringLiteral("sucursalesFiltro")).isValid());
        store->setValue(QStringLiteral("sucursalesFiltro"), QStringList{QStringLiteral("01")});
        store->sync();
        QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toStringList(), QStringList{QStringLiteral("01")});

        const QFileInfo after(path);
        // The entry at path keeps its kind after the save: the link is still a link, the folder
        // still a folder, and the FIFO still exists as neither a file nor a folder.
        QCOMPARE(after.isSymLink(), kind == QLatin1String("link"));
        QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
        if (kind == QLatin1String("link"))
            QCOMPARE(fingerprint(target), targetBefore);
        if (kind == QLatin1String("fifo"))
            QVERIFY(!after.isFile() && !after.isDir() && after.exists());
    }

    // The checks hold at every read and write, not only at the start: a file
    // swapped in while the program runs is neither read nor replaced.
    void preferenceFileSwappedInLater_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("over the limit") << "large";
        QTest::newRow("link to a file") << "link";
    }
    void preferenceFileSwappedInLater()
    {
        QFETCH(QString, kind);
        // A file of its own for each row: QSettings keeps what a store could not save for the
        // next store of the same file.
        const QString application = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(application + u'-' + kind);
        // Restores the application name on every exit, so cases after this one use the usual file
        // again.
        const auto restoreName = qScopeGuard([&] { QCoreApplication::setApplicationName(application); });
        const QString path = preferenceFile();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Returns true only when the file opened and every byte was written.
        const auto write = [](const QString& file, const QByteArray& text) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
        };
        // Starts from a normal file, so the store reads it and its first save passes every check.
        QVERIFY(write(path, "[General]\nsucursalesFiltro=02\n"));
        const auto cleanUp = qScopeGuard([&] { QFile::remove(path); });

        const auto store = openPreferences();
        QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toString(), QStringLiteral("02"));
        // A good save on the way: the file is the store's own.
        store->setValue(QStringLiteral("sucursalesFiltro"), QStringList{QStringLiteral("03")});
        store->sync();
        QCOMPARE(store->status(), QSettings::NoError);
        // fileName shows that the store writes to the same path the test swaps below.
        QCOMPARE(store->fileName(), path);
        // A fresh QSettings on the path reads 03, so the first save reached the disk.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("sucursalesFiltro")).toStringList(),
                 QStringList{QStringLiteral("03")});

        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("destino"));
        // Removed before the swap, so the new file or link is a different entry from the one the
        // store saved to.
        QFile::remove(path);
        if (kind == QLatin1String("large")) {
            // 1 << 20 bytes of padding put the file far over the limit, while its text stays well
            // formed and names 99.
            QVERIFY(write(path, "[General]\nsucursalesFiltro=99\nrelleno=" + QByteArray(1 << 20, 'x') + "\n"));
        } else {
            QVERIFY(write(target, "intacto\n"));
            QVERIFY(QFile::link(target, path));
        }
        const QByteArray before = fingerprint(path);
        // For the large row the target is never made, so its fingerprint is empty before and
        // after.
        const QByteArray targetBefore = fingerprint(target);

        store->setValue(QStringLiteral("sucursalesFiltro"), QStringList{QStringLiteral("01")});
        store->sync();
        QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toStringList(), QStringList{QStringLiteral("01")});
        // The new choice reads back from memory, yet the swapped file's fingerprint is unchanged,
        // so the save did not touch it.
        QCOMPARE(fingerprint(path), before);
        QCOMPARE(QFileInfo(path).isSymLink(), kind == QLatin1String("link"));
        QCOMPARE(fingerprint(target), targetBefore);
    }

    // A byte order mark or lines that are not INI: what can be read is, each skipped line is
    // named on the console, and the first save keeps the file as it was in "<file>.bad".
    void preferenceFileReadInPart_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("said"); // the console's "Preferencias:" lines; %1 is the file
        // The three keys every row must still read, whatever lines are skipped around them.
        const QByteArray keys = "__theme_mode__=true\nsucursalesFiltro=02\ncomparacion=anio\n";
        // %1 appears twice, and replaceInStrings later fills both with the path.
        const QString keptAside = QStringLiteral("%1 no se leyó entero; queda como estaba en %1.bad.");
        QTest::newRow("whole") << "[General]\n" + keys << QStringList{};
        // The byte order mark the row names is skipped and the file reads whole, so nothing is
        // printed and no .bad copy is made.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF[General]\n" + keys << QStringList{};
        QTest::newRow("Windows line ends")
            << QByteArray("\xEF\xBB\xBF[General]\r\n__theme_mode__=true\r\nsucursalesFiltro=02\r\ncomparacion=anio\r\n")
            << QStringList{};
        QTest::newRow("a line of words") << QByteArray(
            "[General]\n__theme_mode__=true\nvalor perdido\nsucursalesFiltro=02\ncomparacion=anio\n")
                                         << QStringList{"%1, línea 3: no se entiende; se omite.", keptAside};
        QTest::newRow("control bytes and a # comment")
            << "[General]\n\x01\x02\x7f\n" + keys + "# nota\n"
            << QStringList{"%1, línea 2: no se entiende; se omite.", "%1, línea 6: no se entiende; se omite.",
                           keptAside};
        QTest::newRow("mark, then a section without its bracket")
            << "\xEF\xBB\xBF[General\n" + keys << QStringList{"%1, línea 1: no se entiende; se omite.", keptAside};
    }
    void preferenceFileReadInPart()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, said);
        // A file of its own for each row: QSettings keeps a file's keys for the next store of the same file.
        const QString application = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(application + QStringLiteral("-part-") + QString::number(++partRow_));
        const auto restoreName = qScopeGuard([&] { QCoreApplication::setApplicationName(application); });
        const QString path = preferenceFile();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        }
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".bad"));
        });

        // Captures stderr from here on, so the store's messages can be read back after the store
        // is gone.
        CapturedOutput console(stderr);
        {
            // The store lives only in this block, so anything it prints while being destroyed is
            // also in the capture before the console is read.
            const auto store = openPreferences();
            QCOMPARE(store->status(), QSettings::NoError);
            QCOMPARE(store->value(QStringLiteral("__theme_mode__")).toString(), QStringLiteral("true"));
            QCOMPARE(store->value(QStringLiteral("sucursalesFiltro")).toString(), QStringLiteral("02"));
            QCOMPARE(store->value(QStringLiteral("comparacion")).toString(), QStringLiteral("anio"));
            for (const char* codigo : {"01", "03"}) { // two saves: the file is kept aside once
                store->setValue(QStringLiteral("sucursalesFiltro"), QStringList{QString::fromLatin1(codigo)});
                store->sync();
                QCOMPARE(store->status(), QSettings::NoError);
            }
        }
        QStringList lines;
        // Keeps only lines that start with "Preferencias: " and drops those 14 characters. Other
        // stderr output is ignored.
        for (const QByteArray& line : console.text().split('\n'))
            if (line.startsWith("Preferencias: "))
                lines << QString::fromLocal8Bit(line.mid(14));
        // replaceInStrings puts the real path in every %1, so the expected lines match the full
        // file name as printed.
        QCOMPARE(lines, said.replaceInStrings(QStringLiteral("%1"), path));

        // Nothing lost: every key in the new file, the file as it was beside it.
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray now = written.readAll();
        // All three keys, with the second save's 03, are in the rewritten file, so skipping bad
        // lines lost no good key.
        QVERIFY2(now.contains("__theme_mode__=true") && now.contains("comparacion=anio")
                     && now.contains("sucursalesFiltro=03"),
                 now.constData());
        QFile aside(path + QStringLiteral(".bad"));
        // A .bad copy exists exactly for the rows that printed something. Files read whole get
        // none.
        QCOMPARE(aside.exists(), !said.isEmpty());
        if (aside.exists()) {
            QVERIFY(aside.open(QIODevice::ReadOnly));
            // The copy holds the original bytes, mark and bad lines included, not the file as it
            // stood after the first save.
            QCOMPARE(aside.readAll(), text);
        }
    }

    void pinnedTimeZoneKeepsLocalTime()
    {
        const QByteArray saved = qgetenv("TZ");
        // With TZ unset and tzset called, the C library uses the system zone, which gives the
        // baseline offset and zone id.
        qunsetenv("TZ");
        tzset();
        const QDateTime noon(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime);
        const int offset = noon.offsetFromUtc();
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        pinLocalTimeZone();
        // With TZ unset, pinLocalTimeZone sets it to ":/etc/localtime". The two checks after it
        // show that the offset and the zone id are unchanged.
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), offset);
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);

        qputenv("TZ", "America/Mexico_City"); // a zone already named stays
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("America/Mexico_City"));
        // TZ is restored as it was, unset if it was unset, and tzset rereads it so later cases see
        // the original zone.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    }

    void deviceSizes()
    {
        // 479 is the first tablet width tested and 991 the first desktop width. A NaN width gives
        // desktop.
        QCOMPARE(getDeviceSize(478.5), DeviceSize::mobile);
        QCOMPARE(getDeviceSize(479.0), DeviceSize::tablet);
        QCOMPARE(getDeviceSize(990.5), DeviceSize::tablet);
        QCOMPARE(getDeviceSize(991.0), DeviceSize::desktop);
        QCOMPARE(getDeviceSize(std::nan("")), DeviceSize::desktop);
    }

    void supportedLocales()
    {
        QVERIFY(FFLocalizationsDelegate::isSupported(QStringLiteral("es")));
        // "es_" with nothing after the underscore is accepted, but "es_MX" is not, and "en" is not
        // supported.
        QVERIFY(FFLocalizationsDelegate::isSupported(QStringLiteral("es_")));
        QVERIFY(!FFLocalizationsDelegate::isSupported(QStringLiteral("es_MX")));
        QVERIFY(!FFLocalizationsDelegate::isSupported(QStringLiteral("en")));
    }

private:
    // A member, so the private home folder outlives every case. It is removed when the test object
    // is destroyed.
    QTemporaryDir home_;
    // Counts preferenceFileReadInPart rows, so each row gets its own application name and
    // therefore its own file.
    int partRow_ = 0;
};

QTEST_MAIN(FormatsTest)
#include "tst_formats.moc"
