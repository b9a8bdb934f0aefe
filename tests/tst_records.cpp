// Record conversion from JSON, by tables of answer elements, each read both from a parsed
// element and from an answer's text as the program reads it, keeping only the members
// the record reads.
#include "backend/record_reading.h"
#include "records/clientesModel.h"
#include "records/concept_kind.h"
#include "records/datosGraficasModel.h"
#include "records/datosModel.h"
#include "records/sucursalesModel.h"
#include "records/vendedoresModel.h"
#include "support/time_zone.h"

#include <QTest>

namespace {

// Each show overload renders an absent value as "-", so a description keeps one column per field
// whether or not the conversion set it.
QString show(const std::optional<QString>& v)
{
    return v ? *v : QStringLiteral("-");
}
QString show(const std::optional<double>& v)
{
    // Seventeen significant digits print the double exactly as stored, so 99.8 in the datos rows
    // shows as 99.799999999999997 rather than a rounded text, and a value that differs by one bit
    // would show.
    return v ? QString::number(*v, 'g', 17) : QStringLiteral("-");
}
QString show(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}
QString show(bool v)
{
    // Booleans print in the tables' language, so an arriving salesperson reads "sí|sí" for its two
    // flags.
    return v ? QStringLiteral("sí") : QStringLiteral("no");
}
QString show(const std::optional<QDateTime>& v)
{
    if (!v)
        return QStringLiteral("-");
    // A time kept in UTC prints with its "Z" from the ISO format and nothing more, while any other
    // time spec gets " local". This tells a zoned text such as "2024-01-06T10:00Z" apart from a
    // plain date read on the machine's clock.
    return v->toString(Qt::ISODateWithMs) + (v->timeSpec() == Qt::UTC ? QString() : QStringLiteral(" local"));
}

// Every describe joins the record's fields with '|' in a fixed order, and the expected strings in
// the data tables follow that order: for sucursales it is code, name, ticked.
QString describe(const sucursales& r)
{
    return show(r.sucursal) + '|' + show(r.nombre_sucursal) + '|' + show(r.seleccionada);
}
QString describe(const vendedores& r)
{
    return show(r.persona) + '|' + show(r.nombre_vendedor) + '|' + show(r.seleccionado) + '|' + show(r.visible);
}
QString describe(const clientes& r)
{
    return show(r.cliente) + '|' + show(r.nombre_cliente) + '|' + show(r.seleccionado);
}
QString describe(const datos& r)
{
    return show(r.concepto) + '|' + show(r.valor_app) + '|' + show(r.valor_tradicional) + '|' + show(r.valor_total)
        + '|' + show(r.porcentaje_app) + '|' + show(r.porcentaje_tradicional);
}
// Eight columns: the two dates, their display texts, the two values, the scaled value and the
// tick. Every expected row has "-" for valor_app_Escalado, so conversion leaves it unset.
QString describe(const datosGraficas& r)
{
    return show(r.fecha_inicio) + '|' + show(r.fecha_termino) + '|' + show(r.cFecha_Inicio) + '|'
        + show(r.cFecha_Termino) + '|' + show(r.valor_app) + '|' + show(r.valor_app_Escalado) + '|'
        + show(r.valor_tradicional) + '|' + show(r.seleccionado);
}

// The record's description, or the kind of error and the conversion's text. The element read
// from an answer's text must give the same, or the difference is returned.
template <class Record> QString convert(const char* json)
{
    // parsed ends up holding either a description or an error prefixed with its kind.
    // conversionError is filled only when an exception was caught, and whether it is empty decides
    // what the streamed result is compared with.
    QString parsed, conversionError;
    try {
        // First path: the element text is parsed whole into an ordered_json value and handed to
        // the record's own fromJson. Only the two conversion exceptions are caught here.
        parsed = describe(Record::fromJson(ordered_json::parse(json)));
    } catch (const JsonTypeError& e) {
        conversionError = QString::fromUtf8(e.what());
        parsed = QStringLiteral("type error: ") + conversionError;
    } catch (const JsonFormatError& e) {
        conversionError = QString::fromUtf8(e.what());
        parsed = QStringLiteral("format error: ") + conversionError;
    }
    QString streamed;
    try {
        // Second path: the element is wrapped as the single item of an answer {"r":[...]} and read
        // by fromText the way the program reads a server answer. value().first() takes that only
        // element.
        const std::string answer = std::string(R"({"r":[)") + json + "]}";
        streamed = describe(record_reading::fromText<Record>(answer, "r").value().first());
    } catch (const AnswerError& e) {
        // The streamed reader's messages name the array and the element position; removing that
        // prefix leaves text comparable with the bare message from the parsed path.
        streamed = QString::fromUtf8(e.what()).remove(QStringLiteral("\"r\", elemento 0: "));
    }
    // On failure, the streamed text must equal the bare message, because the streamed path does
    // not report the error kind. On success, both descriptions must be equal. Any mismatch returns
    // both texts, and that string neither equals nor starts with any expected value.
    if (streamed != (conversionError.isEmpty() ? parsed : conversionError))
        return QStringLiteral("read from the text: %1; parsed: %2").arg(streamed, parsed);
    return parsed;
}

// One table row: the QTest row name, the element's JSON text, and what convert must give.
struct Case {
    const char* name;
    const char* json;
    const char* expected; // a description, or the start of an error text
};

void addRows(std::initializer_list<Case> cases)
{
    // QTest needs the columns declared before newRow, so each _data slot calls addRows exactly
    // once with all its rows.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    for (const Case& c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.json) << QString::fromUtf8(c.expected);
}

void check(const QString& actual, const QString& expected)
{
    // An expected value containing "error: " is checked only as a prefix, so a row can give just
    // the kind and the field, as in `type error: "orden"`. Every other expected value must match
    // the whole description.
    if (expected.contains(QStringLiteral("error: ")))
        QVERIFY2(actual.startsWith(expected), qPrintable(actual));
    else
        QCOMPARE(actual, expected);
}

// Expected texts for plain dates are built on the test machine's own zone, so rows such as
// "2024-03-04" pass whatever zone the machine uses. The " local" suffix matches what show appends.
QString localIso(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toString(Qt::ISODateWithMs)
        + QStringLiteral(" local");
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void sucursalesFromJson_data()
    {
        // Codes keep their blanks (" 01 "); missing and null give "-"; seleccionada starts "no".
        // Nested members that reuse a field name are ignored. With a key given twice the last one
        // counts, and a wrong type in it fails even after a good earlier value.
        addRows({
            {"texts", R"({"sucursal":" 01 ","nombre_sucursal":"Mérida"})", " 01 |Mérida|no"},
            {"missing and null", R"({"nombre_sucursal":null})", "-|-|no"},
            {"others ignored", R"({"sucursal":"2","nombre_sucursal":"B","extra":[1]})", "2|B|no"},
            {"field names inside others",
             R"({"x":{"sucursal":1,"y":["nombre_sucursal",{"sucursal":2}]},"sucursal":"3"})", "3|-|no"},
            {"given twice: the last counts", R"({"sucursal":"1","nombre_sucursal":"A","sucursal":"2"})", "2|A|no"},
            {"given twice, bad last", R"({"sucursal":"1","sucursal":2})",
             R"(type error: "sucursal" debe ser un texto, pero es un número entero)"},
            {"number code", R"({"sucursal":1})",
             R"(type error: "sucursal" debe ser un texto, pero es un número entero)"},
            {"boolean name", R"({"nombre_sucursal":true})",
             R"(type error: "nombre_sucursal" debe ser un texto, pero es un booleano)"},
        });
    }
    void sucursalesFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // The QString column is turned back into UTF-8 because convert takes the raw JSON text.
        check(convert<sucursales>(json.toUtf8().constData()), expected);
    }

