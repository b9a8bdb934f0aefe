/*
 * Gives screen readers accessible interfaces for three of the charts screen's widgets, through one
 * factory that Qt asks whenever an object needs one. The slider and the pie expose children that
 * are not widgets: these AccessiblePart objects are made by WidgetWithParts, registered in Qt's
 * accessibility cache and deleted with the widget's interface. Each part reads its name, value and
 * rectangle through functions that capture the widget, so every query reports the widget's state
 * at that moment. The line chart has no parts; it and the slider repeat their value text in the
 * description, and the pie gives the same text for both.
 */
#include "charts_accessibility.h"

#include "base/formats.h"
#include "line_chart_view.h"
#include "pie_chart_view.h"
#include "range_slider.h"
#include "screens/charts/logic/chart_weeks.h"

#include <QAccessibleWidget>

#include <functional>
#include <memory>

namespace {

// A part of a widget with no widget of its own (a thumb, a slice): a name, a
// value, a place on screen and, where it can be moved, increase and decrease.
class AccessiblePart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Each function is called on every query; nothing is cached, so the functions must stay
    // callable for as long as the widget lives.
    struct Content {
        QAccessible::Role role;
        std::function<QString()> name;
        std::function<QString()> value;
        std::function<QRect()> screenRect;
        std::function<void(int step)> move; // empty for a part that cannot move
    };

    AccessiblePart(QAccessibleInterface* parent, Content content) : parent_(parent), content_(std::move(content)) { }

    // A part has no object of its own and lives exactly as long as its widget's interface, so its
    // validity is the parent's.
    bool isValid() const override { return parent_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return content_.name();
        case QAccessible::Value:
            return content_.value();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return content_.screenRect(); }
    QAccessible::Role role() const override { return content_.role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A part whose rectangle is empty, such as a slice of a pie with no size, is reported as
        // invisible.
        s.invisible = rect().isEmpty();
        return s;
    }
    // The action interface is offered only when the part can move, so a pie slice shows readers no
    // increase or decrease.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && content_.move ? static_cast<QAccessibleActionInterface*>(this)
                                                                     : nullptr;
    }

    QStringList actionNames() const override
    {
        return content_.move ? QStringList{increaseAction(), decreaseAction()} : QStringList();
    }
    // Any action other than Qt's standard increase and decrease names is ignored.
    void doAction(const QString& action) override
    {
        if (action == increaseAction())
            content_.move(1);
        else if (action == decreaseAction())
            content_.move(-1);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Not owned; the parent's destructor deletes its parts, so a part never outlives this pointer.
    QAccessibleInterface* parent_;
    Content content_;
};

// A widget whose parts are AccessiblePart objects, registered with Qt's cache
// so that they have ids, and deleted with it.
class WidgetWithParts : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    // The parts were registered with Qt's cache, so they are deleted through it by id, which also
    // drops the cache's entry.
    ~WidgetWithParts() override
    {
        for (AccessiblePart* part : parts_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
    }

    // Every part is made in the constructor; partsShown hides those beyond the count that exists
    // now, and child, indexOfChild and childAt all respect it.
    int childCount() const override { return int(partsShown()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < partsShown() ? parts_[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An unknown child gives -1 from indexOf, which passes the test below unchanged and so
        // also returns -1.
        const qsizetype index = parts_.indexOf(child);
        return index < partsShown() ? int(index) : -1;
    }
    // Point and part rectangles are both in screen coordinates, because parts report their
    // rectangles through onScreen. The first part containing the point wins.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (qsizetype i = 0; i < partsShown(); ++i)
            if (parts_[i]->rect().contains(x, y))
                return parts_[i];
        return nullptr;
    }

protected:
    void addPart(AccessiblePart::Content content)
    {
        auto* part = new AccessiblePart(this, std::move(content));
        QAccessible::registerAccessibleInterface(part);
        parts_.append(part);
    }
    // How many of the parts exist now.
    virtual qsizetype partsShown() const { return parts_.size(); }
    // Only the top-left corner is mapped; the size stays as it is.
    QRect onScreen(const QRect& local) const { return QRect(widget()->mapToGlobal(local.topLeft()), local.size()); }

private:
    QList<AccessiblePart*> parts_;
};

class RangeSliderAccessible : public WidgetWithParts {
public:
    explicit RangeSliderAccessible(RangeSlider* slider) : WidgetWithParts(slider, QAccessible::Slider)
    {
        using Thumb = RangeSlider::Thumb;
        // Start is added first, so child 0 is "Inicio" and child 1 is "Fin". Each part shows its
        // thumb's date and moves that thumb one step per action.
        for (const Thumb thumb : {Thumb::Start, Thumb::End}) {
            addPart({QAccessible::Slider,
                     [thumb] { return thumb == Thumb::Start ? QStringLiteral("Inicio") : QStringLiteral("Fin"); },
                     [slider, thumb] {
                         return chart_weeks::fechaFormat(thumb == Thumb::Start ? slider->start() : slider->end());
                     },
                     [this, slider, thumb] { return onScreen(slider->thumbRect(thumb)); },
                     [slider, thumb](int step) { slider->step(thumb, step); }});
        }
    }
    // The slider's own value is the whole range. The description puts that range before the
    // widget's own description, as "range. description".
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<RangeSlider*>(widget())->rangeText();
        if (t == QAccessible::Description) // as for the chart: the value read with the name
            return static_cast<RangeSlider*>(widget())->rangeText() + QStringLiteral(". ") + WidgetWithParts::text(t);
        return WidgetWithParts::text(t);
    }
};

