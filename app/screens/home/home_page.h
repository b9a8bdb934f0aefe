#pragma once

#include "backend/database_connect.h"
#include "records/charts_request.h"
#include "screens/home/logic/summary_rows.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class BottomSheet;
class BranchDropDown;
class FilterBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QSettings;
class QStackedWidget;
class SeleccionaVendedor;
class SummaryTable;
struct ExportTable;

// The sales summary screen: the filters, the summary table and the start-up
// loading chain (preference store, branches, saved choice, salespeople, summary).
class HomePage : public QWidget {
    Q_OBJECT
public:
    // now: the moment the state is created (injectable for tests).
    explicit HomePage(QWidget* parent = nullptr, QDateTime now = QDateTime::currentDateTime());

    // State.
    QList<FilaTabla> filasTabla;
    QList<datos> listaDatos;
    QList<sucursales> listaSucursales;
    QList<vendedores> listaVendedores;
    QList<clientes> listaClientes;
    QString textoSucursales;
    QString textoVendedores = QStringLiteral("Todos");
    QString filtroVendedores = QStringLiteral("%");
    QString textoClientes = QStringLiteral("Todos");
    QString filtroClientes = QStringLiteral("%");
    QSettings* preferencias = nullptr;
    QDateTime fechaInicio;
    QDateTime fechaTermino;
    bool cargandoInicio = true;
    bool cargandoDatos = true;
    QColor colorFilaPar = QColor::fromRgba(0x33FDB813);
    QColor colorFilaImpar = QColor::fromRgba(0x66FDB813);

    // The start of the default range: the UTC date seven days before now's local date.
    static QDateTime inicioPorDefecto(const QDateTime& now);

    void cargaSucursales();
    void cargaVendedores();
    void cargaClientes();
    void guardaSucursales();
    QString sucursalesString() const;
    void consultaDatos();
    void seleccionaSucursales();

    // A tap on a branch entry of the drop-down.
    void cambiaSucursal(int index);
    // The date picker's answer for one of the two dates.
    void cambiaFecha(QDateTime& campo, const QDate& elegida);

    // The results of the selection dialogs: codes and names.
    void aplicaClientes(const QStringList& resultado);
    void aplicaVendedores(const QStringList& resultado);

    // Open a selection dialog as a sheet over the window, on the screen's own
    // list, and apply its result when it closes with one.
    BottomSheet* seleccionaVendedores();
    BottomSheet* seleccionaClientes();

    // The summary as the table shows it, under the filters as the screen shows them.
    ExportTable tablaExportable() const;
    // "Exportar" and Ctrl+S: the save dialog, then the file (nothing during start-up).
    QFileDialog* exporta();
    // Ctrl+C: the summary on the clipboard.
    void copia();

signals:
    // A row's chart button: the filters, their texts and the row's concept.
    void graficasSolicitadas(const ChartsRequest& solicitud);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildFilters();
    QWidget* buildFooter();
    void redraw();
    void aplicaSucursales(QList<sucursales> respuesta);
    void abreCalendario(QDateTime& campo);
    void instalaAtajos();

    QStackedWidget* pages_ = nullptr;
    QWidget* startupSpinner_ = nullptr;
    QLabel* startupMessage_ = nullptr;
    BranchDropDown* sucursalesDropDown_ = nullptr;
    FilterBox* vendedoresBox_ = nullptr;
    FilterBox* clientesBox_ = nullptr;
    FilterBox* desdeBox_ = nullptr;
    FilterBox* hastaBox_ = nullptr;
    QWidget* tableSpinner_ = nullptr;
    SummaryTable* table_ = nullptr;
    QPointer<SeleccionaVendedor> dialogoVendedores_; // open, shown over listaVendedores
    QPushButton* exportar_ = nullptr;
};
