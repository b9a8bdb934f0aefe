#pragma once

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
struct ExportCell;
struct ExportTable;
namespace report {
struct Report;
}

// The sales summary screen: the filters, the summary table and the start-up
// loading chain (preference store, branches, saved choice, salespeople, summary).
class HomePage : public QWidget {
    Q_OBJECT
public:
    // now: the moment the state is created (injectable for tests).
    explicit HomePage(QWidget* parent = nullptr, QDateTime now = QDateTime::currentDateTime());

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

signals:
    // A row's chart button: the filters, their texts and the row's concept.
    void graficasSolicitadas(const ChartsRequest& solicitud);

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
    // The filters as the screen names them, and the earlier period while comparing.
    QList<QPair<QString, ExportCell>> filtrosMostrados() const;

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
