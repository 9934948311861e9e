/*
 * Pins down the settings of QZConfig: its key values, its identity texts and the projects it
 * accepts at each user level. The fixture registers a QZConfig as the global configuration and
 * keeps a DefaultsOnly beside it for comparison. The first test checks the listed keys against
 * fixed values and then compares the remaining key numbers with DefaultsOnly, so a change to the
 * product's table shows up even for a key that is not listed. The level rules need no registered
 * configuration and run outside the fixture.
 */
#include "QZConfig.h"

#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using Bool = UT_Config::BoolConfig_t;
using Int = UT_Config::IntConfig_t;
using Str = UT_Config::StringConfig_t;

// The product's identity with the defaults alone, to tell which keys the
// product leaves as they are.
class DefaultsOnly : public QZConfig
{
protected:
    // Doing nothing here keeps the product's own values out of the table, so whatever GetConfig
    // returns from this class is the general default.
    void OverwriteConfigs() override { }
};

class QZConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two configurations are set up differently on purpose. The QZConfig is registered and
        // reached through Product(), while m_defaults is never registered and is initialised
        // directly, so the two tables stay separate.
        UT_Config::Register(new QZConfig);
        m_defaults.Init();
    }
    void TearDown() override { UT_Config::Register(nullptr); }

    // Meant for use between SetUp and TearDown, while the configuration registered there is in
    // place.
    static const UT_Config& Product() { return *UT_Config::Instance(); }

    // Turns one line into the three fields of a row: ROW(kCameraWidth, 640) becomes
    // {"kCameraWidth", UT_ConfigKey::kCameraWidth, 640}. The name is there for failure messages,
    // since the key itself would print as a bare number at best.
    DefaultsOnly m_defaults;
};

} // namespace

// One key of the product's table, named as its readers name it.
#define ROW(key, value)                                                                                                \
    {                                                                                                                  \
#key, UT_ConfigKey::key, value                                                                                 \
    }

