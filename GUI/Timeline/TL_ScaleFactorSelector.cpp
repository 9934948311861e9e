/*
 * Maps a pointer position on a short track to a value between step values, and lets the platform
 * style paint the slider. Press, captured moves and release all go through SetNewVisualPos, which
 * stores the value, repaints and notifies. Even in stepped mode the stored value may lie between
 * two steps; GetSteppedCurrentValue does the snapping when asked.
 */
#include "TL_ScaleFactorSelector.h"

#include "TL_BasicWindow.h"
#include "TL_BasicWindowQT.h"
#include "TL_GraphicToolbox.h"
#include "TL_QTWindowWidget.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>

TL_ScaleFactorSelector::TL_ScaleFactorSelector(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{
    SetSize(61, 16);
}

void TL_ScaleFactorSelector::SetNumberOfSteps(int count)
{
    m_steps = count < 2 ? 1 : count;
}

void TL_ScaleFactorSelector::SetStepValue(int index, int value)
{
    // An index already held empties the list, and only index 0 is then stored, so changing one
    // value means filling the list again from 0.
    if (index < int(m_stepValues.size()))
        m_stepValues.clear();
    if (index == int(m_stepValues.size()))
        m_stepValues.push_back(value);
}

int TL_ScaleFactorSelector::StepValue(int index) const
{
    // Fewer values than steps: the last value held stands for the rest.
    if (m_stepValues.empty())
        return 0;
    return m_stepValues[size_t(std::clamp(index, 0, int(m_stepValues.size()) - 1))];
}

// Finds the pair of steps around the value and picks the nearer one. With steps 10, 20 and 40, a
// value of 30 gives 20 and 31 gives 40; a value at or past the last step gives the last step.
int TL_ScaleFactorSelector::GetSteppedCurrentValue() const
{
    int i = 0;
    while (i < m_steps - 1 && !(m_value >= StepValue(i) && m_value < StepValue(i + 1)))
        ++i;
    if (m_continuous)
        return m_value;
    if (i >= m_steps - 1)
        return StepValue(m_steps - 1);
    const double half = (StepValue(i + 1) - StepValue(i)) / 2.0;
    return m_value - StepValue(i) > half ? StepValue(i + 1) : StepValue(i);
}

bool TL_ScaleFactorSelector::SetNewVisualPos(int position)
{
    const int p = std::clamp(position, 0, kTrackLength);
    if (m_continuous) {
        // With the default steps 5 and 48, position 24 is half the track and gives 26, as the
        // fraction is dropped.
        m_value = int(StepValue(0) + double(p) / kTrackLength * (StepValue(1) - StepValue(0)));
    } else {
        // More steps than track pixels would give empty segments.
        const int s = std::max(int(float(kTrackLength) / float(std::max(m_steps - 1, 1))), 1);
        // k is the segment and r the pixels into it. Four steps make 16-pixel segments, so
        // position 20 is a quarter of the way from step 1 to step 2. When the length does not
        // divide evenly, the pixels left over at the end give the last step: with six steps,
        // positions 45 to 48.
        const int k = p / s;
        if (k >= m_steps - 1) {
            m_value = StepValue(m_steps - 1);
        } else {
            const int r = p % s;
            m_value = int(StepValue(k) + double(r) / s * (StepValue(k + 1) - StepValue(k)));
        }
    }
    Refresh();
    NotifyListeners(0);
    return true;
}

void TL_ScaleFactorSelector::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    TL_BasicWindow* window = GetBasicWindow();
    auto* qt = window ? dynamic_cast<TL_BasicWindowQT*>(window->GetImplementation()) : nullptr;
    QWidget* widget = qt ? qt->GetWidget() : nullptr;
    if (!toolbox || !toolbox->GetPainter() || !widget)
        return;
    QStyleOptionSlider option;
    // Must come before the other settings, because initFrom overwrites the state and the rectangle
    // with the widget's own.
    option.initFrom(widget);
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    // The slider is painted on a fixed scale of 0 to 100, whatever the step values are.
    option.sliderPosition = std::clamp(m_value, 0, 100);
    option.sliderValue = option.sliderPosition;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.rect = QRect(originX + GetPositionX(), originY + GetPositionY(), GetWidth() - 3, GetHeight());
    widget->style()->drawComplexControl(QStyle::CC_Slider, &option, toolbox->GetPainter(), widget);
}

TL_VisualControl* TL_ScaleFactorSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (x < 0 || x >= GetWidth() || y < 1 || y > 12)
        return nullptr;
    // The press already moves the value to the pointer, before any drag: x = 29 is track position
    // 24.
    SetNewVisualPos(x - kTrackOffset);
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    return this;
}

void TL_ScaleFactorSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(x - kTrackOffset);
}

void TL_ScaleFactorSelector::OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(x - kTrackOffset);
}
