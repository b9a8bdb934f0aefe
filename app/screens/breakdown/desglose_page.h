#pragma once

#include "backend/data_source.h"
#include "export/export_table.h"
#include "print/report.h"
#include "records/breakdown_request.h"
#include "screens/breakdown/logic/breakdown_model.h"

#include <QWidget>

class QButtonGroup;
class QFileDialog;
class QLabel;
class QMenu;
class QPrintPreviewDialog;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

// "Desglose": one concept of the summary by branch or by salesperson, ranked,
// with each row's share, change and bar. It asks the backend once per row as
// soon as it is made, and stops asking when the user leaves.
class DesglosePage : public QWidget {
    Q_OBJECT
public:
    // enCurso: the requests out at once (the measurements try others).
    DesglosePage(DataSource& fuente, const BreakdownRequest& solicitud, QWidget* parent = nullptr,
                 int enCurso = BreakdownState::kEnCurso);

    BreakdownState& state() { return *state_; }
    BreakdownModel* modelo() const { return modelo_; }
    QTableView* tabla() const { return tabla_; }

    // The rows as the table shows them, under the concept, the filters and the periods.
    ExportTable tablaExportable() const;
    // "Exportar" and Ctrl+S: the save dialog, then the file.
    QFileDialog* exporta();
    // Ctrl+C: the table on the clipboard.
    void copia();
    report::Report informe() const;
    // "Imprimir" and Ctrl+P: the print preview.
    QPrintPreviewDialog* imprime();

signals:
    // The back button or Escape: the requests still out are dropped.
    void volver();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each column as wide as its widest text; the room left to the bars and the names.
    void ajustaColumnas();
    QWidget* buildHeader();
    QWidget* buildControls();
    void instalaAtajos();
    void redraw();
    void redrawProgreso();
    void sale();
    // The filters and periods as the heading of the export and the print.
    QList<QPair<QString, QString>> filtros() const;

    BreakdownState* state_;
    BreakdownModel* modelo_;
    QLabel* titulo_ = nullptr;
    QToolButton* concepto_ = nullptr;
    QMenu* conceptos_ = nullptr;
    QButtonGroup* por_ = nullptr;
    QProgressBar* progreso_ = nullptr;
    QPushButton* reintentar_ = nullptr;
    QTableView* tabla_ = nullptr;
};
