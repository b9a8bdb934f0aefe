#pragma once

#include "base/theme.h"

#include <QPointer>
#include <QWidget>

class HomePage;
class QStackedLayout;

// The application root: the home screen as its base, full pages pushed over it.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr char kTitle[] = "Brisvel - Talvoro";

    explicit MyApp(QWidget* parent = nullptr);

    ThemeMode themeMode() const { return themeMode_; }
    HomePage* homePage() const { return home_; }

    void push(QWidget* page);
    void pop();

private:
    const ThemeMode themeMode_; // read once, when the root is made
    QStackedLayout* pages_;
    HomePage* home_;
    QList<QPointer<QWidget>> focusBeforePush_; // one per pushed page: where the user stood
};
