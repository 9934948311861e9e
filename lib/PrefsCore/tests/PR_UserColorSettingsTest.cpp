/*
 * Checks how column colours, background colours and widths are kept per scene and level, how
 * preference colours fill in for levels without an entry, and how the record is written and read
 * back. The fixture installs a fake scene model, so level ids, kinds, the current scene and the
 * existence of levels all come from plain test data. Tests switch scenes just by assigning
 * m_set.m_currentScene. The storage tests pass records through a CPersistentStore over a
 * DB_MemFile, either as a round trip or from bytes built by hand.
 */
#include "PR_UserColorSettings.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "PR_SceneModelAccess.h"
#include "PR_TestSupport.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Stand-ins for the scene model's level and animation set: the column
// settings see them only through PR_SceneModelAccess.
class AS_DopeSheetLevelObj
{
public:
    int32_t m_id;
    PR_LevelKind m_kind;
};

class CAnimationSetObj
{
public:
    int32_t m_currentScene = -1;
    // Pairs are (scene, level). A scene has no record of its own here, so erasing its last pair
    // makes the scene count as gone too.
    std::set<std::pair<int32_t, int32_t>> m_levels;
};

namespace {

using CS = PR_UserColorSettings::ColumnSettings;
using prtest::PreferencesTest;

class FakeSceneModel final : public PR_SceneModelAccess
{
public:
    int32_t LevelId(const AS_DopeSheetLevelObj& level) const override { return level.m_id; }
    PR_LevelKind LevelKind(const AS_DopeSheetLevelObj& level) const override { return level.m_kind; }
    int32_t CurrentSceneId(const CAnimationSetObj& set) const override { return set.m_currentScene; }
    bool LevelExists(const CAnimationSetObj& set, int32_t scene, int32_t level) const override
    {
        return set.m_levels.count({scene, level}) != 0;
    }
};

class PRUserColorSettings : public PreferencesTest
{
protected:
    // The base class runs first because it supplies the empty settings documents and fresh
    // preference objects that LoadAllPreferences then reads. The current scene is set to 1 before
    // any test makes an entry, since entries are keyed by it.
    void SetUp() override
    {
        PreferencesTest::SetUp();
        m_previousAccess = PR_SceneModelAccess::Install(&m_model);
        m_set.m_currentScene = 1;
        m_settings.SetAnimationSet(&m_set);
        PR_Preferences::GetInstance().LoadAllPreferences();
    }
    // Install was given the address of a fixture member, so the previous access has to go back
    // before this fixture is destroyed, or later code would reach a dead model.
    void TearDown() override
    {
        PR_SceneModelAccess::Install(m_previousAccess);
        PreferencesTest::TearDown();
    }

    FakeSceneModel m_model;
    PR_SceneModelAccess* m_previousAccess = nullptr;
    CAnimationSetObj m_set;
    PR_UserColorSettings m_settings;
};

std::vector<uint8_t> Bytes(const DB_MemFile& file)
{
    return {file.GetBuffer(), file.GetBuffer() + file.GetLength()};
}

std::unique_ptr<DB_MemFile> MemFileOf(const std::vector<uint8_t>& bytes)
{
    auto file = std::make_unique<DB_MemFile>();
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return file;
}

// The expected widths differ on purpose: without an entry the returned setting carries 100, while
// GetColumnWidth answers 120. Asking must not create entries either, hence the IsModified check
// after the loop.
TEST_F(PRUserColorSettings, LevelWithoutEntryShowsItsKindsPreferenceColour)
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    const std::pair<PR_LevelKind, uint32_t> kinds[] = {
        {PR_LevelKind::kVectorDrawing, prefs.m_drawingColor},
        {PR_LevelKind::kBitmapDrawing, prefs.m_imageColor},
        {PR_LevelKind::kSound, prefs.m_soundColor},
        {PR_LevelKind::kPeg, prefs.m_pegColor},
        {PR_LevelKind::kEffect, prefs.m_effectColor},
        {PR_LevelKind::kParamGroup, prefs.m_paramGroupColor},
        {PR_LevelKind::kCamera, prefs.m_cameraColor},
        {PR_LevelKind::kMediaLink, prefs.m_mediaColor},
        {PR_LevelKind::kOther, 0x808080},
    };
    for (const auto& [kind, color] : kinds) {
        const AS_DopeSheetLevelObj level {7, kind};
        EXPECT_EQ(m_settings.GetSettingForLevelObj(level), PR_UserColorSettings::FromPackedColor(color, 100));
        EXPECT_EQ(m_settings.GetColumnWidth(level), 120);
        EXPECT_EQ(m_settings.GetBackgroundColorForLevelObj(level),
            PR_UserColorSettings::FromPackedColor(prefs.m_timelineBGColor, 100));
        EXPECT_FALSE(m_settings.HasBackgroundColorForLevelObj(level));
    }
    EXPECT_FALSE(m_settings.IsModified());
    // The packed value holds red in its lowest byte: 0xB9 = 185, 0xA9 = 169 and 0xD6 = 214 become
    // red, green and blue, after the width of 100.
    EXPECT_EQ(PR_UserColorSettings::FromPackedColor(0x00D6A9B9, 100), (CS {100, 185, 169, 214}));
}