class LineChartAccessible : public QAccessibleWidget {
public:
    explicit LineChartAccessible(LineChartView* chart) : QAccessibleWidget(chart, QAccessible::Chart) { }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<LineChartView*>(widget())->chosenWeekText();
        // Not every bridge hands the value text to screen readers (Qt 6.4's
        // AT-SPI one passes numbers only); the description carries it too.
        if (t == QAccessible::Description)
            return static_cast<LineChartView*>(widget())->chosenWeekText() + QStringLiteral(". ")
                + QAccessibleWidget::text(t);
        return QAccessibleWidget::text(t);
    }
};

class PieChartAccessible : public WidgetWithParts {
public:
    explicit PieChartAccessible(PieChartView* pie) : WidgetWithParts(pie, QAccessible::Chart)
    {
        // Two parts are always made, even for a pie with fewer slices. value(i) gives a default
        // slice for a missing index, and partsShown keeps such parts out of reach.
        for (int i = 0; i < 2; ++i)
            addPart({QAccessible::StaticText,
                     [pie, i] { return pie->pie().slices.value(i).name; },
                     [pie, i] {
                         return formats::decimal(pie->pie().slices.value(i).value, QStringLiteral("#,###,##0.00"));
                     },
                     [this, pie] { return onScreen(pie->rect()); },
                     {}});
    }
    QString text(QAccessible::Text t) const override
    {
        // The value and the description are the same text: the title, or the empty text when the
        // pie has no slices.
        if (t == QAccessible::Value || t == QAccessible::Description) { // as for the line chart
            auto* pie = static_cast<PieChartView*>(widget());
            return pie->pie().slices.isEmpty() ? pie->emptyText() : pie->title();
        }
        return WidgetWithParts::text(t);
    }

protected:
    qsizetype partsShown() const override
    {
        // For example, with a single slice, only the first part is listed.
        return std::min<qsizetype>(2, static_cast<PieChartView*>(widget())->pie().slices.size());
    }
};

// Matched by class name; the static casts rest on that match. Anything else gets nullptr, leaving
// it to Qt's other factories and defaults.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("RangeSlider"))
        return new RangeSliderAccessible(static_cast<RangeSlider*>(object));
    if (className == QLatin1String("LineChartView"))
        return new LineChartAccessible(static_cast<LineChartView*>(object));
    if (className == QLatin1String("PieChartView"))
        return new PieChartAccessible(static_cast<PieChartView*>(object));
    return nullptr;
}

} // namespace

namespace charts_accessibility {

void install()
{
    // A function-local static is initialised once, so the comma expression installs the factory on
    // the first call only, however many pages call install.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

} // namespace charts_accessibility