TEST_F(QZConfigTest, ProductValuesWinAndOtherKeysKeepTheirDefaults)
{
    // The three kinds of key have separate tables because they are separate types with their own
    // numbering: number 9 as a Bool and number 9 as an Int are different settings. A key that the
    // product changes belongs in the table of its kind, otherwise the comparison further down
    // fails for it.
    const struct
    {
        const char* name;
        Bool key;
        bool value;
    } bools[] = {
        ROW(kActionHelpTexts, true),
        ROW(kZoomCommandsDisabled, false),
        ROW(kOnionSkinShadeDefault, false),
        ROW(kOnionSkinEnabledDefault, false),
        ROW(kDopeSheetScrollBarMode, false),
        ROW(kDopeSheetDisplayFlag, false),
        ROW(kDopeSheetFocusMark, false),
        ROW(kOuterFrameContainer, false),
        ROW(kOpenGLFSAADefault, false),
        ROW(kAppBackgroundImageDefault, true),
        ROW(kTimelineInsertBlankFrame, false),
        ROW(kFixedWindowSize, false),
        ROW(kLoadGlobalTemplates, true),
        ROW(kDrawingViewDropMode, true),
        ROW(kUnreadBool35, true),
        ROW(kColourNoticeFirstFlag, false),
        ROW(kRenameLibraryItems, false),
        ROW(kPreferencesDialog, false),
        ROW(kDrawOnTopDefault, false),
        ROW(kLibraryAcceptsLevels, false),
        ROW(kShowIntroductionDefault, true),
        ROW(kToolsEnabledWithLibrary, true),
        ROW(kGrabberOutsideLevel3, true),
        ROW(kFixedLengthScenes, true),
        ROW(kCatalogueThumbnails, true),
        ROW(kGlobalTemplateFolder, true),
        ROW(kDeepCopyFrames, false),
        ROW(kInsertBlankFrame, false),
        ROW(kRemoveExposure, false),
        ROW(kPlayOutsideLevel1, false),
        ROW(kPickerAlwaysDropper, true),
        ROW(kUnreadBool55, false),
    };
    const struct
    {
        const char* name;
        Int key;
        int32_t value;
    } ints[] = {
        ROW(kCameraFrameRange, 4),
        ROW(kFramesAddedWhenMissing, 4),
        ROW(kFramesPerScene, 4),
        ROW(kOnionSkinPrevDefault, 0),
        ROW(kOnionSkinNextDefault, 0),
        ROW(kRendererTypeDefault, 14),
        ROW(kCameraWidth, 640),
        ROW(kCameraHeight, 480),
        ROW(kColumnWidth, 120),
        ROW(kCellThumbnailRowHeight, 98),
        ROW(kCellThumbnailWidth, 220),
        ROW(kCellThumbnailHeight, 160),
        ROW(kExportIDDefault, 65),
        ROW(kCategoryScrollCentring, 3),
        ROW(kLibraryItemWidth, 125),
        ROW(kLibraryItemHeight, 125),
        ROW(kCataloguePreviewTop, 2),
        ROW(kCataloguePreviewLeft, 2),
        ROW(kCataloguePreviewHeight, 36),
        ROW(kCataloguePreviewWidth, 36),
    };
    const struct
    {
        const char* name;
        Str key;
        std::string value;
    } strings[] = {
        ROW(kProjectExtension, "plp"),
        ROW(kProjectFilePattern, "*.plp"),
        ROW(kProjectFolderExtension, "pld"),
        ROW(kGlobalLibraryFolder, "Pellar - Libraries 1.0"),
        ROW(kFullHelpPage, "help/full/help.html"),
    };
    // Remembers the key numbers checked by name, one set for each kind, so that the loop over all
    // numbers can leave them out.
    std::set<int> boolKeys, intKeys, stringKeys;
    for (const auto& row : bools) {
        EXPECT_EQ(Product().GetConfig(row.key), row.value) << row.name;
        boolKeys.insert(row.key);
    }
    for (const auto& row : ints) {
        EXPECT_EQ(Product().GetConfig(row.key), row.value) << row.name;
        intKeys.insert(row.key);
    }
    for (const auto& row : strings) {
        EXPECT_EQ(Product().GetConfig(row.key).utf8(), row.value) << row.name;
        stringKeys.insert(row.key);
    }
    // Every other key keeps the general default.
    for (int key = 0; key <= 60; ++key) {
        // A failure here means that the product sets a key which has no row above. The message
        // gives just the number, because the name is not known at this point. Numbers above 60 are
        // not compared, so a new key beyond that needs a higher limit.
        if (!boolKeys.count(key))
            EXPECT_EQ(Product().GetConfig(Bool {key}), m_defaults.GetConfig(Bool {key})) << "boolean key " << key;
        if (!intKeys.count(key))
            EXPECT_EQ(Product().GetConfig(Int {key}), m_defaults.GetConfig(Int {key})) << "integer key " << key;
        if (!stringKeys.count(key))
            EXPECT_EQ(Product().GetConfig(Str {key}).utf8(), m_defaults.GetConfig(Str {key}).utf8())
                << "string key " << key;
    }
    // Keys the keyboard flags rely on, and a few defaults the product keeps.
    EXPECT_FALSE(Product().GetConfig(UT_ConfigKey::kPickerOverrideKey));
    EXPECT_FALSE(Product().GetConfig(UT_ConfigKey::kRotateOverrideKey));
    // These keys are asked for by number to show what a lookup gives when nothing was stored: true
    // for a Bool, 0 for an Int.
    EXPECT_TRUE(Product().GetConfig(Bool {29})) << "a key never set reads true";
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kNewSceneDrawingLevels), 1);
    EXPECT_EQ(Product().GetConfig(Int {9}), 0) << "a key never set reads 0";
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kDrawingExtension).utf8(), "kvd");
}

#undef ROW

