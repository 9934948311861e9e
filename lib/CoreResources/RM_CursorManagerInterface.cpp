/*
 * Keeps the pointer to the installed cursor manager and maps an angle to one of twelve resize
 * cursors.
 */
#include "RM_CursorManagerInterface.h"

#include <cmath>

RM_CursorManagerInterface* RM_CursorManagerInterface::m_instance = nullptr;

RM_CursorManagerInterface::~RM_CursorManagerInterface()
{
    // A manager that is not the installed one leaves the pointer alone.
    if (m_instance == this)
        m_instance = nullptr;
}

RM_CursorManagerInterface::Cursor RM_CursorManagerInterface::GetClosestDirectionnalCursor(double angle)
{
    static constexpr Cursor kBySector[12] = {kResize0, kResize15, kResize30, kResize45, kResize60, kResize75, kResize90,
        kResizeM75, kResizeM60, kResizeM45, kResizeM30, kResizeM15};
    if (!std::isfinite(angle))
        return kResize0;
    // Whole turns change nothing; folding first keeps the integer in range.
    const double folded = std::fmod(angle, 360.0);
    // Counts half sectors. For 100, n is 13 and k is 6, the 90 degree cursor. Division truncates
    // toward zero, so n of -1, 0 and 1 all give sector 0, hence its extra width.
    const auto n = static_cast<int64_t>(std::floor(folded / 7.5 + 0.5));
    const int64_t k = n / 2;
    int64_t i = k % 12;
    if (i < 0)
        i += 12;
    return kBySector[i];
}
