#include "AS_LevelKinds.h"

#include "AS_DopeSheetLevelObj.h"

bool AS_HasPegPart(const AS_DopeSheetLevelObj* level)
{
    return AS_IsElement(level) || AS_IsPeg(level);
}

bool AS_IsElement(const AS_DopeSheetLevelObj* level)
{
    if (!level)
        return false;
    const AS_DopeSheetLevelType kind = level->GetLevelType();
    return kind == kVectorDrawingLevel || kind == kBitmapDrawingLevel || kind == kMediaLinkLevel;
}

bool AS_IsPeg(const AS_DopeSheetLevelObj* level)
{
    return level && level->GetLevelType() == kPegLevel;
}

bool AS_IsDropShadowEffect(const AS_DopeSheetLevelObj*)
{
    return false;
}

bool AS_GetLevelSpan(const AS_DopeSheetLevelObj& level, AS_FrameSpan& span)
{
    if (level.Range() == 0)
        return false;
    span.m_first = level.FirstFrame();
    span.m_last = level.LastFrame();
    return true;
}
