/*
 * Tests how listed background levels are stretched when timing notices arrive, with the length
 * taken from the config or from the last frame of the other levels. A typical test installs a
 * config, lists levels, sends a notice through the proxy of m_set and reads back the frames on
 * which Sky shows. The backgrounds object is a single instance shared by the tests, so the fixture
 * clears it on both sides of each test.
 */
#include "DC_CellTestWorld.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetNotifProxy.h"
#include "DS_BkgAutoExtention.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

namespace {

class LengthConfig : public UT_Config
{
public:
    explicit LengthConfig(bool fixed)
        : m_fixed(fixed)
    { }
    UT_String BuildProductName() const override { return UT_String(u"Test"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Test"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test"); }

protected:
    void OverwriteConfigs() override
    {
        // With the flag set, the length tests count on the 4 below; with it unset they expect the
        // length to follow the drawings.
        SetConfig(UT_ConfigKey::kFixedLengthScenes, m_fixed);
        SetConfig(UT_ConfigKey::kFramesPerScene, 4);
        CheckConfigs();
    }

private:
    bool m_fixed;
};

// The cell world's "Ink" column (frames 0-5) and a background "Sky" shown
// once at frame 0, the background listed and its extension following this
// project's notices.
class DSBkgAutoExtention : public DC_CellTestWorld
{
protected:
    static constexpr int32_t kSky = 3010;

    DSBkgAutoExtention()
    {
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Sky"), kSky));
        AddDrawing(kSky, "S", 0, 1);
        // Drops whatever an earlier test left in the shared instance before it starts to listen.
        Backgrounds().Clear();
        Backgrounds().Register();
    }
    ~DSBkgAutoExtention() override
    {
        // This body runs before the base class destructor, so the backgrounds stop listening while
        // the project still exists.
        Backgrounds().UnRegister();
        Backgrounds().Clear();
        UT_Config::Register(nullptr);
    }