TEST_F(QZConfigTest, IdentityTextsAndTheKeysMadeFromThem)
{
    EXPECT_EQ(Product().BuildProductNameText().utf8(), "Pellar");
    EXPECT_EQ(Product().BuildProductName().utf8(), "Pellar");
    EXPECT_EQ(Product().GetVersionText().utf8(), "1.0");
    EXPECT_EQ(Product().Build_DD_MineType().utf8(), "application/pellar.dd");
    // The expected text ends in a backslash, so a key name can be appended to it directly.
    EXPECT_EQ(
        Product().GetConfig(UT_ConfigKey::kRegistryHeader).utf8(), "Software\\Zarvex Animation Inc.\\Pellar 1.0\\");
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kProductName).utf8(), "Pellar");
    // Name and version are joined without a space here, unlike in the registry header above and
    // the macro text below.
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kProductVersionName).utf8(), "Pellar1.0");
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kDragMimeType).utf8(), "application/pellar.dd");
    // XDG_CACHE_HOME must be set when this test runs, because a std::string cannot be built from a
    // null pointer. The expected folder ends in a slash.
    EXPECT_EQ(Product().GetConfig(UT_ConfigKey::kPrivateTempFolder).utf8(),
        std::string(std::getenv("XDG_CACHE_HOME")) + "/Pellar/");
    EXPECT_EQ(
        Product().ReplaceMacros(UT_String(u"%APPLICATION_NAME% %APPLICATION_VERSION_NUMBER%")).utf8(), "Pellar 1.0");
    // The extension decides: "plp" is the product's kProjectExtension in the first test, so
    // story.plp is accepted and story.kvp is not.
    EXPECT_TRUE(Product().IsProjectFile(UT_String(u"/home/someone/story.plp")));
    EXPECT_FALSE(Product().IsProjectFile(UT_String(u"/home/someone/story.kvp")));
    // The literal holds two strings with a null character between them, the text's id and then
    // DB_Strings. The D after \0 is no octal digit, so the escape ends where it should. The loaded
    // text must no longer contain the macro's name.
    EXPECT_EQ(UT_LoadString("IDS_DB_IS_NOT_KVO_FILE\0DB_Strings").utf8().find("%APPLICATION_NAME%"), std::string::npos);
}

TEST(QZConfigPhase, ProjectsAreLimitedByTheUserLevel)
{
    struct Case
    {
        int phase;
        int scenes;
        // In the rows below, {3} is a list with the single entry 3, not a list of three entries,
        // and {} is an empty list.
        std::vector<int> frames;
        std::vector<int> levels;
        bool expected;
    };
    // The rows sit on both sides of the limits. In phase 1, 3 frames with 2 levels pass, while 4
    // frames or 3 levels fail. In phase 2, 100 frames pass with 1 level but not with 2, and in
    // phase 3 with 2 levels but not with 3. Phases 0 and 7 accept 1000 frames and 50 levels,
    // though phase 0 still refuses two scenes.
    const Case cases[] = {
        // Anything but one scene with one count of each is refused everywhere.
        {0, 2, {3}, {1}, false},
        {1, 2, {3}, {1}, false},
        {3, 0, {}, {}, false},
        {0, 1, {3, 3}, {1}, false},
        {2, 1, {3}, {}, false},
        {1, 1, {4}, {1}, false},
        {1, 1, {3}, {2}, true},
        {1, 1, {3}, {3}, false},
        {2, 1, {100}, {2}, false},
        {2, 1, {100}, {1}, true},
        {3, 1, {100}, {2}, true},
        {3, 1, {100}, {3}, false},
        {0, 1, {1000}, {50}, true},
        {7, 1, {1000}, {50}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QZConfig::IsAnimationSetValidInPhase(c.phase, c.scenes, c.frames, c.levels), c.expected)
            << "phase " << c.phase << ", " << c.scenes << " scenes";
        // The same rule is checked through an object that gets its phase from a callable, so the
        // static function and the member cannot drift apart. The lambda refers to `c` and is used
        // within this round of the loop.
        const QZConfig config([&c] { return c.phase; });
        EXPECT_EQ(config.IsAnimationSetValid(c.scenes, c.frames, c.levels), c.expected)
            << "installed phase " << c.phase << ", " << c.scenes << " scenes";
    }
    // Built without a callable, a configuration accepts the same large project that phases 0 and 7
    // accept.
    EXPECT_TRUE(QZConfig().IsAnimationSetValid(1, {1000}, {50}));
}
