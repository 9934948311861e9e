#pragma once

#include <cstdint>
#include <memory>

// The user's onion-skin setting: on or off, and how many drawings before
// and after the current one are shown. Kept in the preferences section
// "General".
class PR_PrefsRend
{
public:
    virtual ~PR_PrefsRend();
    PR_PrefsRend(const PR_PrefsRend&) = delete;
    PR_PrefsRend& operator=(const PR_PrefsRend&) = delete;

    // The one instance, made on first use with its initial values (not
    // loaded).
    static PR_PrefsRend& GetInstance();

    void LoadAllPreferences();
    void StoreAllPreferences();

    // A product that fixes the counts (configuration boolean keys 12 and 13)
    // answers its own; otherwise the user's.
    int32_t OnionSkinPrev() const;
    int32_t OnionSkinNext() const;

    int32_t m_onionSkinEnabled = 1;
    int32_t m_onionSkinPrev;
    int32_t m_onionSkinNext;

private:
    PR_PrefsRend();
    friend struct std::default_delete<PR_PrefsRend>;
    // Lets tests start again from a fresh instance.
    friend class PR_PreferencesTestAccess;

    static std::unique_ptr<PR_PrefsRend> ms_instance;
};
