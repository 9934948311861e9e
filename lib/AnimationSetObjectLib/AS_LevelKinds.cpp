#include "AS_LevelKinds.h"

#include "AS_BaseLevelElement.h"
#include "AS_EffectLevel.h"
#include "FX_Base.h"

#include <algorithm>

namespace {
// The effect type of a drop shadow.
constexpr int32_t kDropShadowEffectType = 5;
} // namespace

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

bool AS_IsDropShadowEffect(const AS_DopeSheetLevelObj* level)
{
    const auto* effectLevel = dynamic_cast<const AS_EffectLevel*>(level);
    FX_Base* effect = effectLevel ? effectLevel->GetEffect() : nullptr;
    return effect && effect->GetEffectType() == kDropShadowEffectType;
}

bool AS_GetLevelSpan(const AS_DopeSheetLevelObj& level, AS_FrameSpan& span)
{
    const bool hasCells = level.Range() != 0;
    auto* element = const_cast<AS_BaseLevelElement*>(dynamic_cast<const AS_BaseLevelElement*>(&level));
    if (!element) {
        if (!hasCells)
            return false;
        span.m_first = level.FirstFrame();
        span.m_last = level.LastFrame();
        return true;
    }
    // An element spans its cells and its transformation's frames together.
    const int64_t pegLength = element->GetPegDuration();
    const bool hasPeg = pegLength > 0;
    if (!hasCells && !hasPeg)
        return false;
    int64_t first = INT64_MAX;
    int64_t end = INT64_MIN;
    if (hasCells) {
        first = level.FirstFrame();
        end = int64_t(level.FirstFrame()) + level.Range();
    }
    if (hasPeg) {
        first = std::min<int64_t>(first, element->GetStartFrame());
        end = std::max<int64_t>(end, int64_t(element->GetStartFrame()) + pegLength);
    }
    span.m_first = int32_t(std::clamp<int64_t>(first, INT32_MIN, INT32_MAX));
    span.m_last = int32_t(std::clamp<int64_t>(end - 1, INT32_MIN, INT32_MAX));
    return true;
}
