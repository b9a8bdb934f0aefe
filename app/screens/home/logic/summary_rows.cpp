#include "summary_rows.h"

#include "base/formats.h"

QList<FilaTabla> construyeFilasTabla(const QList<datos>& listaDatos, QColor colorFilaPar, QColor colorFilaImpar)
{
    static const QString kEnteros = QStringLiteral("#,###,###");
    static const QString kMoneda = QStringLiteral("$ #,###,###");
    static const QString kDecimales = QStringLiteral("#,###,###.##");

    QList<FilaTabla> filas;
    filas.append({FilaTabla::Tipo::Encabezado,
                  {QString(), QStringLiteral("App"), QStringLiteral("%"), QStringLiteral("Tradicional"),
                   QStringLiteral("%"), QStringLiteral("Total")},
                  QColor(),
                  -1});

    QString patron = kEnteros;
    for (int i = 0; i < listaDatos.size(); ++i) {
        const QColor fondo = i % 2 == 0 ? colorFilaPar : colorFilaImpar;
        if (i == 3 || i == 4)
            patron = kMoneda;
        if (i == 5) {
            filas.append({FilaTabla::Tipo::Separador, QStringList(6, QString()), QColor(), -1});
            patron = kDecimales;
        }
        if (i == 6)
            patron = kDecimales;

        const datos& d = listaDatos[i];
        const auto numero = [](const std::optional<double>& v, const QString& p) {
            return v ? formats::decimal(*v, p) : QString();
        };
        filas.append({FilaTabla::Tipo::Registro,
                      {d.concepto.value_or(QString()).trimmed(), numero(d.valor_app, patron),
                       numero(d.porcentaje_app, kDecimales), numero(d.valor_tradicional, patron),
                       numero(d.porcentaje_tradicional, kDecimales), numero(d.valor_total, patron)},
                      fondo,
                      i});
    }
    return filas;
}
