/*
 * Shows a chart::Pie on a card inset from the window colour. setPie stores the pie, repaints and
 * tells screen readers. pieLayout asks chart::layOutPie where everything goes at the current size,
 * and paintEvent paints from that same layout with the widget's fonts and palette.
 */
#include "pie_chart_view.h"

#include <QAccessible>
#include <QPainter>

namespace {

constexpr double kCardMargin = 9; // the window's colour around the pie's white card

} // namespace

PieChartView::PieChartView(QWidget* parent) : QWidget(parent)
{
    // Every paint fills the whole rect first, so Qt need not clear the background beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PieChartView::setPie(chart::Pie pie)
{
    pie_ = std::move(pie);
    update();
    // With no slices the reader hears the hint, otherwise the title, matching emptyText().
    QAccessibleValueChangeEvent event(this, pie_.slices.isEmpty() ? pie_.hint : pie_.title);
    QAccessible::updateAccessibility(&event);
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

chart::PieFonts PieChartView::fonts() const
{
    chart::PieFonts fonts{font(), font()};
    fonts.title.setPixelSize(15);
    fonts.title.setWeight(QFont::DemiBold);
    fonts.label.setPixelSize(13);
    return fonts;
}

chart::PieLayout PieChartView::pieLayout() const
{
    return chart::layOutPie(pie_, QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin),
                            fonts());
}

void PieChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const chart::PieLayout layout = pieLayout();
    painter.fillRect(layout.area, palette().color(QPalette::Base));
    chart::paintPie(painter, pie_, layout, fonts(), palette().color(QPalette::WindowText),
                    palette().color(QPalette::PlaceholderText));
}
