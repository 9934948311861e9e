/*
 * Loads, keeps and stores the onion-skin setting through PR_Preferences, with configuration values
 * as defaults. GetInstance alone yields the configured counts, so LoadAllPreferences has to run
 * before the user's stored values take effect. The two count getters may answer from the
 * configuration instead of the members.
 */
#include "PR_PrefsRend.h"

#include "PR_Config.h"
#include "PR_Preferences.h"

std::unique_ptr<PR_PrefsRend> PR_PrefsRend::ms_instance;

namespace {

// This product's values: no onion skin at start, no drawings before or
// after, counts chosen by the user.
int32_t ConfigInt(UT_Config::IntConfig_t key)
{
    return PR_ConfigInt(key, 0);
}

bool ConfigBool(UT_Config::BoolConfig_t key)
{
    return PR_ConfigBool(key, false);
}

// A drawing count cannot be negative; such a stored value reads as the
// default.
int32_t CountOrDefault(int32_t stored, UT_Config::IntConfig_t key)
{
    // The loader passes -1 as its default, so a missing value ends here too: -1 gives the
    // configured count, while a stored 0 stays 0.
    return stored >= 0 ? stored : ConfigInt(key);
}

} // namespace

PR_PrefsRend::PR_PrefsRend()
    : m_onionSkinPrev(ConfigInt(UT_ConfigKey::kOnionSkinPrevDefault))
    , m_onionSkinNext(ConfigInt(UT_ConfigKey::kOnionSkinNextDefault))
{ }

PR_PrefsRend::~PR_PrefsRend() = default;

PR_PrefsRend& PR_PrefsRend::GetInstance()
{
    // make_unique could not reach the private constructor, hence the plain new.
    if (!ms_instance)
        ms_instance.reset(new PR_PrefsRend);
    return *ms_instance;
}

void PR_PrefsRend::LoadAllPreferences()
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    m_onionSkinEnabled = prefs.LoadUserPref(u"General", u"onionSkinEnabled", ConfigBool(UT_ConfigKey::kOnionSkinEnabledDefault) ? 1 : 0);
    m_onionSkinPrev = CountOrDefault(prefs.LoadUserPref(u"General", u"onionSkinPrev", -1), UT_ConfigKey::kOnionSkinPrevDefault);
    m_onionSkinNext = CountOrDefault(prefs.LoadUserPref(u"General", u"onionSkinNext", -1), UT_ConfigKey::kOnionSkinNextDefault);
}

void PR_PrefsRend::StoreAllPreferences()
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(u"General", u"onionSkinEnabled", m_onionSkinEnabled);
    // Writes the members, not the getters' answers, so the user's own counts survive in a product
    // that fixes them.
    prefs.StoreUserPref(u"General", u"onionSkinPrev", m_onionSkinPrev);
    prefs.StoreUserPref(u"General", u"onionSkinNext", m_onionSkinNext);
}

int32_t PR_PrefsRend::OnionSkinPrev() const
{
    return ConfigBool(UT_ConfigKey::kFixedOnionSkinCounts) ? ConfigInt(UT_ConfigKey::kOnionSkinPrevDefault) : m_onionSkinPrev;
}

int32_t PR_PrefsRend::OnionSkinNext() const
{
    return ConfigBool(UT_ConfigKey::kFixedOnionSkinCounts) ? ConfigInt(UT_ConfigKey::kOnionSkinNextDefault) : m_onionSkinNext;
}
