#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTimer;

// A short note at the bottom of the window once a file is saved: "Guardado:
// <file name>" and "Abrir carpeta", which opens the folder that holds it. It
// goes away by itself, but not while the pointer or the keyboard is on it; a
// newer note replaces it.
class SavedNotice : public QFrame {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;

    static SavedNotice* present(const QString& path, QWidget* context);

    QLabel* texto() const { return texto_; }
    QPushButton* abrirCarpeta() const { return abrirCarpeta_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SavedNotice(const QString& path, QWidget* window);
    void place();
    void holdWhileInUse();

    QLabel* texto_;
    QPushButton* abrirCarpeta_;
    QTimer* timer_;
};
