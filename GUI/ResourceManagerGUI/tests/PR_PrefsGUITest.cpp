/*
 * Checks how stored user preferences become usable values for the favourites list, the theme, the
 * icon size and the background picture. The tests write raw keys through PR_Preferences, call a
 * Load method on PR_PrefsGUI and then read its getters; the favourites test also goes the other
 * way and reads back what was stored. Both objects are shared instances, so the order matters: a
 * changed key is followed by a Load before the getters are looked at.
 */
#include "PR_PrefsGUI.h"
#include "PR_Preferences.h"
#include "RM_TestSupport.h"

namespace {

const UT_String kGeneral(u"General");
const UT_String kFavourites(u"Favorite Prj List");

using PrefsGUI = rmtest::ResourceTree;
// The themes on offer are read once, when the preferences object is made: the
// suite runs in a process of its own, so this test's folders are the ones read.
using PrefsGUIThemes = rmtest::ResourceTree;

TEST_F(PrefsGUI, FavouritesStopAtTheFirstEmptyAndAreStoredWithoutGaps)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(kFavourites, UT_String(u"File0"), UT_String(u"a"));
    prefs.StoreUserPref(kFavourites, UT_String(u"File1"), UT_String());
    prefs.StoreUserPref(kFavourites, UT_String(u"File2"), UT_String(u"c"));
    PR_PrefsGUI* gui = PR_PrefsGUI::GetInstance();
    gui->LoadFavPrjList();
    // Loading ends at the empty File1, so the "c" under File2 is not reached although it is
    // stored.
    EXPECT_EQ(gui->FavPrjList(), (std::list<UT_String> {UT_String(u"a")}));

    // Storing drops the empty entry and moves the rest up: a, empty, c becomes File0 = a and File1
    // = c. The old "c" under File2 has to go as well, or the next load would list it twice;
    // reading it back gives the "-" default.
    gui->SetFavPrjList({UT_String(u"a"), UT_String(), UT_String(u"c")});
    gui->StoreFavPrjList();
    EXPECT_EQ(prefs.LoadUserPref(kFavourites, UT_String(u"File0"), UT_String(u"-")), UT_String(u"a"));
    EXPECT_EQ(prefs.LoadUserPref(kFavourites, UT_String(u"File1"), UT_String(u"-")), UT_String(u"c"));
    EXPECT_EQ(prefs.LoadUserPref(kFavourites, UT_String(u"File2"), UT_String(u"-")), UT_String(u"-"));
}

TEST_F(PrefsGUIThemes, ThemeAndIconSizeOutsideTheListsFallBack)
{
    QDir().mkpath(Path(QStringLiteral("Styles/dark")));
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    PR_PrefsGUI* gui = PR_PrefsGUI::GetInstance();
    // An unknown theme becomes qstyle and a size that is not offered, such as 33, becomes 48; 24
    // and 32 are kept.
    const struct
    {
        const char16_t* theme;
        int32_t iconSize;
        const char16_t* expectedTheme;
        int expectedSize;
    } cases[] = {
        {u"dark", 32, u"dark", 32},
        {u"missing", 33, u"qstyle", 48},
        {u"qstyle", 24, u"qstyle", 24},
    };
    for (const auto& c : cases) {
        prefs.StoreUserPref(kGeneral, UT_String(u"theme"), UT_String(c.theme));
        prefs.StoreUserPref(kGeneral, UT_String(u"iconSize"), c.iconSize);
        gui->LoadThemeSettings();
        EXPECT_EQ(gui->CurrentTheme(), UT_String(c.expectedTheme));
        EXPECT_EQ(gui->CurrentIconSizeInt(), c.expectedSize);
    }
    prefs.StoreUserPref(kGeneral, UT_String(u"theme"), UT_String(u"dark"));
    gui->LoadThemeSettings();
    EXPECT_EQ(gui->CurrentThemePath(), UT_String(u"/Themes/dark/"));
    prefs.StoreUserPref(kGeneral, UT_String(u"theme"), UT_String(u"qstyle"));
    gui->LoadThemeSettings();
    // For qstyle the theme path is empty, while its style file still comes from the Styles folder.
    EXPECT_TRUE(gui->CurrentThemePath().empty());
    EXPECT_EQ(gui->CurrentStyleFile().ToQString(), Path(QStringLiteral("Styles/qstyle.qss")));
}

TEST_F(PrefsGUI, BackgroundPictureOnlyWhenItExistsAndStoredOne)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    PR_PrefsGUI* gui = PR_PrefsGUI::GetInstance();
    gui->LoadThemeSettings();
    // Without a picture the path ends in "/invalid" and the setting reads as off, even though the
    // default seen below is on.
    EXPECT_TRUE(gui->BackgroundPicture().GetFilePath().ToQString().endsWith(QStringLiteral("/invalid")));
    EXPECT_FALSE(gui->UseBackgroundPicture());

    WriteImage(QStringLiteral("Styles/Classic.skin/backgrounds/b.png"), 2);
    WriteImage(QStringLiteral("Styles/Classic.skin/backgrounds/a.png"), 2);
    gui->LoadThemeSettings();
    // The file a.png wins although b.png was written first.
    EXPECT_EQ(gui->BackgroundPicture().GetFilePath().ToQString(),
        Path(QStringLiteral("Styles/Classic.skin/backgrounds/a.png")));
    EXPECT_TRUE(gui->UseBackgroundPicture()); // the product's default
    // The stored number is not a plain truth value: 1 turns the picture on, but 2 leaves it off
    // just as 0 does.
    for (const auto& [stored, expected] : {std::pair {1, true}, {2, false}, {0, false}}) {
        prefs.StoreUserPref(kGeneral, UT_String(u"useAppBGImage"), stored);
        gui->LoadThemeSettings();
        EXPECT_EQ(gui->UseBackgroundPicture(), expected) << stored;
    }
}

} // namespace
