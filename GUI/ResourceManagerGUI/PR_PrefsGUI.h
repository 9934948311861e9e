#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <list>

#define PR_PREFSGUI_THEME_PATH "Themes"
#define PR_PREFSGUI_THEME_STYLE_EXT ".qss"
#define PR_PREFSGUI_THEME_DEFAULT "qstyle"
#define PR_PREFSGUI_FAV_PRJ_SECTION "Favorite Prj List"
#define PR_PREFSGUI_FAV_ENTRY_FORMAT "File%d"

// The preferences of the user interface itself: the style-sheet theme and
// its resource folder, the icon sizes, the application background, the
// favourite projects, the layout and tool-bar modes, the advanced-options
// switch and the edit-layout mode. Section "General" unless said otherwise.
class PR_PrefsGUI
{
public:
    static PR_PrefsGUI* GetInstance();

    void LoadAllPreferences();
    void StoreAllPreferences();
    void LoadThemeSettings();
    void StoreThemeSettings();
    void LoadFavPrjList();
    void StoreFavPrjList();

    std::list<UT_String> FavPrjList() const { return m_favPrjList; }
    void SetFavPrjList(const std::list<UT_String>& list) { m_favPrjList = list; }

    // The style-sheet folder, the theme and ".qss".
    UT_String CurrentStyleFile() const;
    // Empty for the default theme and for a theme whose folder is missing;
    // otherwise "/Themes/<theme>/".
    UT_String CurrentThemePath() const;
    int CurrentIconSizeInt() const { return m_iconSize; }
    int CurrentSmallIconSizeInt() const { return 24; }
    const UT_String& CurrentTheme() const { return m_theme; }
    const std::list<UT_String>& Themes() const { return m_themes; }
    const std::list<UT_String>& IconSizes() const { return m_iconSizes; }

    const PL_FileSpec& BackgroundPicture() const { return m_bgPicture; }
    int32_t BackgroundColour() const { return m_bgColour; }
    bool UseBackgroundPicture() const { return m_useBgPicture; }
    void SetBackgroundPicture(const PL_FileSpec& picture) { m_bgPicture = picture; }
    // The current skin's first "*.png" background by name, or "invalid" in
    // its backgrounds folder when it has none.
    static PL_FileSpec SkinBackgroundPicture();
    void SetBackgroundColour(int32_t colour) { m_bgColour = colour; }
    void SetUseBackgroundPicture(bool use) { m_useBgPicture = use; }
    int32_t LayoutMode() const { return m_layoutMode; }
    int32_t StartingLayout() const { return m_startingLayout; }
    int32_t ToolBarMode() const { return m_toolBarMode; }

    bool AdvOptionsEnabled() const { return m_advancedOptions; }
    void SetAdvOptionsEnabled(bool enabled) { m_advancedOptions = enabled; }
    bool EditLayoutMode() const { return m_editLayoutMode; }
    void SetEditLayoutMode(bool on) { m_editLayoutMode = on; }

private:
    PR_PrefsGUI() = default;
    void LoadThemes();
    void LoadIconSizes();

    std::list<UT_String> m_themes;
    std::list<UT_String> m_iconSizes;
    UT_String m_theme = UT_String(u"" PR_PREFSGUI_THEME_DEFAULT);
    int m_iconSize = 48;
    std::list<UT_String> m_favPrjList;
    PL_FileSpec m_bgPicture;
    int32_t m_bgColour = 0xFFFFFF;
    bool m_useBgPicture = false;
    int32_t m_layoutMode = 0;
    int32_t m_startingLayout = 0;
    int32_t m_toolBarMode = 0;
    bool m_advancedOptions = true;
    bool m_editLayoutMode = false;
};
