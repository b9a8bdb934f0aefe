/*
 * Builds the application root: a stacked layout whose base page is the home screen, with chart and
 * breakdown pages pushed over it and popped back off. The two public constructors both go through
 * the private one, which either owns a newly made source or borrows the one given, and every
 * screen gets that same fuente_. The home screen's signals push pages; each page's way back calls
 * pop, which removes the top page and gives focus back to the widget recorded when that page was
 * pushed, so push and pop must stay paired.
 */
#include "my_app.h"

#include "backend/database_connect.h"
#include "charts_loader.h"
#include "screens/breakdown/desglose_page.h"
#include "screens/home/home_page.h"
#include "widgets/herramientas.h"

#include <QApplication>
#include <QStackedLayout>

MyApp::MyApp(QWidget* parent) : MyApp(std::make_unique<DatabaseProvider>(), nullptr, parent)
{
}

MyApp::MyApp(DataSource& fuente, QWidget* parent) : MyApp(nullptr, &fuente, parent)
{
}

// Members are set up in declaration order, so fuentePropia_ already holds the owned source when
// fuente_ binds to it, and pages_ exists before home_ is made and added.
MyApp::MyApp(std::unique_ptr<DataSource> propia, DataSource* otra, QWidget* parent)
    : QWidget(parent), fuentePropia_(std::move(propia)), fuente_(otra ? *otra : *fuentePropia_),
      themeMode_(FFTheme::themeMode()), pages_(new QStackedLayout(this)), home_(new HomePage(fuente_, this))
{
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(home_);
    // A failed load pushes nothing and shows the loader's reason as an alert over home; the page's
    // back callback is pop.
    connect(home_, &HomePage::graficasSolicitadas, this, [this](const ChartsRequest& solicitud) {
        QString failure;
        if (QWidget* page = charts_loader::open(
                fuente_, solicitud, [this] { pop(); }, this, &failure))
            push(page);
        else
            Herramientas::mensaje(failure, QStringLiteral("Error"), true, home_);
    });
    // The breakdown asks where the home screen asks.
    connect(home_, &HomePage::desgloseSolicitado, this, [this](const BreakdownRequest& solicitud) {
        auto* page = new DesglosePage(fuente_, solicitud, this);
        connect(page, &DesglosePage::volver, this, &MyApp::pop);
        push(page);
    });
}

// The screens go before the source whose requests they may still have out.
MyApp::~MyApp()
{
    // Deleting the direct child widgets in the destructor body runs before any member,
    // fuentePropia_ included, is destroyed; QWidget's own child cleanup would come only after the
    // members.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void MyApp::push(QWidget* page)
{
    // May record null when nothing has focus; the QPointer reads null at pop if the widget was
    // deleted meanwhile.
    focusBeforePush_.append(QApplication::focusWidget());
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

void MyApp::pop()
{
    // Index 0 is always home_, which is never popped.
    if (pages_->count() <= 1)
        return;
    QWidget* top = pages_->widget(pages_->count() - 1);
    pages_->removeWidget(top);
    // pop is called from the page's own volver signal or callback, so the page is deleted only
    // once control returns to the event loop.
    top->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
    // Back where the user left for the page, such as the row's chart button.
    const QPointer<QWidget> focus = focusBeforePush_.isEmpty() ? nullptr : focusBeforePush_.takeLast();
    if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}
