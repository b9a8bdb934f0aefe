// The charts screen as a module: not in the process until a concept's charts
// first open, then loaded and kept; when it cannot be loaded, the "Error"
// dialog gives the reason and the home screen stays usable. This program
// links none of the screen's code, so what opens comes from data/charts.so.
#include "base/version.h"
#include "screens/home/home_page.h"
#include "screens/home/summary_table.h"
#include "shell/charts_loader.h"
#include "shell/my_app.h"
#include "support/scripted_backend.h"
#include "support/screen_fixtures.h"
#include "widgets/alert_overlay.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

std::string summary()
{
    nlohmann::ordered_json ventas = nlohmann::ordered_json::array();
    for (int i = 0; i < 3; ++i)
        ventas.push_back({{"orden", i + 1},
                          {"concepto", "C" + std::to_string(i)},
                          {"valor_app", 10},
                          {"valor_tradicional", 20},
                          {"valor_total", 30},
                          {"porcentaje_app", 33},
                          {"porcentaje_tradicional", 67}});
    return nlohmann::ordered_json{{"ventas", ventas}}.dump();
}

std::string weeks()
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 60; ++i) {
        const QDate start = QDate(2023, 12, 31).addDays(7 * i);
        list.push_back({{"fecha_inicio", start.toString(Qt::ISODate).toStdString()},
                        {"fecha_termino", start.addDays(6).toString(Qt::ISODate).toStdString()},
                        {"valor_app", std::to_string(100 + i)},
                        {"valor_tradicional", std::to_string(200 + i)}});
    }
    return nlohmann::ordered_json{{"datos_grafica", list}}.dump();
}

// Whether a mapped file of this process has the name.
bool mapped(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (line.contains('/') && path.mid(path.lastIndexOf('/') + 1).startsWith(fileName.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

class ChartsModuleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        usePrivateHome(home_);
        backend_ = std::make_unique<ScriptedBackend>();
        backend_->answer("comboSucursales", R"({"sucursales":[{"sucursal":"01","nombre_sucursal":"Centro"}]})");
        backend_->answer("comboVendedoresSucursales", R"({"vendedores":[]})");
        backend_->answer("consultaVentasX", summary());
        backend_->answer("graficas", weeks());
    }

    void cleanupTestCase() { charts_loader::setModulePath({}); }

    // Runs before the module is first loaded (the tests run in this order):
    // the reason shows, the home screen stays, and a later try loads it anew.
    void moduleThatCannotLoadShowsTheReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason"); // a part of the loader's own words

        QTest::newRow("missing") << scratch_.filePath(QStringLiteral("charts.so")) << QStringLiteral("charts.so");
        QTest::newRow("not a library") << notALibrary() << QStringLiteral("charts-broken.so");
        QTest::newRow("another module, without a version")
            << QStringLiteral(XLSX_MODULE_PATH) << QStringLiteral("no declara su versión (talvoro_charts_version)");
        // Another build's: once these killed the program when the charts opened.
        QTest::newRow("needs a function the library lacks")
            << QStringLiteral(MISSING_SYMBOL_MODULE_PATH) << QStringLiteral("undefined symbol: talvoro_gone_from_app");
        QTest::newRow("of another version")
            << QStringLiteral(OTHER_VERSION_MODULE_PATH)
            << QStringLiteral("es de la versión 0.9.0 y el programa de la %1").arg(QLatin1String(version::kText));
        for (const double kept : {0.5, 0.95})
            QTest::addRow("truncated to %d %%", int(kept * 100))
                << truncatedModule(kept) << QStringLiteral("charts-truncated-%1.so está incompleto").arg(kept);
    }
    void moduleThatCannotLoadShowsTheReason()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        charts_loader::setModulePath(path);
        MyApp root(*backend_);
        root.resize(1000, 800);
        root.show();
        QToolButton* button = chartButton(root);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);

        AlertOverlay* alert = nullptr;
        QTRY_VERIFY((alert = root.findChild<AlertOverlay*>()));
        QCOMPARE(alert->accessibleName(), QStringLiteral("Error"));
        QString message;
        for (auto* label : alert->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("No se pudo cargar el módulo de gráficas")))
                message = label->text();
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(!mapped(QStringLiteral("charts")));

        // The home screen is still the page shown and answers again.
        QTest::mouseClick(alert->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!root.findChild<AlertOverlay*>());
        QCOMPARE(root.findChild<QStackedLayout*>()->currentWidget(), root.homePage());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(root.findChild<AlertOverlay*>());
    }

    void loadedWhenChartsFirstOpen()
    {
        charts_loader::setModulePath({});
        MyApp root(*backend_);
        root.resize(1000, 800);
        root.show();
        QToolButton* button = chartButton(root);
        QVERIFY(button);
        QVERIFY(!mapped(QStringLiteral("charts.so")));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(mapped(QStringLiteral("charts.so")));
        // The charts are the program's own: neither Qt Charts nor Qt OpenGL comes with them.
        QVERIFY(!mapped(QStringLiteral("libQt6Charts")));
        QVERIFY(!mapped(QStringLiteral("libQt6OpenGL")));
        QWidget* page = root.findChild<QStackedLayout*>()->currentWidget();
        QCOMPARE(page->metaObject()->className(), "GraficasPage");
        QVERIFY(page->isVisible());
        // The page queries and fills its week table.
        auto* table = page->findChild<QTableView*>();
        QVERIFY(table);
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 60, 15000);

        // "Volver" returns to the home screen; the module stays loaded.
        QPointer<QWidget> alive(page);
        QToolButton* back = nullptr;
        for (auto* b : page->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Volver") && b->isVisible())
                back = b;
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QVERIFY(root.homePage()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(root.findChild<QStackedLayout*>()->currentWidget() != root.homePage());
        QVERIFY(mapped(QStringLiteral("charts.so")));
    }

private:
    // The first concept's chart button, once the summary is in.
    static QToolButton* chartButton(MyApp& root)
    {
        if (!QTest::qWaitFor([&] { return !root.homePage()->state().cargandoDatos(); }, 15000))
            return nullptr;
        return root.homePage()->findChild<SummaryTable*>()->botonGraficas(0);
    }

    // The real module with its tail cut off, as an interrupted copy leaves it.
    QString truncatedModule(double kept)
    {
        const QString path = scratch_.filePath(QStringLiteral("charts-truncated-%1.so").arg(kept));
        QFile module(QStringLiteral(CHARTS_MODULE_PATH));
        QFile copy(path);
        if (module.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(module.read(qint64(module.size() * kept)));
        return path;
    }

    QString notALibrary()
    {
        const QString path = scratch_.filePath(QStringLiteral("charts-broken.so"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a shared object\n");
        return path;
    }

    QTemporaryDir home_;
    QTemporaryDir scratch_;
    std::unique_ptr<ScriptedBackend> backend_;
};

QTEST_MAIN(ChartsModuleTest)
#include "tst_charts_module.moc"
