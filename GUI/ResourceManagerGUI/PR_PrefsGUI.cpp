/*
 * Keeps the interface preferences in memory and moves them between its members and the user
 * preference store. The lists of themes and icon sizes are filled when the single instance is
 * made, because loading the settings checks stored values against them. Values reach the members
 * through LoadAllPreferences and go back only through StoreAllPreferences, under the same keys.
 */
#include "PR_PrefsGUI.h"

#include "PR_Config.h"
#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "UT_FormatMessage.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const UT_String kGeneral(u"General");
// The u"" in front joins with the macro's text into one UTF-16 literal, so the macro must be a
// string literal.
const UT_String kFavourites(u"" PR_PREFSGUI_FAV_PRJ_SECTION);

PR_Preferences& Prefs()
{
    return PR_Preferences::GetInstance();
}

UT_String FavouriteKey(int index)
{
    return UT_FormatMessage(PR_PREFSGUI_FAV_ENTRY_FORMAT, index);
}

bool Listed(const std::list<UT_String>& list, const UT_String& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

PR_PrefsGUI* PR_PrefsGUI::GetInstance()
{
    // Built on the first call and kept until the program ends. Only the lists are loaded here; the
    // stored preferences need their own call.
    static PR_PrefsGUI* s_instance = [] {
        auto* prefs = new PR_PrefsGUI;
        prefs->LoadThemes();
        prefs->LoadIconSizes();
        return prefs;
    }();
    return s_instance;
}

void PR_PrefsGUI::LoadThemes()
{
    // Assigning starts the list over, so a second load adds no duplicates, and the default theme
    // is offered even when the folder is missing or empty.
    m_themes = {UT_String(u"" PR_PREFSGUI_THEME_DEFAULT)};
    const QDir folder(RM_CoreResource::RM_StyleSheetPath().ToQString());
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.startsWith(u'.'))
            m_themes.push_back(UT_String(name));
    }
}

void PR_PrefsGUI::LoadIconSizes()
{
    m_iconSizes = {UT_String(u"24"), UT_String(u"32"), UT_String(u"48")};
}

void PR_PrefsGUI::LoadAllPreferences()
{
    LoadThemeSettings();
    LoadFavPrjList();
    m_layoutMode = Prefs().LoadUserPref(kGeneral, UT_String(u"LayoutMode"), 0);
    m_toolBarMode = Prefs().LoadUserPref(kGeneral, UT_String(u"MacToolBarMode"), 0);
    m_startingLayout = Prefs().LoadUserPref(kGeneral, UT_String(u"StartingLayout"), 0);
    // On unless stored as 0.
    m_advancedOptions = Prefs().LoadUserPref(kGeneral, UT_String(u"advancedOptionsEnabled"), 1) != 0;
}

void PR_PrefsGUI::StoreAllPreferences()
{
    StoreThemeSettings();
    StoreFavPrjList();
    Prefs().StoreUserPref(kGeneral, UT_String(u"LayoutMode"), m_layoutMode);
    Prefs().StoreUserPref(kGeneral, UT_String(u"MacToolBarMode"), m_toolBarMode);
    Prefs().StoreUserPref(kGeneral, UT_String(u"StartingLayout"), m_startingLayout);
    Prefs().StoreUserPref(kGeneral, UT_String(u"advancedOptionsEnabled"), m_advancedOptions ? 1 : 0);
}

