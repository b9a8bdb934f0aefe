// What the screens' test programs share: a home folder of their own, the home
// screen started on a data source, the demo backend's authority, and weeks
// for a charts page.
#pragma once

#include "backend/data_source.h"
#include "records/datosGraficasModel.h"
#include "screens/home/home_page.h"
#include "support/private_home.h"

#include <QDate>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The home screen on fuente at 800 × 700, its today now, shown, once its
// figures (and the earlier period's, when comparing) are in; null when they do not come.
inline std::unique_ptr<HomePage> startHome(DataSource& fuente, QDateTime now = QDateTime::currentDateTime())
{
    auto page = std::make_unique<HomePage>(fuente, nullptr, std::move(now));
    page->resize(800, 700);
    page->show();
    const bool loaded = QTest::qWaitFor(
        [&] { return !page->state().cargandoDatos() && !page->state().cargandoComparacion(); }, 15000);
    return loaded ? std::move(page) : nullptr;
}

#ifdef DEMO_CA_FILE
// The demo backend's authority, which its certificates are signed by.
inline QList<QSslCertificate> demoAuthority()
{
    return QSslCertificate::fromPath(QStringLiteral(DEMO_CA_FILE));
}
#endif

// Weeks from Sunday 2023-12-31 on, read as the backend's records are: week i
// with the values that valores gives it (app, tradicional).
inline QList<datosGraficas> semanas(int count, const std::function<QPair<double, double>(int)>& valores)
{
    QList<datosGraficas> list;
    for (int i = 0; i < count; ++i) {
        const QDate start = QDate(2023, 12, 31).addDays(7 * i);
        const auto [app, tradicional] = valores(i);
        const ordered_json json = {{"fecha_inicio", start.toString(Qt::ISODate).toStdString()},
                                   {"fecha_termino", start.addDays(6).toString(Qt::ISODate).toStdString()},
                                   {"valor_app", std::to_string(app)},
                                   {"valor_tradicional", std::to_string(tradicional)}};
        list.append(datosGraficas::fromJson(json));
    }
    return list;
}