// Setting a width creates a full entry, so the colour shown at that moment is stored with it and
// later preference changes no longer reach the level. A second width change keeps that stored
// colour.
TEST_F(PRUserColorSettings, SetColumnWidthFreezesTheCurrentPreferenceColour)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    const AS_DopeSheetLevelObj level {3, PR_LevelKind::kSound};
    const uint32_t before = prefs.m_soundColor;
    m_settings.SetColumnWidth(level, 150);
    EXPECT_TRUE(m_settings.IsModified());
    prefs.m_soundColor = 0x123456;
    EXPECT_EQ(m_settings.GetSettingForLevelObj(level), PR_UserColorSettings::FromPackedColor(before, 150));
    EXPECT_EQ(m_settings.GetColumnWidth(level), 150);

    m_settings.SetColumnWidth(level, 60);
    EXPECT_EQ(m_settings.GetSettingForLevelObj(level), PR_UserColorSettings::FromPackedColor(before, 60));
    // Resetting drops the entry, so the changed preference 0x123456 shows through again with the
    // width of 100.
    m_settings.ResetSettingForLevelObj(level);
    EXPECT_EQ(m_settings.GetSettingForLevelObj(level), PR_UserColorSettings::FromPackedColor(0x123456, 100));
}

// The key is the pair of scene and level id, so level 4 of scene 1 and level 4 of scene 2 must not
// share a colour, width or background.
TEST_F(PRUserColorSettings, SameLevelIdInTwoScenesKeepsTwoEntries)
{
    const AS_DopeSheetLevelObj level {4, PR_LevelKind::kPeg};
    m_settings.SetSettingForLevelObj(level, {80, 1, 2, 3});
    m_settings.SetBackgroundColorForLevelObj(level, {100, 9, 9, 9});
    m_set.m_currentScene = 2;
    m_settings.SetSettingForLevelObj(level, {90, 4, 5, 6});
    EXPECT_FALSE(m_settings.HasBackgroundColorForLevelObj(level));
    EXPECT_EQ(m_settings.GetSettingForLevelObj(level), (CS {90, 4, 5, 6}));
    m_set.m_currentScene = 1;
    EXPECT_EQ(m_settings.GetSettingForLevelObj(level), (CS {80, 1, 2, 3}));
    EXPECT_TRUE(m_settings.HasBackgroundColorForLevelObj(level));

    // The reset is made while scene 1 is current, yet it must also reach scene 2's entry: the
    // widths 80 and 90 both become 98.
    m_settings.ResetColumnWidth();
    EXPECT_EQ(m_settings.GetColumnWidth(level), 98);
    m_set.m_currentScene = 2;
    EXPECT_EQ(m_settings.GetColumnWidth(level), 98);
}

TEST_F(PRUserColorSettings, StoreDropsEntriesOfDeletedLevelsAndScenesThenReadsBack)
{
    m_set.m_levels = {{1, 1}, {1, 2}, {2, 1}};
    // Four entries go in, but the model never lists (3, 1), so that one stands for a scene that
    // does not exist at all. With the two erasures below, only (1, 1) is left to be stored.
    for (const auto& [scene, level] : std::vector<std::pair<int32_t, int32_t>> {{1, 1}, {1, 2}, {2, 1}, {3, 1}}) {
        m_set.m_currentScene = scene;
        const AS_DopeSheetLevelObj obj {level, PR_LevelKind::kCamera};
        m_settings.SetSettingForLevelObj(obj, {level * 10, uint8_t(scene), 0, 255});
        m_settings.SetBackgroundColorForLevelObj(obj, {100, 1, 1, uint8_t(level)});
    }
    m_set.m_levels.erase({1, 2}); // a level deleted
    m_set.m_levels.erase({2, 1}); // the last level of scene 2 deleted with it
    // Both switches are moved away from their defaults, so reading back defaults would not pass
    // for a round trip.
    m_settings.m_showNotes = false;
    m_settings.m_showThumbnail = true;

    DB_MemFile file;
    {
        CPersistentStore store(file, false);
        store.StoreObject(&m_settings);
    }
    // Storing also changes the object itself: the modified mark is cleared and the dropped entries
    // leave the maps in memory, not just the written record.
    EXPECT_FALSE(m_settings.IsModified());
    const std::map<PR_UserColorSettings::Key, CS> kept = {{{1, 1}, {10, 1, 0, 255}}};
    EXPECT_EQ(m_settings.m_columnSettings, kept);

    file.Reset();
    CPersistentStore store(file, false);
    std::unique_ptr<CPersistentObjBase> loaded(store.LoadDynamic());
    auto* settings = dynamic_cast<PR_UserColorSettings*>(loaded.get());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->m_columnSettings, kept);
    EXPECT_EQ(settings->m_backgroundColors, (std::map<PR_UserColorSettings::Key, CS> {{{1, 1}, {100, 1, 1, 1}}}));
    EXPECT_TRUE(settings->m_showLevelName);
    EXPECT_TRUE(settings->m_showTimingAsBar);
    EXPECT_FALSE(settings->m_showNotes);
    EXPECT_TRUE(settings->m_showThumbnail);
}