void PR_PrefsGUI::LoadThemeSettings()
{
    // A theme or icon size that is not offered falls back to the default,
    // so the loaders never look for files that cannot exist.
    m_theme = Prefs().LoadUserPref(kGeneral, UT_String(u"theme"), UT_String(u"" PR_PREFSGUI_THEME_DEFAULT));
    if (!Listed(m_themes, m_theme))
        m_theme = UT_String(u"" PR_PREFSGUI_THEME_DEFAULT);
    m_iconSize = Prefs().LoadUserPref(kGeneral, UT_String(u"iconSize"), 48);
    // Sizes are listed as text, so the number is converted first: a stored 40 is not among 24, 32
    // and 48 and becomes 48.
    if (!Listed(m_iconSizes, UT_String(QString::number(m_iconSize))))
        m_iconSize = 48;

    m_bgPicture = Prefs().LoadUserPathPref(kGeneral, UT_String(u"appBGImage"), SkinBackgroundPicture());
    m_bgColour = Prefs().LoadUserPref(kGeneral, UT_String(u"appBGColor"), 0xFFFFFF);

    // The picture is used only if its file exists. The configured default counts only when the
    // user has stored no choice.
    m_useBgPicture = false;
    if (QFileInfo::exists(m_bgPicture.GetFilePath().ToQString())) {
        const int32_t fallback = PR_ConfigBool(UT_ConfigKey::kAppBackgroundImageDefault, true) ? 1 : 0;
        m_useBgPicture = Prefs().LoadUserPref(kGeneral, UT_String(u"useAppBGImage"), fallback) == 1;
    }
}

PL_FileSpec PR_PrefsGUI::SkinBackgroundPicture()
{
    const QDir folder(RM_CoreResource::RM_AppBGPixFolderPath().ToQString());
    const QStringList pictures = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // The first PNG by name is taken. Without one, the path names "invalid", which normally does
    // not exist, so LoadThemeSettings leaves the picture off.
    const QString first = pictures.isEmpty() ? QStringLiteral("invalid") : pictures.front();
    return PL_FileSpec(UT_String(folder.absoluteFilePath(first)));
}

void PR_PrefsGUI::StoreThemeSettings()
{
    Prefs().StoreUserPref(kGeneral, UT_String(u"theme"), m_theme);
    Prefs().StoreUserPref(kGeneral, UT_String(u"iconSize"), m_iconSize);
    Prefs().StoreUserPathPref(kGeneral, UT_String(u"appBGImage"), m_bgPicture);
    Prefs().StoreUserPref(kGeneral, UT_String(u"appBGColor"), m_bgColour);
    Prefs().StoreUserPref(kGeneral, UT_String(u"useAppBGImage"), m_useBgPicture ? 1 : 0);
}

void PR_PrefsGUI::LoadFavPrjList()
{
    m_favPrjList.clear();
    // Keys are numbered from 0 and the first empty one ends the list: with entries at 0, 1 and 3
    // only two are read.
    for (int index = 0;; ++index) {
        UT_String value = Prefs().LoadUserPref(kFavourites, FavouriteKey(index), UT_String());
        if (value.empty())
            break;
        m_favPrjList.push_back(std::move(value));
    }
}

void PR_PrefsGUI::StoreFavPrjList()
{
    // The section is cleared first, or entries of a longer earlier list would reappear behind the
    // new ones.
    Prefs().DeleteUserPref(kFavourites);
    int index = 0;
    for (const UT_String& entry : m_favPrjList) {
        if (!entry.empty())
            Prefs().StoreUserPref(kFavourites, FavouriteKey(index++), entry);
    }
}

UT_String PR_PrefsGUI::CurrentStyleFile() const
{
    // No separator is added, so the style sheet path must end with one.
    return RM_CoreResource::RM_StyleSheetPath() + m_theme + u"" PR_PREFSGUI_THEME_STYLE_EXT;
}

UT_String PR_PrefsGUI::CurrentThemePath() const
{
    // The default theme has no folder of its own and gives an empty path, as does a theme whose
    // folder is gone. Otherwise the result is a fragment with a separator at both ends, to be put
    // between a base folder and a file name.
    if (m_theme == UT_String(u"" PR_PREFSGUI_THEME_DEFAULT))
        return {};
    if (!QFileInfo::exists((RM_CoreResource::RM_StyleSheetPath() + m_theme).ToQString()))
        return {};
    const UT_String sep {QString(QDir::separator())};
    return sep + u"" PR_PREFSGUI_THEME_PATH + sep + m_theme + sep;
}