    static DS_BkgAutoExtention& Backgrounds() { return *DS_BkgAutoExtention::GetInstance(); }
    void UseConfig(bool fixed) { UT_Config::Register(new LengthConfig(fixed)); }
    void Notify(AS_DopeSheetUpdateData::enNotifKind kind)
    {
        // The same cells go with every kind, so differences between results come from the kind
        // alone.
        m_set.GetDopeSheetNotifProxy().NotifyTiming(nullptr, kind, Cells(0, 0));
    }
    // The frames the level shows a drawing on, first to last.
    std::pair<int, int> Covered(int32_t level)
    {
        std::vector<std::string> shown = Shown(level, 40);
        const auto first = std::find_if(shown.begin(), shown.end(), [](const std::string& s) { return !s.empty(); });
        const auto last = std::find_if(shown.rbegin(), shown.rend(), [](const std::string& s) { return !s.empty(); });
        if (first == shown.end())
            return {-1, -1};
        // The distance from last to rend() counts the entries up to and including the last
        // drawing. A drawing on frames 0-5 gives 6, less 1 is frame 5. Gaps in between go
        // unnoticed.
        return {int(first - shown.begin()), int(shown.rend() - last) - 1};
    }
};

TEST_F(DSBkgAutoExtention, FixedSceneLengthGivesBackgroundsTwoFramesMore)
{
    UseConfig(true);
    Backgrounds().AddLevel(kSky);
    // The end is GetMaxFrame() + 1 in both modes. Here the maximum is the configured count 4, not
    // the last index 3, so Sky covers frames 0-5: six frames for a scene of four.
    EXPECT_EQ(Backgrounds().GetMaxFrame(nullptr), 4);
    Notify(AS_DopeSheetUpdateData::kLevelsAdded);
    EXPECT_EQ(Covered(kSky), std::make_pair(0, 5));
    // Outside undo: nothing to undo, and the stretch sent no notice of its own.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kLevelsAdded});
}

TEST_F(DSBkgAutoExtention, BackgroundsFollowTheOtherLevelsLastFrame)
{
    UseConfig(false);
    AddDrawing(kInk, "4", 6, 4); // Ink now ends at frame 9.
    Backgrounds().AddLevel(kSky);
    // Without a fixed length the maximum is a frame index: four frames from 6 end at 9, and Sky
    // goes one further, to 10.
    EXPECT_EQ(Backgrounds().GetMaxFrame(nullptr), 9);
    Notify(AS_DopeSheetUpdateData::kCellsChanged);
    EXPECT_EQ(Covered(kSky), std::make_pair(0, 10));

    // Leaves frames 10 and 11 without a new Ink drawing; the last used frame counts, not the
    // number of drawn ones. Sky then reaches 13 while the maximum stays 12. If Sky counted itself,
    // each notice would push it one frame further.
    AddDrawing(kInk, "5", 12, 1);
    Notify(AS_DopeSheetUpdateData::kCellsChanged);
    EXPECT_EQ(Covered(kSky), std::make_pair(0, 13));
    // The listed background does not count for the length it follows.
    EXPECT_EQ(Backgrounds().GetMaxFrame(Scene()), 12);
}

TEST_F(DSBkgAutoExtention, OnlyLengthChangingNoticesStretch)
{
    UseConfig(true);
    Backgrounds().AddLevel(kSky);
    struct Case
    {
        AS_DopeSheetUpdateData::enNotifKind kind;
        bool stretches;
    };
    const Case cases[] = {
        {AS_DopeSheetUpdateData::kLevelRenamed, false},
        {AS_DopeSheetUpdateData::kCellNoteChanged, false},
        {AS_DopeSheetUpdateData::kCompositionOrderChanged, false},
        {AS_DopeSheetUpdateData::kLevelsAdded, true},
        {AS_DopeSheetUpdateData::kLevelCreated, true},
        {AS_DopeSheetUpdateData::kCellsChanged, true},
        {AS_DopeSheetUpdateData::kCellsRemoved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Takes back the stretch of the case before, so that an end at frame 5 can only come from
        // this notice and an end at 0 means Sky was left alone.
        Level(kSky).SetCellDrawingId(-1, 1, 20);
        Notify(c.kind);
        EXPECT_EQ(Covered(kSky).second, c.stretches ? 5 : 0);
    }
}

TEST_F(DSBkgAutoExtention, EmptyListIgnoresEveryNotice)
{
    // A fixed length gives the notice something to stretch to, so Sky staying on frame 0 is due to
    // the empty list.
    UseConfig(true);
    Notify(AS_DopeSheetUpdateData::kCellsChanged);
    EXPECT_EQ(Covered(kSky), std::make_pair(0, 0));
}

TEST_F(DSBkgAutoExtention, RemovedLevelsLeaveTheListAndDuplicatesStay)
{
    Backgrounds().AddLevel(kSky);
    Backgrounds().AddLevel(kSky);
    Backgrounds().AddLevel(kInk);
    EXPECT_EQ(Backgrounds().GetLevels(), (std::vector<DopeSheetLevelId> {kSky, kSky, kInk}));
    // The notice takes out Ink alone; both Sky entries stay.
    m_set.GetDopeSheetNotifProxy().NotifyLevelList(
        nullptr, AS_DopeSheetUpdateData::kLevelsRemoved, Scene(), {kInk}, {});
    EXPECT_EQ(Backgrounds().GetLevels(), (std::vector<DopeSheetLevelId> {kSky, kSky}));
    EXPECT_TRUE(Backgrounds().IsChanged());
    // The same notice again finds no Ink to drop, and the changed flag no longer stands from the
    // first removal.
    m_set.GetDopeSheetNotifProxy().NotifyLevelList(
        nullptr, AS_DopeSheetUpdateData::kLevelsRemoved, Scene(), {kInk}, {});
    EXPECT_FALSE(Backgrounds().IsChanged());
}

TEST_F(DSBkgAutoExtention, RebuildListsLeadingImagesAndMovesToTheFirstDrawingLevel)
{
    UseConfig(true);
    // Sky is added after Ink: a drawing level ends the walk before it.
    Backgrounds().AllImageLevelsAsBkg(nullptr, true);
    // The rebuild reports a change although the list was empty before and is empty after.
    EXPECT_TRUE(Backgrounds().GetLevels().empty());
    EXPECT_TRUE(Backgrounds().IsChanged());

    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.Initialize(Scene(), Order());
    // Starts away from the target in both level and frame, so the move to Ink at frame 0 shows in
    // each.
    global.SetCurrentPos(3, Column(kSky));
    Backgrounds().AllImageLevelsAsBkg(Scene(), false);
    EXPECT_EQ(global.GetCurrentLevelId(), DopeSheetLevelId(kInk));
    EXPECT_EQ(global.GetCurrentFrame(), 0);
}

TEST_F(DSBkgAutoExtention, FrameQueriesWithoutAProject)
{
    // The length must come from the levels here; a fixed one could be answered without a project.
    UseConfig(false);
    CAnimationSetObj::s_pAS = nullptr;
    EXPECT_EQ(Backgrounds().GetMaxFrame(nullptr), 0);
    EXPECT_EQ(Backgrounds().GetFirstFrame(nullptr), -1);
    EXPECT_EQ(Backgrounds().GetLastFrame(nullptr), -1);
    // Puts the fixture's project back, so teardown meets the same global state as in the other
    // tests.
    CAnimationSetObj::s_pAS = &m_set;
}

TEST_F(DSBkgAutoExtention, ListedLevelsAreNoShownDrawingLevels)
{
    DS_InstallBkgAutoExtention();
    // A negative index means that the level is not in the group.
    const auto shown
        = [this](int32_t id) { return Order()->GetVisIdxFromLevelId(AS_COVisIdx::kDrawingGroup, id).GetIndex() >= 0; };
    ASSERT_TRUE(shown(kSky));
    Backgrounds().AddLevel(kSky);
    EXPECT_FALSE(shown(kSky)) << "as soon as it is listed";
    EXPECT_GE(Order()->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, kSky).GetIndex(), 0) << "still a column";
    Backgrounds().Clear();
    EXPECT_TRUE(shown(kSky));
    Backgrounds().SetLevels({kSky, kInk});
    EXPECT_FALSE(shown(kInk));
    // Only the notice is sent. Ink itself stays in the scene, which is why it can show again once
    // it leaves the list.
    m_set.GetDopeSheetNotifProxy().NotifyLevelList(
        nullptr, AS_DopeSheetUpdateData::kLevelsRemoved, Scene(), {kInk}, {});
    EXPECT_TRUE(shown(kInk)) << "no longer listed";
    // The query is global, so it is taken out again for the tests that follow.
    AS_SetBkgAutoExtentionQuery(nullptr);
}

} // namespace
