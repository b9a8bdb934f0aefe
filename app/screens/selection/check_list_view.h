#pragma once

#include <QColor>
#include <QListView>

// The selection dialogs' list: one painted row per model row (check box,
// bold name, divider), so long lists cost nothing per row. A click on the
// check box changes only the box (the model's Qt::CheckStateRole); a click
// elsewhere on the row is a row tap. Keyboard: Space is the check box,
// Return and Enter the row tap. Row actions, when shown, are real buttons
// over the rows, reached with Tab from the list.
class QLabel;
class QPushButton;

class CheckListView : public QListView {
    Q_OBJECT
public:
    explicit CheckListView(QColor tickColor, QWidget* parent = nullptr);

    // A line under the last row ("Sin resultados"); an empty text hides it.
    void setAviso(const QString& texto);
    QLabel* aviso() const { return aviso_; }

    // The check box's area within a row's rectangle, in viewport coordinates.
    static QRect checkBoxArea(const QRect& row);
    // The current row is marked only while the keyboard drives the list.
    bool marcaActual() const { return teclado_; }
    // The check box of a row, as a click on it changes it.
    void alternaCasilla(int row);

    // Shows "Solo este" over the right end of the current row and "Ninguno"
    // over that of the first row when it is "Todos" (row_roles::todos); a
    // double click on a row is "Solo este" too.
    void muestraAccionesDeFila();
    QPushButton* botonSoloEste() const { return soloEste_; }
    QPushButton* botonNinguno() const { return ninguno_; }

signals:
    void filaTocada(int row);
    void soloEste(int row);
    void ninguno();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void colocaAviso();
    void colocaAcciones();

    void cambiaCasilla(const QModelIndex& index);

    QPersistentModelIndex pressed_;
    bool dobleClic_ = false; // the press being released is a double click's second
    bool teclado_ = false;
    QLabel* aviso_;
    QPushButton* soloEste_ = nullptr;
    QPushButton* ninguno_ = nullptr;
};
