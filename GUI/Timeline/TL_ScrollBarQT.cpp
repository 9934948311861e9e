/*
 * Backs the scroll bar with a hidden QScrollBar that is created later than this object.
 * Orientation, range, page, step and position are remembered until CreateQTVisualControl applies
 * them. Setters block the bar's signals, while scrollWidget leaves them on, so its moves reach the
 * control's listeners through onValueChanged. The widget belongs to its Qt parent; the QPointer
 * turns null when it is deleted, so the null tests cover the time before and after its life.
 */
#include "TL_ScrollBarQT.h"

#include "TL_QtGuard.h"
#include "TL_VisualControl.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

TL_ScrollBarQT::TL_ScrollBarQT() = default;

TL_ScrollBarQT::~TL_ScrollBarQT() = default;

void TL_ScrollBarQT::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (m_bar)
        m_bar->resize(width, height);
}

void TL_ScrollBarQT::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (m_bar)
        m_bar->move(x, y);
}

void TL_ScrollBarQT::SetOrientation(Orientation orientation)
{
    // Read only when the widget is made, so it has to be set before then; a later call does not
    // turn an existing bar.
    m_orientation = orientation == kVertical ? Qt::Vertical : Qt::Horizontal;
}

TL_ScrollBarImplementation::Orientation TL_ScrollBarQT::GetOrientation() const
{
    return m_orientation == Qt::Vertical ? kVertical : kHorizontal;
}

void TL_ScrollBarQT::SetRange(int range)
{
    m_range = range;
    if (!m_bar)
        return;
    // Lowering the maximum can make Qt pull the value down and signal it; the blocker keeps that
    // from listeners.
    const QSignalBlocker blocker(m_bar.data());
    m_bar->setMinimum(0);
    // The position is the start of the page, so the last one is the range less a page: 1000 with a
    // page of 300 stops at 700. Content shorter than a page leaves only 0.
    m_bar->setMaximum(std::max(range - m_bar->pageStep(), 0));
}

int TL_ScrollBarQT::GetScrollPosition()
{
    return m_bar ? m_bar->value() : 0;
}

void TL_ScrollBarQT::SetBarSize(int size)
{
    // Kept even before the widget exists, so that a pane sized first gets
    // its page when the bar is made.
    m_barSize = size;
    if (!m_bar)
        return;
    const QSignalBlocker blocker(m_bar.data());
    m_bar->setPageStep(size);
    m_bar->setMaximum(std::max(m_range - size, 0));
}

void TL_ScrollBarQT::SetScrollPosition(int position)
{
    if (!m_bar)
        return;
    const QSignalBlocker blocker(m_bar.data());
    m_bar->setValue(position);
}

void TL_ScrollBarQT::SetScrollIncrement(int increment)
{
    m_singleStep = increment;
    if (!m_bar)
        return;
    const QSignalBlocker blocker(m_bar.data());
    m_bar->setSingleStep(increment);
}

void TL_ScrollBarQT::CreateQTVisualControl(QWidget* parent, int)
{
    auto* bar = new QScrollBar(m_orientation, parent);
    m_bar = bar;
    if (m_orientation == Qt::Horizontal) {
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bar->setFixedHeight(bar->sizeHint().height());
    } else {
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        bar->setFixedWidth(bar->sizeHint().width());
    }
    bar->move(m_x, m_y);
    bar->setTracking(true);
    bar->setSingleStep(m_singleStep);
    // A negative size means none was set, and Qt's default page step stays.
    if (m_barSize >= 0)
        bar->setPageStep(m_barSize);
    // Must follow the page step, because SetRange subtracts it to find the maximum. The signal is
    // connected only afterwards, so setting up notifies nobody.
    SetRange(m_range);
    connect(bar, &QScrollBar::valueChanged, this, &TL_ScrollBarQT::onValueChanged);
    bar->hide();
}

void TL_ScrollBarQT::scrollWidget(int count, bool single)
{
    if (!m_bar)
        return;
    const QAbstractSlider::SliderAction forward
        = single ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderPageStepAdd;
    const QAbstractSlider::SliderAction back
        = single ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderPageStepSub;
    // The sign of the count selects the loop: 3 runs this one three times, -3 the next one, and 0
    // neither. Each action that changes the value signals separately; at a limit the value stays
    // and nothing is sent.
    for (int i = 0; i < count; ++i)
        m_bar->triggerAction(forward);
    for (int i = 0; i > count; --i)
        m_bar->triggerAction(back);
}

void TL_ScrollBarQT::onValueChanged(int)
{
    TL_RunGuarded("timeline scroll bar", [this] {
        if (TL_VisualControl* control = GetVisualControl())
            control->NotifyListeners(0);
    });
}
