/*
 * Loads the shared drawing options from the user preferences on construction and writes each
 * persisted option back in its own setter. The three setters here change the field and store it in
 * the same call, so there is no separate save step. Assigning one of the public fields directly
 * changes only the value in memory.
 */
#include "DT_ToolsSettings.h"

#include "PR_Preferences.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_String.h"

#include <algorithm>

namespace {

const UT_String kSection(u"DrawingTools");
const UT_String kSnapToContour(u"SnapToContour");
// The merge-with-top-layer option, under its historical key.
const UT_String kMergeWithTopLayer(u"DrawOnTop");
const UT_String kGapClosing(u"GapClosing");

} // namespace

DT_ToolsSettings::DT_ToolsSettings()
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    // The field's initialiser is passed as the fallback value, and any nonzero stored number
    // counts as on.
    m_snapToContour = prefs.LoadUserPref(kSection, kSnapToContour, int32_t(m_snapToContour)) != 0;
    m_mergeWithTopLayer = prefs.LoadUserPref(kSection, kMergeWithTopLayer, int32_t(m_mergeWithTopLayer)) != 0;
    // The paint tools index their gap table with this value.
    const int32_t gap = prefs.LoadUserPref(kSection, kGapClosing, int32_t(m_gapValue));
    m_gapValue = enGapValues(std::clamp<int32_t>(gap, kGapDisabled, kGapLarge));
    const UT_Config* config = UT_Config::Instance();
    m_drawOnTop = config && config->GetConfig(UT_ConfigKey::kDrawOnTopDefault);
}

void DT_ToolsSettings::SetSnapToContour(bool on)
{
    m_snapToContour = on;
    PR_Preferences::GetInstance().StoreUserPref(kSection, kSnapToContour, on ? 1 : 0);
}

void DT_ToolsSettings::SetMergeWithTopLayer(bool on)
{
    m_mergeWithTopLayer = on;
    PR_Preferences::GetInstance().StoreUserPref(kSection, kMergeWithTopLayer, on ? 1 : 0);
}

void DT_ToolsSettings::SetGapValue(enGapValues value)
{
    // Clamped before it is kept or stored, so a cast value of 5 becomes 3 in both places.
    m_gapValue = enGapValues(std::clamp<int32_t>(value, kGapDisabled, kGapLarge));
    PR_Preferences::GetInstance().StoreUserPref(kSection, kGapClosing, int32_t(m_gapValue));
}
