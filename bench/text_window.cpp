// The yardstick for start-up that shows text: a Qt Widgets program that loads
// the bundled Poppins face, opens one window with twenty labels in it and
// quits once its first frame is painted. Unlike the window without text, it
// reads the font configuration and shapes text, as any real program must.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_)
            return;
        painted_ = true;
        // The labels paint after the window, within the same frame.
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first frame\n", stderr);
            QApplication::quit();
        });
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int face = QFontDatabase::addApplicationFont(QStringLiteral(POPPINS_FILE));
    if (face < 0)
        qFatal("cannot load %s", POPPINS_FILE);
    QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(face).value(0), 11));
    Window window;
    auto* column = new QVBoxLayout(&window);
    for (int i = 1; i <= 20; ++i)
        column->addWidget(
            new QLabel(QStringLiteral("Etiqueta número %1 con su texto: ventas, clientes y sucursales").arg(i)));
    window.resize(800, 700);
    window.show();
    return app.exec();
}
