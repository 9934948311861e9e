#pragma once

#include <cstdint>

// How the exposure sheet and the timeline number and shade frames: decimal
// (labels every ten frames) or sixteen frames to a unit ("unit:frame").
// Frame arguments are 0-based indices.
class UT_TimeUnits
{
public:
    enum eTimeUnits : int32_t
    {
        kDecimal = 1,
        kSixteenFramesPerUnit = 2,
    };

    // Room for two signed 32-bit numbers, a colon and the terminator.
    static constexpr int kFrameLabelSize = 24;

    // The one instance, created on first use with decimal numbering.
    static UT_TimeUnits* GetInstance();

    virtual ~UT_TimeUnits();

    void SetNumberingSystem(eTimeUnits system) { m_numberingSystem = system; }
    int GetLabelDelta() const;
    bool ShouldLabelCell(int frame) const;
    // Writes the NUL-terminated label into buffer, which holds at least
    // kFrameLabelSize bytes.
    void GetFrameLabel(int frame, char* buffer) const;
    int GetCellColorIndex(int frame) const;

private:
    UT_TimeUnits() = default;

    eTimeUnits m_numberingSystem = kDecimal;
};
