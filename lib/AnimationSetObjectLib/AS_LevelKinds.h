#pragma once

#include <cstdint>

class AS_DopeSheetLevelObj;

// The questions the cell iterator asks of a level's kind.

// Pegs and elements carry an animated transformation.
bool AS_HasPegPart(const AS_DopeSheetLevelObj* level);
// Drawing and media-link levels.
bool AS_IsElement(const AS_DopeSheetLevelObj* level);
bool AS_IsPeg(const AS_DopeSheetLevelObj* level);
// An effect level whose effect is a drop shadow moves its children too.
bool AS_IsDropShadowEffect(const AS_DopeSheetLevelObj* level);

// The frames a whole level occupies: its cells and, for an element, the
// span of its transformation.
struct AS_FrameSpan
{
    int32_t m_first = 0;
    int32_t m_last = 0;
};
// False when the level occupies no frame.
bool AS_GetLevelSpan(const AS_DopeSheetLevelObj& level, AS_FrameSpan& span);