TEST_F(PRUserColorSettings, WithoutAnimationSetStoreKeepsEveryEntry)
{
    m_settings.SetSettingForLevelObj({1, PR_LevelKind::kPeg}, {100, 1, 2, 3});
    // The entry is made while the set is still attached. With no set there is nothing to check
    // levels against, so storing must not take the entry for a deleted one.
    m_settings.SetAnimationSet(nullptr);
    DB_MemFile file;
    CPersistentStore store(file, false);
    m_settings.Store(store);
    EXPECT_EQ(m_settings.m_columnSettings.size(), 1u);
}

// The record as written: (scene, level, red, green, blue[, width]) entries.
std::vector<uint8_t> Record(bool withWidths)
{
    std::vector<uint8_t> b;
    // Appends the lowest byte first, so 77 becomes 4D 00 00 00.
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    u32(2);
    // Both entries use the key (1, 5) to exercise the merging of duplicates. An entry takes 4 + 4
    // + 3 = 11 bytes, or 15 with its width.
    for (const int32_t level : {5, 5}) {
        u32(1), u32(uint32_t(level)), b.insert(b.end(), {0xB9, 0xA9, 0xD6});
        if (withWidths)
            u32(77);
    }
    u32(1);
    u32(2), u32(3), b.insert(b.end(), {1, 2, 3});
    if (withWidths) {
        u32(100);
        // The four switches follow the widths in the current layout only, which brings that record
        // to 4 + 30 + 4 + 15 + 4 = 57 bytes.
        b.insert(b.end(), {0, 1, 0, 1});
    }
    return b;
}

TEST_F(PRUserColorSettings, OldRecordsWithoutWidthsGetTheNarrowWidthAndDefaultSwitches)
{
    auto file = MemFileOf(Record(false));
    CPersistentStore store(*file, false);
    // The version has to be set before Load, which picks the layout without widths and switches by
    // it.
    store.SetFileVersion(31);
    PR_UserColorSettings settings;
    // Starts from the opposite of the default, to prove that Load resets the switches an old
    // record lacks instead of leaving them as they were.
    settings.m_showThumbnail = true;
    settings.Load(store);
    // An entry read twice for one key keeps the later value.
    EXPECT_EQ(settings.m_columnSettings, (std::map<PR_UserColorSettings::Key, CS> {{{1, 5}, {98, 185, 169, 214}}}));
    EXPECT_EQ(settings.m_backgroundColors, (std::map<PR_UserColorSettings::Key, CS> {{{2, 3}, {98, 1, 2, 3}}}));
    EXPECT_TRUE(settings.m_showLevelName && settings.m_showTimingAsBar && settings.m_showNotes);
    EXPECT_FALSE(settings.m_showThumbnail);
}

// These settings have no animation set, so Store drops nothing and the output can be compared byte
// for byte with the input, apart from the merged duplicate.
TEST_F(PRUserColorSettings, CurrentRecordReadsWidthsAndSwitchesAndWritesTheSameBytes)
{
    const std::vector<uint8_t> record = Record(true);
    auto file = MemFileOf(record);
    CPersistentStore store(*file, false);
    PR_UserColorSettings settings;
    settings.Load(store);
    EXPECT_EQ(settings.m_columnSettings.at({1, 5}), (CS {77, 185, 169, 214}));
    EXPECT_FALSE(settings.m_showLevelName);
    EXPECT_TRUE(settings.m_showTimingAsBar);

    DB_MemFile out;
    CPersistentStore writer(out, false);
    settings.Store(writer);
    std::vector<uint8_t> expected = record;
    // The duplicate entry was merged: one entry fewer (count, then 15 bytes).
    expected.erase(expected.begin() + 4, expected.begin() + 4 + 15);
    // Only the low byte of the count needs changing, from 2 to 1; the output is 57 - 15 = 42 bytes
    // long.
    expected[0] = 1;
    EXPECT_EQ(Bytes(out), expected);
}

TEST_F(PRUserColorSettings, TruncatedOrOversizedRecordFailsAndLeavesTheObjectUnchanged)
{
    // Read lowest byte first this is a count of 0x7FFFFFFF entries with no data behind it, so Load
    // must fail on it.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
    std::vector<uint8_t> cut = Record(true);
    // Leaves one of the four switch bytes. Both maps have been read in full by then, so this
    // catches a Load that changes the object before the whole record is in.
    cut.resize(cut.size() - 3);
    for (const auto& bytes : {huge, cut}) {
        auto file = MemFileOf(bytes);
        CPersistentStore store(*file, false);
        PR_UserColorSettings settings;
        settings.m_columnSettings[{9, 9}] = {1, 2, 3, 4};
        EXPECT_THROW(settings.Load(store), DB_Exception);
        EXPECT_EQ(settings.m_columnSettings.size(), 1u);
        EXPECT_TRUE(settings.m_showLevelName);
    }
}

} // namespace
