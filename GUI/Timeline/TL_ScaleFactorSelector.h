#pragma once

#include "TL_GenericVisualControl.h"

#include <vector>

// A small horizontal slider whose 48-pixel track picks a value between step
// values: anywhere between the first two in continuous mode, otherwise
// along equal segments, one per pair of neighbouring steps.
class TL_ScaleFactorSelector : public TL_GenericVisualControl
{
public:
    static constexpr int kTrackLength = 48;
    static constexpr int kTrackOffset = 5;

    explicit TL_ScaleFactorSelector(TL_VisualControl* parent = nullptr);

    // No repaint, no notice.
    void SetCurrentValue(int value) { m_value = value; }
    int GetCurrentValue() const { return m_value; }
    void SetContinuousMode(bool continuous) { m_continuous = continuous; }
    bool IsContinuousMode() const { return m_continuous; }
    // Below 2 gives 1.
    void SetNumberOfSteps(int count);
    int GetNumberOfSteps() const { return m_steps; }
    // Values are set in order from index 0; setting index 0 restarts the
    // list, any other index but the next one does nothing.
    void SetStepValue(int index, int value);
    // In stepped mode the step nearest below or above the value (half-way
    // rounds down); in continuous mode the value itself.
    int GetSteppedCurrentValue() const;
    // Sets the value of a track position, repaints and notifies code 0.
    bool SetNewVisualPos(int position);

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

private:
    int StepValue(int index) const;

    int m_value = 0;
    bool m_continuous = true;
    int m_steps = 2;
    std::vector<int> m_stepValues {5, 48};
};
