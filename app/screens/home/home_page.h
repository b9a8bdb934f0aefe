#pragma once

#include "records/breakdown_request.h"
#include "records/charts_request.h"
#include "screens/home/logic/home_state.h"

#include <QDateTime>
#include <QWidget>

class BottomSheet;
class BranchDropDown;
class FilterBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPrintPreviewDialog;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class SummaryTable;
struct ExportTable;
namespace report {
struct Report;
}

// The sales summary screen: the filters, the summary table and the start-up
// loading chain (preference store, branches, saved choice, salespeople, summary).
class HomePage : public QWidget {
    Q_OBJECT
public:
    // The figures and the saved choices come from fuente, which outlives the
    // page; now: the moment the state is created (injectable for tests).
    explicit HomePage(DataSource& fuente, QWidget* parent = nullptr, QDateTime now = QDateTime::currentDateTime());

    // What the screen shows; the page keeps no copy of it.
    const HomeState& state() const { return *state_; }
    HomeState& state() { return *state_; }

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
    // The summary as a printed report, under the filters and the time it arrived.
    report::Report informe() const;
    // "Imprimir" and Ctrl+P: the print preview (nothing during start-up).
    QPrintPreviewDialog* imprime();

    // What a record row's breakdown is asked with: the filters and periods in force.
    BreakdownRequest solicitudDesglose(int registro) const;

signals:
    // A row's chart button: the filters, their texts and the row's concept.
    void graficasSolicitadas(const ChartsRequest& solicitud);
    // A row's breakdown button, its context menu or Ctrl+D on it.
    void desgloseSolicitado(const BreakdownRequest& solicitud);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    QWidget* buildFilters();
    QWidget* buildFooter();
    QWidget* buildPeriodMenu(QWidget* parent);
    QComboBox* buildComparisonChoice(QWidget* parent);
    void redraw();
    void ajustaAlturaTabla();
    void ajustaComparacion();
    void abreCalendario(HomeState::Campo campo);
    void instalaAtajos();

    HomeState* state_;

    QStackedWidget* pages_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* startupSpinner_ = nullptr;
    QLabel* startupMessage_ = nullptr;
    QPushButton* reintentar_ = nullptr;
    BranchDropDown* sucursalesDropDown_ = nullptr;
    FilterBox* vendedoresBox_ = nullptr;
    FilterBox* clientesBox_ = nullptr;
    FilterBox* desdeBox_ = nullptr;
    FilterBox* hastaBox_ = nullptr;
    QToolButton* periodo_ = nullptr;
    QComboBox* comparacion_ = nullptr;
    QLabel* compararLabel_ = nullptr;
    QWidget* tableSpinner_ = nullptr;
    SummaryTable* table_ = nullptr;
    QLabel* notaVendedores_ = nullptr;
    QLabel* notaActualizacion_ = nullptr;
    QLabel* notaComparacion_ = nullptr;
    QPushButton* exportar_ = nullptr;
    QPushButton* imprimir_ = nullptr;
};
