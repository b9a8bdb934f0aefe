#pragma once

#include <QStringList>
#include <QWidget>

class CheckListView;
class CircularProgress;
class QAbstractItemModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class SearchField;

// What the two selection dialogs share, top to bottom in a scrolling column:
// the search field, the list area (45 % of the window's height; the list, or
// a progress indicator) and the "Seleccionar" button, which refuses to close
// with nothing ticked.
class SelectionDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr double kListShare = 0.45;

    SearchField* campoBusqueda() const { return busqueda_; }
    // A hint under the search field, hidden unless a dialog uses it.
    QLabel* pista() const { return pista_; }
    CheckListView* vista() const { return vista_; }
    QPushButton* botonSeleccionar() const { return seleccionar_; }

signals:
    // "Seleccionar" with something ticked: codes text and names text.
    void seleccionado(const QStringList& textos);

protected:
    // The dialog takes ownership of the model.
    SelectionDialog(const QString& etiquetaBusqueda, QAbstractItemModel* modelo, QWidget* parent);

    virtual bool algunoSeleccionado() const = 0;
    // The result; may change the records first.
    virtual QStringList resultado() = 0;

    void muestraProgreso(bool cargando);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void seleccionar();
    void ajustaAltura();

    SearchField* busqueda_;
    QLabel* pista_;
    QStackedWidget* area_;
    CheckListView* vista_;
    CircularProgress* progreso_;
    QPushButton* seleccionar_;
};
