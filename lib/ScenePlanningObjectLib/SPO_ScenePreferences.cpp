/*
 * Each function reads its value afresh from the PR_Preferences singleton and keeps no copy, so a
 * changed preference shows at the next call; code that needs one value throughout an edit should
 * read it once.
 */
#include "SPO_ScenePreferences.h"

#include "PR_Preferences.h"

namespace SPO_ScenePreferences {

bool CreateConstantKeyFrame()
{
    return PR_Preferences::GetInstance().m_createConstantKeyFrame;
}

bool UseLinearSpline()
{
    return PR_Preferences::GetInstance().m_useLinearSpline;
}

bool ShouldSnapLastFrame()
{
    return PR_Preferences::GetInstance().m_shouldSnapLastFrame;
}

float Tension()
{
    return PR_Preferences::GetInstance().m_tension;
}

float Continuity()
{
    return PR_Preferences::GetInstance().m_continuity;
}

float Bias()
{
    return PR_Preferences::GetInstance().m_bias;
}

} // namespace SPO_ScenePreferences
