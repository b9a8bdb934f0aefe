#pragma once

#include "base/theme.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DataSource;
class HomePage;
class QStackedLayout;

// The application root: the home screen as its base, full pages pushed over it.
// It owns the program's one data source and hands it to every screen.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr char kTitle[] = "Brisvel - Talvoro";

    // With the program's own backend and preference store.
    explicit MyApp(QWidget* parent = nullptr);
    // With another source, which outlives the root (tests, demos).
    explicit MyApp(DataSource& fuente, QWidget* parent = nullptr);
    ~MyApp() override;

    DataSource& fuente() const { return fuente_; }

    ThemeMode themeMode() const { return themeMode_; }
    HomePage* homePage() const { return home_; }

    void push(QWidget* page);
    void pop();

private:
    MyApp(std::unique_ptr<DataSource> propia, DataSource* otra, QWidget* parent);

    const std::unique_ptr<DataSource> fuentePropia_; // the program's own, when no other is given
    DataSource& fuente_;
    const ThemeMode themeMode_; // read once, when the root is made
    QStackedLayout* pages_;
    HomePage* home_;
    QList<QPointer<QWidget>> focusBeforePush_; // one per pushed page: where the user stood
};
