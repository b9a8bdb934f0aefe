#include "my_app.h"

#include "screens/charts/graficas_page.h"
#include "screens/home/home_page.h"

#include <QStackedLayout>

MyApp::MyApp(QWidget* parent)
    : QWidget(parent), themeMode_(FFTheme::themeMode()), pages_(new QStackedLayout(this)), home_(new HomePage(this))
{
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(home_);
    connect(home_, &HomePage::graficasSolicitadas, this,
            [this](const QString& sucursales, const QString& vendedores, const QString& texto, const QString& concepto) {
                auto* page = new GraficasPage(sucursales, vendedores, texto, concepto, this);
                page->textoSucursales = home_->state().textoSucursales();
                connect(page, &GraficasPage::volver, this, &MyApp::pop);
                push(page);
            });
}

void MyApp::push(QWidget* page)
{
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

void MyApp::pop()
{
    if (pages_->count() <= 1)
        return;
    QWidget* top = pages_->widget(pages_->count() - 1);
    pages_->removeWidget(top);
    top->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
}
