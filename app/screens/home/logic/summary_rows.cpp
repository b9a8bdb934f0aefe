/*
 * Turns one answer into plain rows of text: a header, an empty band before the sixth record, and
 * one row per record, with each value formatted by a pattern chosen from the record's position.
 * When an earlier answer is given, its records are indexed once by trimmed concept. Each row then
 * looks up its match and adds the change of its total as a seventh cell, along with the total's
 * trend and one help text per cell that names the earlier figure and how it moved. A concept that
 * is missing from the earlier answer is compared against zero.
 */
#include "summary_rows.h"

#include "base/formats.h"
#include "base/isolated_text.h"

namespace {

const QString kEnteros = QStringLiteral("#,###,###");
const QString kMoneda = QStringLiteral("$ #,###,###");
const QString kDecimales = QStringLiteral("#,###,###.##");

// A missing figure becomes an empty string, which oGuion then shows as a dash.
QString numero(const std::optional<double>& v, const QString& patron)
{
    return v ? formats::decimal(*v, patron) : QString();
}

// Empty unless both figures exist. comparison::change supplies both this text and the trend used
// for the row.
QString cambio(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    return ahora && antes ? comparison::change(*ahora, *antes).text : QString();
}

// The help texts are read out: the arrows in words.
QString cambioDicho(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    // Takes the same text as the cell shows, with its arrows put into words for readers.
    return change_text::spoken(cambio(ahora, antes));
}

// Percentages move in points, not as a relative change, so their help texts use this instead of
// cambio.
QString puntos(const std::optional<double>& ahora, const std::optional<double>& antes)
{
    return ahora && antes ? comparison::pointsChange(*ahora, *antes) : QString();
}

// A missing figure or change reads "—".
QString oGuion(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// "Periodo anterior: 1,234" over "Cambio: ▲ 12.3 %".
QString ayuda(const QString& nombre, const QString& antes, const QString& movimiento)
{
    return nombre + QStringLiteral(": ") + oGuion(antes) + QStringLiteral("\nCambio: ") + oGuion(movimiento);
}

} // namespace

// With no matching earlier record the figure is 0.0, not empty, so a new concept still shows a
// change against nothing sold. A matched record's missing field stays empty.
std::optional<double> cifraAnterior(const datos* anterior, std::optional<double> datos::*campo)
{
    return anterior ? anterior->*campo : std::optional<double>(0.0);
}

QString patronValor(int indiceRegistro)
{
    // Index 0 gives "#,###,###", index 4 gives "$ #,###,###", and index 7 gives "#,###,###.##".
    return indiceRegistro < 3 ? kEnteros : indiceRegistro < 5 ? kMoneda : kDecimales;
}

IndiceAnterior indiceAnterior(const QList<datos>& anteriores)
{
    IndiceAnterior indice;
    indice.reserve(anteriores.size());
    // A missing concept counts as an empty one. Only the first record of each trimmed concept is
    // kept, so later duplicates never match. The stored pointers point into anteriores, which must
    // outlive the index and stay unchanged while it is used.
    for (const datos& d : anteriores)
        if (const QString concepto = d.concepto.value_or(QString()).trimmed(); !indice.contains(concepto))
            indice.insert(concepto, &d);
    return indice;
}

const datos* registroAnterior(const datos& actual, const IndiceAnterior& indice)
{
    // Looks up the trimmed concept. A concept that is absent from the index gives nullptr, and
    // cifraAnterior then reads that as zero.
    return indice.value(actual.concepto.value_or(QString()).trimmed(), nullptr);
}

QList<FilaTabla> construyeFilasTabla(const QList<datos>& listaDatos, QColor colorFilaPar, QColor colorFilaImpar,
                                     const Comparado* comparado)
{
    QList<FilaTabla> filas;
    FilaTabla encabezado;
    encabezado.tipo = FilaTabla::Tipo::Encabezado;
    encabezado.celdas = {QString(), QStringLiteral("App"), QStringLiteral("%"), QStringLiteral("Tradicional"),
                         QStringLiteral("%"), QStringLiteral("Total")};
    if (comparado)
        encabezado.celdas << QStringLiteral("Cambio");
    filas.append(encabezado);
    // Six columns, or seven with "Cambio". The separator gets the same number of empty cells.
    const int columnas = int(encabezado.celdas.size());
    const IndiceAnterior anteriores = comparado ? indiceAnterior(comparado->anteriores) : IndiceAnterior();

    for (int i = 0; i < listaDatos.size(); ++i) {
        // The stripe follows the record's index rather than the row count, so the band does not
        // shift the alternation.
        const QColor fondo = i % 2 == 0 ? colorFilaPar : colorFilaImpar;
        // The band goes in just before the record at index 5, and only when that record exists.
        if (i == 5) {
            FilaTabla separador;
            separador.tipo = FilaTabla::Tipo::Separador;
            separador.celdas = QStringList(columnas, QString());
            filas.append(separador);
        }
        // The position's pattern applies only to the three values. The two percentages always use
        // decimals.
        const QString patron = patronValor(i);
        const datos& d = listaDatos[i];
        FilaTabla fila;
        // The concept is shown beside other text: in its button's name, on a line of copied text.
        fila.celdas = {isolated(d.concepto.value_or(QString()).trimmed()),
                       numero(d.valor_app, patron),
                       numero(d.porcentaje_app, kDecimales),
                       numero(d.valor_tradicional, patron),
                       numero(d.porcentaje_tradicional, kDecimales),
                       numero(d.valor_total, patron)};
        fila.fondo = fondo;
        fila.indiceRegistro = i;
        if (comparado) {
            const datos* antes = registroAnterior(d, anteriores);
            const auto app = cifraAnterior(antes, &datos::valor_app);
            const auto pApp = cifraAnterior(antes, &datos::porcentaje_app);
            const auto trad = cifraAnterior(antes, &datos::valor_tradicional);
            const auto pTrad = cifraAnterior(antes, &datos::porcentaje_tradicional);
            const auto total = cifraAnterior(antes, &datos::valor_total);
            const QString cambioTotal = cambio(d.valor_total, total);
            // The trend is set only when both totals exist. Otherwise it stays "same", and the
            // change cell stays empty.
            if (d.valor_total && total)
                fila.tendencia = comparison::change(*d.valor_total, *total).trend;
            fila.celdas << cambioTotal;
            const QString& nombre = comparado->nombre;
            // There are seven help texts, one per cell. The concept cell's text is empty, and the
            // percentages describe their move in points.
            fila.ayudas = {
                QString(),
                ayuda(nombre, numero(app, patron), cambioDicho(d.valor_app, app)),
                ayuda(nombre, numero(pApp, kDecimales), puntos(d.porcentaje_app, pApp)),
                ayuda(nombre, numero(trad, patron), cambioDicho(d.valor_tradicional, trad)),
                ayuda(nombre, numero(pTrad, kDecimales), puntos(d.porcentaje_tradicional, pTrad)),
                ayuda(nombre, numero(total, patron), change_text::spoken(cambioTotal)),
                // The change cell sums the row up: the total before, and both channels' moves.
                QStringLiteral("Total del ") + nombre.toLower() + QStringLiteral(": ") + oGuion(numero(total, patron))
                    + QStringLiteral("\nApp: ") + oGuion(cambioDicho(d.valor_app, app))
                    + QStringLiteral("\nTradicional: ") + oGuion(cambioDicho(d.valor_tradicional, trad)),
            };
        }
        filas.append(fila);
    }
    return filas;
}
