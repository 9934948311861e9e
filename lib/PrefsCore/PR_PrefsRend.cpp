#include "PR_PrefsRend.h"

#include "PR_Config.h"
#include "PR_Preferences.h"

std::unique_ptr<PR_PrefsRend> PR_PrefsRend::ms_instance;

namespace {

constexpr int32_t kIntOnionSkinPrev = 5;
constexpr int32_t kIntOnionSkinNext = 6;
constexpr int32_t kBoolFixedOnionSkinCounts = 12;
constexpr int32_t kBoolOnionSkinEnabled = 13;

// This product's values: no onion skin at start, no drawings before or
// after, counts chosen by the user.
int32_t ConfigInt(int32_t key)
{
    return PR_ConfigInt(key, 0);
}

bool ConfigBool(int32_t key)
{
    return PR_ConfigBool(key, false);
}

// A drawing count cannot be negative; such a stored value reads as the
// default.
int32_t CountOrDefault(int32_t stored, int32_t key)
{
    return stored >= 0 ? stored : ConfigInt(key);
}

} // namespace

PR_PrefsRend::PR_PrefsRend()
    : m_onionSkinPrev(ConfigInt(kIntOnionSkinPrev))
    , m_onionSkinNext(ConfigInt(kIntOnionSkinNext))
{ }

PR_PrefsRend::~PR_PrefsRend() = default;

PR_PrefsRend& PR_PrefsRend::GetInstance()
{
    if (!ms_instance)
        ms_instance.reset(new PR_PrefsRend);
    return *ms_instance;
}

void PR_PrefsRend::LoadAllPreferences()
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    m_onionSkinEnabled = prefs.LoadUserPref(u"General", u"onionSkinEnabled", ConfigBool(kBoolOnionSkinEnabled) ? 1 : 0);
    m_onionSkinPrev = CountOrDefault(prefs.LoadUserPref(u"General", u"onionSkinPrev", -1), kIntOnionSkinPrev);
    m_onionSkinNext = CountOrDefault(prefs.LoadUserPref(u"General", u"onionSkinNext", -1), kIntOnionSkinNext);
}

void PR_PrefsRend::StoreAllPreferences()
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(u"General", u"onionSkinEnabled", m_onionSkinEnabled);
    prefs.StoreUserPref(u"General", u"onionSkinPrev", m_onionSkinPrev);
    prefs.StoreUserPref(u"General", u"onionSkinNext", m_onionSkinNext);
}

int32_t PR_PrefsRend::OnionSkinPrev() const
{
    return ConfigBool(kBoolFixedOnionSkinCounts) ? ConfigInt(kIntOnionSkinPrev) : m_onionSkinPrev;
}

int32_t PR_PrefsRend::OnionSkinNext() const
{
    return ConfigBool(kBoolFixedOnionSkinCounts) ? ConfigInt(kIntOnionSkinNext) : m_onionSkinNext;
}
