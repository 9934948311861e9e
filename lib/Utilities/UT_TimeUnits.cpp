/*
 * Labels and shades frames through one shared instance, whose numbering system picks the branch in
 * each query; labels count from the 1-based ordinal, so index 0 reads "1" in decimal and "0:1" in
 * units of sixteen.
 */
#include "UT_TimeUnits.h"

#include <cstdio>
#include <memory>

namespace {

// frame + 1 without overflow at INT_MAX.
int64_t Ordinal(int frame)
{
    return static_cast<int64_t>(frame) + 1;
}

} // namespace

UT_TimeUnits* UT_TimeUnits::GetInstance()
{
    static const std::unique_ptr<UT_TimeUnits> s_instance(new UT_TimeUnits);
    return s_instance.get();
}

UT_TimeUnits::~UT_TimeUnits() = default;

int UT_TimeUnits::GetLabelDelta() const
{
    return m_numberingSystem == kSixteenFramesPerUnit ? 16 : 10;
}

bool UT_TimeUnits::ShouldLabelCell(int frame) const
{
    switch (m_numberingSystem) {
    case kDecimal:
        return Ordinal(frame) % 10 == 0;
    case kSixteenFramesPerUnit:
        return Ordinal(frame) % 16 == 0;
    }
    return false;
}

void UT_TimeUnits::GetFrameLabel(int frame, char* buffer) const
{
    // Index 15 has ordinal 16 and reads "1:0", the same frame that ShouldLabelCell picks.
    const int64_t n = Ordinal(frame);
    if (m_numberingSystem == kSixteenFramesPerUnit)
        std::snprintf(
            buffer, kFrameLabelSize, "%lld:%lld", static_cast<long long>(n / 16), static_cast<long long>(n % 16));
    else
        std::snprintf(buffer, kFrameLabelSize, "%lld", static_cast<long long>(n));
}

int UT_TimeUnits::GetCellColorIndex(int frame) const
{
    switch (m_numberingSystem) {
    case kDecimal:
        return Ordinal(frame) % 10 == 0 ? 1 : 0;
    case kSixteenFramesPerUnit:
        // Bands of eight counted from the 0-based index: 0 to 7 give 1, 8 to 15 give 0.
        return (frame / 8) % 2 == 0 ? 1 : 0;
    }
    return 0;
}
