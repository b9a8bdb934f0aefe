// Charset choice, strict decoding, the JSON reader's limits, the request envelope, and the
// records read from a parsed answer and straight from its text.
#include "backend/answer_decoding.h"
#include "backend/answer_json.h"
#include "backend/console_text.h"
#include "backend/record_reading.h"
#include "backend/request_pipeline.h"

#include <QTest>

#include <zlib.h>

using answer_decoding::Charset;
// Registering Charset as a metatype is what lets it serve as a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Charset)

namespace {

// text compressed as zlib writes it: windowBits 15 + 16 gzip, 15 zlib, -15 raw deflate.
QByteArray compressed(const QByteArray& text, int windowBits)
{
    // Zero-initialising the stream leaves its allocator fields null, so zlib uses its default
    // allocators.
    z_stream stream{};
    // windowBits alone chooses the wrapper: 31 (15 + 16) writes a gzip member, 15 a zlib stream,
    // and -15 bare deflate data. 8 is the memory level.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest output the input length can produce, so one deflate call with
    // Z_FINISH has room to finish the whole stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut back to the bytes actually written.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

// QTest runs each private slot as a test. A slot named X_data supplies rows, and X runs once per
// row, reading its columns with QFETCH.
class AnswerDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void charsetFromContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<Charset>("charset");
        // The charset parameter is found after the media type in any letter case. A quoted value
        // is matched without its quotes.
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << Charset::Utf8;
        QTest::newRow("upper case, quoted") << QByteArray("application/json;CHARSET=\"UTF-8\"") << Charset::Utf8;
        // csUTF8 is a registered alias of UTF-8, so it maps to Utf8 even though "utf8" further
        // down does not.
        QTest::newRow("later parameter") << QByteArray("text/html; q=1; charset=csUTF8") << Charset::Utf8;
        QTest::newRow("us-ascii") << QByteArray("application/json; charset=US-ASCII") << Charset::Ascii;
        QTest::newRow("latin1 alias") << QByteArray("application/json; charset=latin1") << Charset::Latin1;
        // Any charset outside the recognised names falls back to Latin1, as do a missing parameter
        // and an empty header.
        QTest::newRow("other charset") << QByteArray("application/json; charset=windows-1252") << Charset::Latin1;
        QTest::newRow("utf8 is no IANA name") << QByteArray("application/json; charset=utf8") << Charset::Latin1;
        QTest::newRow("no charset") << QByteArray("application/json") << Charset::Latin1;
        QTest::newRow("no header") << QByteArray() << Charset::Latin1;
    }
    void charsetFromContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(Charset, charset);
        QCOMPARE(answer_decoding::charsetOf(contentType), charset);
    }

    // What reaches the terminal: no escape sequence of the answer's own, the rest unchanged.
    void consoleEcho_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("echoed");
        // Newline and tab pass unchanged, and so do multibyte letters such as ñ.
        QTest::newRow("plain, accents, newline and tab")
            << QByteArray("{\"a\":\"Peñón\"}\n\t") << QByteArray("{\"a\":\"Peñón\"}\n\t");
        // Only the ESC byte becomes a four-character escape with upper-case hex digits. The
        // printable "[31m" after it stays as it is, so nothing reaches the terminal as a live
        // sequence.
        QTest::newRow("colour sequence") << QByteArray("x\x1b[31my") << QByteArray("x\\x1B[31my");
        QTest::newRow("window title (OSC)") << QByteArray("\x1b]0;hola\x07") << QByteArray("\\x1B]0;hola\\x07");
        // The explicit length 6 keeps the embedded NUL, which a plain C string would end at.
        // Carriage return, NUL and DEL are escaped, while newline above is not.
        QTest::newRow("carriage return, NUL, DEL") << QByteArray("a\rb\0c\x7f", 6) << QByteArray("a\\x0Db\\x00c\\x7F");
        // The literal is split so "2J" is not swallowed into the \x9b escape, because a C++ hex
        // escape takes every hex digit that follows. C2 9B is the two-byte UTF-8 form of the C1
        // control CSI, and both bytes are escaped.
        QTest::newRow("C1 CSI in UTF-8") << QByteArray("a\xc2\x9b"
                                                       "2J")
                                         << QByteArray("a\\xC2\\x9B2J");
        // E2 80 AE is U+202E, the right-to-left override. All three bytes are escaped, and the
        // split again keeps "10" out of the hex escape.
        QTest::newRow("right-to-left override") << QByteArray("A\xe2\x80\xae"
                                                              "10")
                                                << QByteArray("A\\xE2\\x80\\xAE10");
        // U+200F, U+2066, U+061C and U+200E are bidirectional marks and an isolate. Each is
        // escaped byte by byte, while the letters between them stay.
        QTest::newRow("marks and an isolate")
            << QByteArray("\xe2\x80\x8f"
                          "a\xe2\x81\xa6"
                          "b\xd8\x9c"
                          "c\xe2\x80\x8e")
            << QByteArray("\\xE2\\x80\\x8Fa\\xE2\\x81\\xA6b\\xD8\\x9Cc\\xE2\\x80\\x8E");
        // These sequences share lead bytes with the escaped controls yet pass untouched, so a
        // match needs the whole code point, not just its first bytes.
        QTest::newRow("neighbours of the controls pass")
            << QByteArray("\xe2\x80\x94\xe2\x81\xaa\xd8\xa8") << QByteArray("\xe2\x80\x94\xe2\x81\xaa\xd8\xa8");
        // A multibyte sequence cut off at the end is left as is rather than escaped.
        QTest::newRow("cut short at the end") << QByteArray("a\xe2\x80") << QByteArray("a\xe2\x80");
        // Bytes that are not valid UTF-8 are passed through. The filter only escapes the controls
        // it recognises and does no validation.
        QTest::newRow("invalid UTF-8 passes") << QByteArray("a\xff\xc2") << QByteArray("a\xff\xc2");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void consoleEcho()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, echoed);
        // storage stays alive through the comparison, because the returned view may refer to it
        // when bytes were rewritten.
        std::string storage;
        const std::string_view text
            = console_text::forConsole(std::string_view(answer.constData(), answer.size()), storage);
        QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), echoed);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Charset>("charset");
        QTest::addColumn<QString>("expected"); // the text, or the start of the error
        QTest::newRow("utf-8 accent") << QByteArray("Pe\xc3\xb1"
                                                    "a")
                                      << Charset::Utf8 << QStringLiteral("Peña");
        // The two UTF-8 bytes C3 B1 read as Latin1 become two characters, Ã and ±.
        QTest::newRow("utf-8 read as latin1") << QByteArray("Pe\xc3\xb1"
                                                            "a")
                                              << Charset::Latin1 << QStringLiteral("PeÃ±a");
        QTest::newRow("latin1 byte") << QByteArray("Pe\xf1"
                                                   "a")
                                     << Charset::Latin1 << QStringLiteral("Peña");
        // 0xF1 sits at offset 2 (P is 0, e is 1), and a lone F1 is not a valid UTF-8 start here.
        QTest::newRow("latin1 byte as utf-8")
            << QByteArray("Pe\xf1"
                          "a")
            << Charset::Utf8 << QStringLiteral("error: La respuesta no es UTF-8 válido: byte 0xF1 en la posición 2");
        // A bad sequence is named by its first byte and that byte's offset.
        const QString badUtf8 = QStringLiteral("error: La respuesta no es UTF-8 válido: byte %1 en la posición %2");
        QTest::newRow("latin1 letter mid-text")
            << QByteArray("M\xe9rida") << Charset::Utf8 << badUtf8.arg("0xE9").arg(1);
        // E2 at offset 3 announces three bytes but only two remain. The error names the lead byte
        // and its offset, not the end of the text.
        QTest::newRow("truncated sequence") << QByteArray("abc\xe2\x82") << Charset::Utf8 << badUtf8.arg("0xE2").arg(3);
        // The third byte 'x' is not a continuation byte, yet the reported offset is 2, where the
        // sequence began, not 4.
        QTest::newRow("third byte no continuation")
            << QByteArray("ab\xe2\x82x") << Charset::Utf8 << badUtf8.arg("0xE2").arg(2);
        QTest::newRow("lone continuation") << QByteArray("a\x80") << Charset::Utf8 << badUtf8.arg("0x80").arg(1);
        // C0 AF spells '/' in two bytes where one suffices. Overlong forms are rejected at their
        // lead byte.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << Charset::Utf8 << badUtf8.arg("0xC0").arg(0);
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not carry.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << Charset::Utf8 << badUtf8.arg("0xED").arg(0);
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << Charset::Utf8 << QStringLiteral("😀");
        // F4 90 80 80 would decode to U+110000, one past the last code point, so the error points
        // at the F4 at offset 1.
        QTest::newRow("beyond U+10FFFF") << QByteArray("x\xf4\x90\x80\x80") << Charset::Utf8
                                         << badUtf8.arg("0xF4").arg(1);
        QTest::newRow("ascii high byte") << QByteArray("ok\x80") << Charset::Ascii
                                         << QStringLiteral(
                                                "error: La respuesta no es ASCII válido: byte 0x80 en la posición 2");
        // A long pure-ASCII run under Utf8 must come through whole, character for character.
        QTest::newRow("long ascii run") << QByteArray(1000, 'a') << Charset::Utf8 << QString(1000, u'a');
    }
    void decoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(Charset, charset);
        QFETCH(QString, expected);
        QString actual;
        try {
            // decode returns UTF-8 in a std::string, which fromStdString reads as UTF-8.
            actual = QString::fromStdString(answer_decoding::decode(body, charset));
        } catch (const AnswerError& e) {
            actual = QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        // Error rows compare only the start of the message, so the detail after it may vary.
        // QVERIFY2 prints the actual text when the check fails.
        if (expected.startsWith(QStringLiteral("error: ")))
            QVERIFY2(actual.startsWith(expected), qPrintable(actual));
        else
            QCOMPARE(actual, expected);
    }

    void jsonReaderLimits()
    {
        // The body is {"a":["[[[[","\"{{"]}. Brackets and an escaped quote inside strings neither
        // open levels nor end the string, so "a" has exactly 2 elements.
        QCOMPARE(answer_json::parseJson("{\"a\":[\"[[[[\",\"\\\"{{\"]}")["a"].size(),
                 2u); // brackets in strings don't count
        // 100000 opening brackets must end in an AnswerError from the depth limit, not exhaust the
        // stack.
        QVERIFY_THROWS_EXCEPTION(AnswerError, answer_json::parseJson(std::string(100000, '[')));
        // Both truncated text and empty text are errors, never an empty document.
        QVERIFY_THROWS_EXCEPTION(AnswerError, answer_json::parseJson(R"({"ventas":[)"));
        QVERIFY_THROWS_EXCEPTION(AnswerError, answer_json::parseJson(""));
    }

    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentEncoding");
        QTest::addColumn<QString>("expected"); // the text, or the start of the error
        const QByteArray text = R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Mérida"}]})";
        QTest::newRow("none") << text << QByteArray() << QString::fromUtf8(text);
        QTest::newRow("identity") << text << QByteArray("identity") << QString::fromUtf8(text);
        QTest::newRow("gzip") << compressed(text, 15 + 16) << QByteArray("gzip") << QString::fromUtf8(text);
        // Two gzip members laid end to end decode to both texts joined. The encoding name matches
        // in any letter case.
        QTest::newRow("gzip, two members")
            << compressed(text, 31) + compressed(text, 31) << QByteArray("GZIP") << QString::fromUtf8(text + text);
        QTest::newRow("deflate, zlib wrapped")
            << compressed(text, 15) << QByteArray("deflate") << QString::fromUtf8(text);
        // "deflate" accepts both the zlib-wrapped form and bare deflate data.
        QTest::newRow("deflate, raw") << compressed(text, -15) << QByteArray("deflate") << QString::fromUtf8(text);
        // An encoding outside identity, gzip and deflate is refused, not passed on as text.
        QTest::newRow("not asked for") << text << QByteArray("br")
                                       << "error: La respuesta del servidor viene comprimida";
        // Only the first 20 bytes of a gzip member are kept, so the stream ends before its
        // trailer.
        QTest::newRow("cut short") << compressed(text, 31).left(20) << QByteArray("gzip")
                                   << "error: La respuesta comprimida del servidor está dañada.";
        QTest::newRow("not compressed at all")
            << text << QByteArray("gzip") << "error: La respuesta comprimida del servidor está dañada.";
        // With the cap of 1000 passed at the call, 1001 decompressed spaces fail, while 1000 in
        // the next row pass, so the limit is inclusive.
        QTest::newRow("expands past the cap") << compressed(QByteArray(1001, ' '), 31) << QByteArray("gzip")
                                              << "error: La respuesta del servidor supera el límite";
        QTest::newRow("exactly the cap") << compressed(QByteArray(1000, ' '), 31) << QByteArray("gzip")
                                         << QString(1000, u' ');
    }
    void compressedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentEncoding);
        QFETCH(QString, expected);
        QString actual;
        try {
            actual = QString::fromUtf8(answer_decoding::uncompressed(body, contentEncoding, 1000));
        } catch (const AnswerError& e) {
            actual = QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        // Error rows compare by prefix and text rows exactly. Only the first 200 characters are
        // printed on failure, to keep long bodies out of the log.
        QVERIFY2(expected.startsWith(QLatin1String("error: ")) ? actual.startsWith(expected) : actual == expected,
                 qPrintable(actual.left(200)));
    }

    void envelopeIsCompactOrderedRawUtf8()
    {
        // db_host comes first, action second, and the parameters follow in the order given, with
        // no whitespace. An empty action and no parameters still give both keys.
        QCOMPARE(request_pipeline::envelope("localhost,50243", "", {}), R"({"db_host":"localhost,50243","action":""})");
        QCOMPARE(request_pipeline::envelope("h,50243", "consultaClientesSucursales",
                                            {{"sucursales", "01|04"}, {"valor", "%Peña \"x\"\\\n%"}}),
                 "{\"db_host\":\"h,50243\",\"action\":\"consultaClientesSucursales\",\"sucursales\":\"01|04\","
                 "\"valor\":\"%Peña \\\"x\\\"\\\\\\n%\"}");
    }

    void answerShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Both the count and the error are compared whole, against the parsed path and the
        // streamed path alike.
        QTest::addColumn<QString>("expected"); // record count, or the error
        const QByteArray row
            = R"({"valor_app":1,"valor_tradicional":1,"valor_total":2,"porcentaje_app":50,"porcentaje_tradicional":50})";
        QTest::newRow("empty array") << QByteArray(R"({"ventas":[]})") << QStringLiteral("0");
        // The second row gives valor_app as the string "2", and it is still read as a number.
        QTest::newRow("two rows") << QByteArray(
            R"({"ventas":[{"valor_app":1,"valor_tradicional":1,"valor_total":2,"porcentaje_app":50,"porcentaje_tradicional":50},{"valor_app":"2","valor_tradicional":0,"valor_total":2,"porcentaje_app":100,"porcentaje_tradicional":0}]})")
                                  << QStringLiteral("2");
        // Only the top-level "ventas" counts. The ones nested under "a" and "z" are ignored, even
        // "z"'s empty array after it.
        QTest::newRow("other members around")
            << R"({"a":[[{"ventas":1}]],"ventas":[)" + row + R"(],"z":{"ventas":[]}})" << QStringLiteral("1");
        QTest::newRow("nested values kept") << QByteArray(
            R"({"ventas":[{"x":[1,{"y":[]}],"valor_app":1,"valor_tradicional":1,"valor_total":2,"porcentaje_app":50,"porcentaje_tradicional":50}]})")
                                            << QStringLiteral("1");
        // The first "ventas", whose element 1 would fail as not an object, is replaced by the
        // later one with two rows.
        QTest::newRow("key given twice: the last counts")
            << R"({"ventas":[1],"ventas":[)" + row + "," + row + "]}" << QStringLiteral("2");
        // Inside an element the later "valor_app" replaces "x", so the record reads cleanly.
        QTest::newRow("member given twice: the last counts") << QByteArray(
            R"({"ventas":[{"valor_app":"x","valor_app":1,"valor_tradicional":1,"valor_total":2,"porcentaje_app":50,"porcentaje_tradicional":50}]})")
                                                             << QStringLiteral("1");
        QTest::newRow("empty text") << QByteArray() << QStringLiteral("La respuesta no es JSON válido.");
        QTest::newRow("bad element, then cut")
            << QByteArray(R"({"ventas":[1,)") << QStringLiteral("La respuesta no es JSON válido.");
        // 100 brackets go past the 64-level limit, and this is reported as nesting, not as
        // malformed JSON.
        QTest::newRow("too deep") << QByteArray(R"({"ventas":)") + QByteArray(100, '[')
                                  << QStringLiteral("La respuesta anida más de 64 niveles");
        QTest::newRow("top level array") << QByteArray("[]")
                                         << QStringLiteral("La respuesta debe ser un objeto JSON, pero es un arreglo");
        QTest::newRow("top level null") << QByteArray("null")
                                        << QStringLiteral("La respuesta debe ser un objeto JSON, pero es null");
        QTest::newRow("key missing") << QByteArray(R"({"sucursales":[]})")
                                     << QStringLiteral("La respuesta no contiene \"ventas\"");
        QTest::newRow("key not array") << QByteArray(R"({"ventas":{}})")
                                       << QStringLiteral("\"ventas\" debe ser un arreglo, pero es un objeto");
        QTest::newRow("key null") << QByteArray(R"({"ventas":null})")
                                  << QStringLiteral("\"ventas\" debe ser un arreglo, pero es null");
        // Elements are counted from 0, and the message names the JSON type actually found.
        QTest::newRow("element not object")
            << QByteArray(R"({"ventas":[1]})")
            << QStringLiteral("\"ventas\", elemento 0: debe ser un objeto, pero es un número entero");
        // One bad element fails the whole read. No partial list of the good rows is returned.
        QTest::newRow("one bad element fails all") << QByteArray(
            R"({"ventas":[{"valor_app":1,"valor_tradicional":1,"valor_total":2,"porcentaje_app":50,"porcentaje_tradicional":50},{"valor_app":"x"}]})")
                                                   << QStringLiteral("\"ventas\", elemento 1: \"valor_app\": \"x\" no "
                                                                     "es un número");
    }
    // The parsed document and the element-by-element reading agree on every answer.
    void answerShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // Both readers get the same text, so any disagreement between them shows up as a failing
        // compare.
        const std::string text = json.toStdString();
        QString parsed;
        try {
            // fromAnswer reads records from a document that is already parsed. fromText reads them
            // straight from the text and returns an optional, hence value().
            parsed = QString::number(record_reading::fromAnswer<datos>(answer_json::parseJson(text), "ventas").size());
        } catch (const std::exception& e) {
            parsed = QString::fromUtf8(e.what());
        }
        QString streamed;
        try {
            streamed = QString::number(record_reading::fromText<datos>(text, "ventas").value().size());
        } catch (const std::exception& e) {
            streamed = QString::fromUtf8(e.what());
        }
        QCOMPARE(parsed, expected);
        QCOMPARE(streamed, expected);
    }

    void readingStopsWhenCanceled()
    {
        int asked = 0;
        const auto records
            = record_reading::fromText<datos>(R"({"ventas":[{},{},{}]})", "ventas", [&] { return ++asked > 1; });
        QVERIFY(!records);
        QCOMPARE(asked, 2);
    }

    // One element of any length stops soon: the broken text after its many members is never reached.
    void readingStopsInsideALongElement()
    {
        // A single element carries 10000 members and then the invalid "roto". If reading reached
        // that text, a parse error would be thrown.
        std::string text = R"({"ventas":[{)";
        for (int i = 0; i < 10000; ++i)
            text += "\"k" + std::to_string(i) + "\":0,";
        text += "roto";
        int asked = 0;
        std::optional<QList<datos>> records;
        try {
            // The callback answers true at the first call, so reading must stop inside the element
            // after asking once.
            records = record_reading::fromText<datos>(text, "ventas", [&] { return ++asked > 0; });
        } catch (const AnswerError& e) {
            // Any exception means the parser went on past the point where it was told to stop.
            QFAIL(e.what());
        }
        QVERIFY(!records);
        QCOMPARE(asked, 1);
    }

    // An element keeps the members named, at any depth, and nothing of the others, however
    // many (each kept one would be searched for among them all).
    void elementsKeepOnlyTheNamedMembers()
    {
        // Twenty thousand unnamed members come before the named ones, so each kept member has to
        // be found among all of them.
        std::string text = R"({"r":[{)";
        for (int i = 0; i < 20000; ++i)
            text += "\"k" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
        // The expected result shows how pruning works. "n" is dropped whole even though it holds
        // "a". Inside the kept values only "a" and "b" survive at every depth: {"z":8,"b":9}
        // becomes {"b":9}. Non-objects such as 6 stay, an object with no named member becomes {},
        // and the last "a" replaces the earlier 1 while keeping its first position ahead of "b".
        text += R"("a":1,"n":{"a":2,"q":[{"a":3}]},"b":[{"a":4,"s":5},6,[{"x":7}]],"a":{"z":8,"b":9}}]})";
        const std::array<std::string_view, 2> kept{"a", "b"};
        QStringList elements;
        // The arguments are the text, the array's key, the names to keep, a callback taking no
        // arguments, and a per-element callback that gets each kept element with its index. The
        // bool result reports whether the read finished.
        const bool read = answer_json::forEachElement(
            text, "r", kept, [] {},
            [&](const ordered_json& element, std::size_t) { elements << QString::fromStdString(element.dump()); });
        QVERIFY(read);
        QCOMPARE(elements, QStringList{R"({"a":{"b":9},"b":[{"a":4},6,[{}]]})"});
    }

    void jsonReaderDetailStaysOffTheMessage()
    {
        try {
            // Empty text must throw, so reaching QFAIL means nothing failed.
            answer_json::parseJson("");
            QFAIL("no failure");
        } catch (const AnswerError& e) {
            // The message a user sees stays generic, while the JSON reader's own description, such
            // as its parse_error text, is kept in detail().
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("La respuesta no es JSON válido."));
            QVERIFY2(QString::fromStdString(e.detail()).contains(QLatin1String("parse_error")), e.detail().c_str());
        }
    }
};

// QTEST_GUILESS_MAIN builds main on a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(AnswerDecodingTest)
#include "tst_answer_decoding.moc"