    void vendedoresFromJson_data()
    {
        // A salesperson arrives both ticked and visible, so both flags print "sí".
        addRows({
            {"arrives ticked and listed", R"({"persona":"V01","nombre_vendedor":"José Peña"})", "V01|José Peña|sí|sí"},
            {"object name", R"({"persona":"V01","nombre_vendedor":{}})", R"(type error: "nombre_vendedor")"},
        });
    }
    void vendedoresFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        check(convert<vendedores>(json.toUtf8().constData()), expected);
    }

    void clientesFromJson_data()
    {
        // cliente must be a JSON integer literal: 1e2 is a type error although its value is whole.
        // A value beyond 64 bits is a format error. nombre_comercial is type-checked (text or
        // null) but never described.
        addRows({
            {"integer code", R"({"cliente":15,"nombre_cliente":"Ana"})", "15|Ana|no"},
            {"negative code", R"({"cliente":-3})", "-3|-|no"},
            {"null code", R"({"cliente":null,"nombre_cliente":"Ana"})", "-|Ana|no"},
            {"fraction", R"({"cliente":1.5})",
             R"(type error: "cliente" debe ser un número entero, pero es un número con decimales)"},
            {"exponent", R"({"cliente":1e2})", R"(type error: "cliente")"},
            {"string code", R"({"cliente":"15"})",
             R"(type error: "cliente" debe ser un número entero, pero es un texto)"},
            {"beyond 64 bits", R"({"cliente":18446744073709551615})", R"(format error: "cliente")"},
            {"comercial text", R"({"cliente":1,"nombre_comercial":"Tienda"})", "1|-|no"},
            {"comercial null", R"({"cliente":1,"nombre_comercial":null})", "1|-|no"},
            {"comercial number", R"({"cliente":1,"nombre_comercial":5})", R"(type error: "nombre_comercial")"},
        });
    }
    void clientesFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        check(convert<clientes>(json.toUtf8().constData()), expected);
    }

    void datosFromJson_data()
    {
        // Values take JSON numbers or texts holding a number, with blanks, a sign, a bare leading
        // or trailing dot and exponents all accepted. "orden" must be an integer literal or null,
        // and 1.0 fails. Null, missing and boolean are type errors; "1,500", "NaN", "1e999", ""
        // and a lone "-" are format errors.
        addRows({
            {"numbers",
             R"({"concepto":"Pedidos","valor_app":1500,"valor_tradicional":2.5,"valor_total":1502.5,"porcentaje_app":99.8,"porcentaje_tradicional":0.2})",
             "Pedidos|1500|2.5|1502.5|99.799999999999997|0.20000000000000001"},
            {"number texts",
             R"({"concepto":"P","valor_app":"1500","valor_tradicional":" -2.5 ","valor_total":"1.5e3","porcentaje_app":".5","porcentaje_tradicional":"+5."})",
             "P|1500|-2.5|1500|0.5|5"},
            {"orden integer",
             R"({"orden":1,"valor_app":1,"valor_tradicional":1,"valor_total":1,"porcentaje_app":1,"porcentaje_tradicional":1})",
             "-|1|1|1|1|1"},
            {"orden null",
             R"({"orden":null,"valor_app":1,"valor_tradicional":1,"valor_total":1,"porcentaje_app":1,"porcentaje_tradicional":1})",
             "-|1|1|1|1|1"},
            {"orden text",
             R"({"orden":"1","valor_app":1,"valor_tradicional":1,"valor_total":1,"porcentaje_app":1,"porcentaje_tradicional":1})",
             R"(type error: "orden")"},
            {"orden fraction",
             R"({"orden":1.0,"valor_app":1,"valor_tradicional":1,"valor_total":1,"porcentaje_app":1,"porcentaje_tradicional":1})",
             R"(type error: "orden")"},
            {"missing total", R"({"valor_app":1,"valor_tradicional":1,"porcentaje_app":1,"porcentaje_tradicional":1})",
             R"(type error: "valor_total" debe ser un número, pero falta o es null)"},
            {"null value", R"({"valor_app":null})", R"(type error: "valor_app")"},
            {"boolean value", R"({"valor_app":true})",
             R"(type error: "valor_app" debe ser un número, pero es un booleano)"},
            {"thousands separator", R"({"valor_app":"1,500"})",
             R"(format error: "valor_app": "1,500" no es un número)"},
            {"not a number text", R"({"valor_app":"NaN"})", R"(format error: "valor_app")"},
            {"infinite text", R"({"valor_app":"1e999"})", R"(format error: "valor_app")"},
            {"empty text", R"({"valor_app":""})", R"(format error: "valor_app")"},
            {"lone sign", R"({"valor_app":"-"})", R"(format error: "valor_app")"},
            {"concepto number", R"({"concepto":3})", R"(type error: "concepto")"},
        });
    }
    void datosFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        check(convert<datos>(json.toUtf8().constData()), expected);
    }

    void datosGraficasFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        const QString values = QStringLiteral(R"("valor_app":"1500","valor_tradicional":"20.25")");
        // Every row shares the same two values, with valor_app given as a text as this record
        // requires; the lambda wraps a row's date members and those values in braces.
        const auto row = [&](const char* name, const QString& dates, const QString& expected) {
            QTest::newRow(name) << (u'{' + dates + u',' + values + u'}') << expected;
        };
        const QString march4 = localIso(2024, 3, 4);
        // A date object with a "date" member and a plain date text give the same local midnight.
        // The display texts use short Spanish month names, such as "4 mar 2024" and "15 sept
        // 2024".
        row("object and plain date agree",
            R"("fecha_inicio":{"date":"2024-03-04 00:00:00.000000","timezone_type":3},"fecha_termino":"2024-03-04")",
            march4 + '|' + march4 + "|4 mar 2024|4 mar 2024|1500|-|20.25|no");
        row("compact date and september", R"("fecha_inicio":"20240915","fecha_termino":"2024-09-21T23:59:59")",
            localIso(2024, 9, 15) + '|'
                + QDateTime(QDate(2024, 9, 21), QTime(23, 59, 59), Qt::LocalTime).toString(Qt::ISODateWithMs)
                + " local|15 sept 2024|21 sept 2024|1500|-|20.25|no");
        // An offset or Z makes the date universal: 01:30 at +02:00 is 23:30 on the previous day.
        // The display text follows that day, giving "31 dic 2023".
        row("zone gives universal fields",
            R"("fecha_inicio":"2024-01-01T01:30:00+02:00","fecha_termino":"2024-01-06T10:00Z")",
            "2023-12-31T23:30:00.000Z|2024-01-06T10:00:00.000Z|31 dic 2023|6 ene 2024|1500|-|20.25|no");
        // Inside the date object, the nested "x" is ignored and the second "date" wins. The
        // "timezone":"UTC" member does not make the result universal, which stays local midnight.
        row("date object with other members, given twice",
            R"("fecha_inicio":{"x":{"date":1},"date":"2024-03-01","timezone":"UTC","date":"2024-03-04"},"fecha_termino":"2024-03-04")",
            march4 + '|' + march4 + "|4 mar 2024|4 mar 2024|1500|-|20.25|no");
        // An object whose "date" is not a text is rejected with the message naming both accepted
        // shapes.
        row("bad object falls back to text rule", R"("fecha_inicio":{"date":5},"fecha_termino":"2024-03-04")",
            R"(type error: "fecha_inicio" debe ser un objeto con "date" o un texto de fecha, pero es un objeto)");
        row("end missing", R"("fecha_inicio":"2024-03-04")",
            R"(type error: "fecha_termino" debe ser una fecha, pero falta o es null)");
        row("end null", R"("fecha_inicio":"2024-03-04","fecha_termino":null)", R"(type error: "fecha_termino")");
        row("end number", R"("fecha_inicio":"2024-03-04","fecha_termino":20240304)", R"(type error: "fecha_termino")");
        row("not a date", R"("fecha_inicio":"2024-02-30","fecha_termino":"2024-03-04")",
            R"(format error: "fecha_inicio": "2024-02-30" no es una fecha ISO 8601)");
        // Unlike datos, this record takes its values only as texts holding a number, so a JSON
        // integer is a type error.
        QTest::newRow("value as number")
            << QStringLiteral(
                   R"({"fecha_inicio":"2024-03-04","fecha_termino":"2024-03-09","valor_app":1500,"valor_tradicional":"1"})")
            << QStringLiteral(R"(type error: "valor_app" debe ser un texto con un número, pero es un número entero)");
        QTest::newRow("value missing") << QStringLiteral(
            R"({"fecha_inicio":"2024-03-04","fecha_termino":"2024-03-09","valor_app":"1"})")
                                       << QStringLiteral(R"(type error: "valor_tradicional")");
    }
    void datosGraficasFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        check(convert<datosGraficas>(json.toUtf8().constData()), expected);
    }

    void isoDateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "-" when unreadable
        // "-" stands for parseIsoDateTime giving no value. The basic and extended forms are each
        // accepted but not mixed, as the "half dashed" row shows. Fractions are cut to
        // milliseconds, not rounded.
        QTest::newRow("date") << "2024-03-04" << localIso(2024, 3, 4);
        QTest::newRow("compact date") << "20240304" << localIso(2024, 3, 4);
        QTest::newRow("blank and minutes") << "2024-03-04 13:05" << localIso(2024, 3, 4, 13, 5);
        QTest::newRow("compact time") << "2024-03-04T1305" << localIso(2024, 3, 4, 13, 5);
        QTest::newRow("fraction truncated") << "2024-03-04T00:00:01.999999Z"
                                            << "2024-03-04T00:00:01.999Z";
        // Offsets are applied: 22:00 at -06:00 is 04:00 UTC the next day, and 00:00 at +0130 is
        // 22:30 UTC the previous day.
        QTest::newRow("negative offset") << "2024-03-04T22:00-06:00"
                                         << "2024-03-05T04:00:00.000Z";
        QTest::newRow("offset without colon") << "2024-03-04T00:00+0130"
                                              << "2024-03-03T22:30:00.000Z";
        QTest::newRow("leap day") << "2024-02-29" << localIso(2024, 2, 29);
        QTest::newRow("no leap day") << "2023-02-29"
                                     << "-";
        QTest::newRow("month 13") << "2024-13-01"
                                  << "-";
        QTest::newRow("hour 24") << "2024-03-04T24:00"
                                 << "-";
        QTest::newRow("two-digit year") << "24-03-04"
                                        << "-";
        QTest::newRow("trailing text") << "2024-03-04x"
                                       << "-";
        QTest::newRow("half dashed") << "2024-0304"
                                     << "-";
        QTest::newRow("empty fraction") << "2024-03-04T00:00:00."
                                        << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void isoDateTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // toStdString yields UTF-8, the encoding parseIsoDateTime reads.
        const std::string utf8 = text.toStdString();
        QCOMPARE(show(json_read::parseIsoDateTime(utf8)), expected);
    }

    // A day's midnight where the clocks skip it is the day's first instant.
    void dayWithoutAMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // Santiago's expected first instant of that day is 01:00; in the other three zones the
        // same date starts at 00:00.
        QTest::newRow("Santiago") << QByteArray("America/Santiago") << "2024-09-08T01:00:00.000 local";
        for (const char* zone : {"America/Mexico_City", "America/Tijuana", "UTC"})
            QTest::newRow(zone) << QByteArray(zone) << "2024-09-08T00:00:00.000 local";
    }
    void dayWithoutAMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const ScopedTimeZone local(zone);
        // The plain, compact and object-style date texts must all give the same instant under the
        // zone set above.
        for (const char* text : {"2024-09-08", "20240908", "2024-09-08 00:00:00.000000"})
            QCOMPARE(show(json_read::parseIsoDateTime(text)), expected);
    }

    void fechaNeedsDate()
    {
        // A date object needs its "date" member: without one it is a type error, and an unreadable
        // date is a format error. Extra members such as "x" are ignored, and Z gives a UTC time.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, fecha::fromJson(ordered_json::parse(R"({"timezone":"UTC"})")));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, fecha::fromJson(ordered_json::parse(R"({"date":"mañana"})")));
        QCOMPARE(show(fecha::fromJson(ordered_json::parse(R"({"date":"2024-03-04T00:00:00Z","x":1})")).date),
                 QStringLiteral("2024-03-04T00:00:00.000Z"));
    }
    // Only the concepts whose channels and rows add up are sums; a stray blank does not
    // change a kind, and a concept nobody listed is never added.
    void conceptKinds_data()
    {
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<bool>("sum");
        // The comparison ignores surrounding blanks (" Venta ") but not letter case ("venta" is
        // false). Per-unit concepts such as "Ticket promedio" are never sums.
        QTest::newRow("orders") << "Pedidos" << true;
        QTest::newRow("pieces") << "Piezas" << true;
        QTest::newRow("sales with blanks") << " Venta " << true;
        QTest::newRow("distinct clients") << "Clientes atendidos" << false;
        QTest::newRow("ticket") << "Ticket promedio" << false;
        QTest::newRow("pieces per order") << "Piezas por pedido" << false;
        QTest::newRow("sales per client") << "Venta por cliente" << false;
        QTest::newRow("unknown") << "Margen" << false;
        QTest::newRow("other case") << "venta" << false;
    }
    void conceptKinds()
    {
        QFETCH(QString, concepto);
        QFETCH(bool, sum);
        QCOMPARE(isSum(concepto), sum);
    }
};

// No widgets are used, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
