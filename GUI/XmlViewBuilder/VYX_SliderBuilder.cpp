/*
 * Builds a slider from its element, filling absent values from ones set earlier: maximum and
 * position fall back to the minimum, tick interval and page step to the single step. The order of
 * the setters therefore matters.
 */
#include "VYX_SliderBuilder.h"

#include <QSlider>

QWidget* VYX_SliderBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setObjectName(name);
    setCommonAttributes(slider, element);
    setStyleAttributes(slider, style);
    const auto read = [&](const char* key) { return attribute(element, QString::fromLatin1(key)); };
    slider->setOrientation(read("orientation") == QLatin1String("hor") ? Qt::Horizontal : Qt::Vertical);
    if (const QString min = read("min"); !min.isEmpty())
        slider->setMinimum(number(min));
    const QString max = read("max");
    // Without a "max" the range is empty, with both ends at the minimum.
    slider->setMaximum(max.isEmpty() ? slider->minimum() : number(max));
    const QString pos = read("pos");
    // Must follow the range, because QAbstractSlider clamps the position to it: in a range of 0 to
    // 10, a "pos" of 15 becomes 10.
    slider->setSliderPosition(pos.isEmpty() ? slider->minimum() : number(pos));
    if (const QString step = read("step"); !step.isEmpty())
        slider->setSingleStep(number(step));
    const QString tick = read("tickInterval");
    slider->setTickInterval(tick.isEmpty() ? slider->singleStep() : number(tick));
    const QString page = read("pageStep");
    slider->setPageStep(page.isEmpty() ? slider->singleStep() : number(page));
    return slider;
}
