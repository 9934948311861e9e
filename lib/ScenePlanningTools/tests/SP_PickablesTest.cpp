/*
 * Checks how a click becomes a selection, and how that selection follows changes in the project.
 * Pickable objects are drawn at pixels of the camera view; PerformPicking chooses one by pixel or
 * by priority, lets it select itself through the tool it is given, and then notifies the tool.
 * RecorderTool logs those calls, while the real grabber tool lets them through to the global cell
 * iterator. The last tests hand dope sheet notices to the global selection manager and look at the
 * same iterator, which is shared state, so each case first selects what it needs or relies on the
 * world's starting selection.
 */
#include "SP_TestWorld.h"

#include "SP_CanvasGrabberTool.h"
#include "SP_CanvasSelectTool.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// A tool that writes down how a picked object selected itself, and answers
// each hover question with its own cursor.
class RecorderTool : public SP_CanvasGrabberTool
{
public:
    // The setters only log and do not call the base class, so picking with this tool leaves the
    // global selection alone.
    void SetSelectedHandle(int handle) override { m_calls.push_back("handle" + std::to_string(handle)); }
    void SetSelectedCamera(AS_CameraLevelObj*) override { m_calls.push_back("camera"); }
    void SetSelectedPeg(AS_DopeSheetLevelObj*) override { m_calls.push_back("peg"); }
    void SetSelectedBaseLevelElement(AS_BaseLevelElement*) override { m_calls.push_back("element"); }
    void SetSelectedEffectLevel(AS_EffectLevel*) override { m_calls.push_back("effect"); }
    void SetSelectedFramePoint(AS_DopeSheetLevelObj*, int frame) override
    {
        m_calls.push_back("frame" + std::to_string(frame));
    }
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj*, int point) override
    {
        m_calls.push_back("key" + std::to_string(point));
    }
    void SetSelectedGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) override { m_calls.push_back("ghost"); }
    void SetEmptySelection() override { m_calls.push_back("empty"); }
    void NotifyForNewSelection() override { m_calls.push_back("notify"); }
    // Each question has its own thousand, with the argument added to it: 1005 means handle 5 was
    // asked about, 5004 the tick of frame 4. A wrong question or a wrong argument therefore shows
    // in the number.
    int GetHandleHoverCursor(int handle) override { return 1000 + handle; }
    int GetCameraHoverCursor() override { return 2000; }
    int GetPegHoverCursor(bool pivot) override { return pivot ? 3001 : 3000; }
    int GetDrawingHoverCursor(AS_BaseLevelElement*) override { return 4000; }
    int GetFramePointHoverCursor(int frame) override { return 5000 + frame; }
    int GetSplinePointHoverCursor(int point) override { return 6000 + point; }
    int GetEffectHoverCursor() override { return 7000; }

    // Kept in call order, so comparing the whole list also proves that the notification comes
    // after the selection.
    std::vector<std::string> m_calls;
};

class Picking : public SP_ManagerWorld
{
protected:
    // The objects are drawn into the camera view, so it has to be the current view before anything
    // is picked.
    Picking() { m_manager->SetCurrentView(m_camera.get()); }

    AS_BaseLevelElement* Ink(int32_t id) { return Level(id)->AsLevelElement(); }
    // The cast gives null if the level is not an effect.
    AS_EffectLevel* Effect() { return dynamic_cast<AS_EffectLevel*>(Level(kShadow)); }
    // With around set, the pixels near the pointer are searched too; without it only the exact
    // pixel counts.
    void Pick(SP_CanvasTool& tool, UT_Point at, bool around)
    {
        m_manager->PerformPicking(m_manager->GetToolContext(), &tool, at, around);
    }
};

// Around the pointer a peg's path beats an element, and a key or a frame
// tick beats both; without the search the pixel itself decides.
TEST_F(Picking, ThePriorityDecidesAroundThePointer)
{
    // The element lies exactly under the pointer and the path one pixel to its right, so the path
    // can win only through the search and its higher priority.
    m_camera->Draw(50, 50, std::make_unique<SP_PickableBaseLevelObj>(Ink(kLoose)));
    m_camera->Draw(51, 50, std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
    const struct
    {
        const char* name;
        UT_Point at;
        bool around;
        std::vector<std::string> calls;
    } before[] = {
        {"the pixel alone", UT_Point(50, 50), false, {"element", "notify"}},
        {"the path beats the element", UT_Point(50, 50), true, {"peg", "notify"}},
        {"nothing there", UT_Point(150, 150), true, {"empty", "notify"}},
    };
    for (const auto& c : before) {
        // A new tool for each case, as the log would otherwise still hold the calls of the case
        // before.
        RecorderTool tool;
        Pick(tool, c.at, c.around);
        EXPECT_EQ(tool.m_calls, c.calls) << c.name;
    }
    // Two pixels off in both directions, the key is the farthest of the three from the pointer,
    // yet its priority of 3 beats the path's 2 and the element's 1.
    m_camera->Draw(48, 52, std::make_unique<SP_PickableSplinePointObj>(Level(kPeg), 1));
    RecorderTool tool;
    Pick(tool, UT_Point(50, 50), true);
    EXPECT_EQ(tool.m_calls, (std::vector<std::string> {"key1", "notify"}));
}

TEST_F(Picking, EachPickableSelectsItselfAndNamesItsCursor)
{
    // The order matters: each entry is compared with the expected row of the same index, and the
    // ghost spline is fetched again as number 8 further down.
    std::unique_ptr<SP_PickableObject> pickables[] = {
        std::make_unique<SP_PickableHandle>(5, 30.0),
        std::make_unique<SP_PickableCameraLevelObj>(&Camera()),
        std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), true),
        std::make_unique<SP_PickableBaseLevelObj>(Ink(kElement)),
        std::make_unique<SP_PickableEffectLevelObj>(Effect()),
        std::make_unique<SP_PickableFramePointObj>(Level(kPeg), 4, nullptr),
        std::make_unique<SP_PickableFramePointObj>(Level(kPeg), 4, Ink(kElement)),
        std::make_unique<SP_PickableSplinePointObj>(Level(kPeg), 2),
        std::make_unique<SP_PickableGhostSpline>(Level(kPeg), Ink(kElement)),
    };
    // The two frame ticks differ in what they select: the one made with an element selects the
    // ghost, the one without it the frame, but both ask for the frame cursor and get 5004. The peg
    // was made with its pivot flag set, hence 3001 and not 3000.
    const struct
    {
        std::string call;
        int cursor;
        int priority;
    } expected[] = {
        {"handle5", 1005, 1},
        {"camera", 2000, 1},
        {"peg", 3001, 2},
        {"element", 4000, 1},
        {"effect", 7000, 1},
        {"frame4", 5004, 3},
        {"ghost", 5004, 3},
        {"key2", 6002, 3},
        // Only the select tool takes a ghost.
        {"", 1, 1},
    };
    for (size_t i = 0; i < std::size(pickables); ++i) {
        RecorderTool tool;
        pickables[i]->PerformSelection(&tool);
        // An empty log is read as an empty string, which is what the ghost spline's row expects
        // from a tool other than the select tool.
        EXPECT_EQ(tool.m_calls.empty() ? std::string() : tool.m_calls.front(), expected[i].call) << i;
        EXPECT_EQ(pickables[i]->GetHoverCursor(&tool), expected[i].cursor) << i;
        EXPECT_EQ(pickables[i]->GetPickingPriority(), expected[i].priority) << i;
        // Without a tool: nothing selected, the arrow.
        pickables[i]->PerformSelection(nullptr);
        EXPECT_EQ(pickables[i]->GetHoverCursor(nullptr), 1) << i;
    }
    // The select tool does take the ghost, so the cursor is now 3 instead of the arrow's 1.
    SP_CanvasSelectTool select;
    EXPECT_EQ(pickables[8]->GetHoverCursor(&select), 3);
    pickables[8]->PerformSelection(&select);
}

// The base selects on the global cell iterator: a frame tick or key selects
// its whole peg; in peg-only mode an element gives way to its peg.
TEST_F(Picking, TheBaseSelectsOnTheCellIterator)
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    // This is the manager's own grabber, not the recorder, so its selections do reach the global
    // iterator.
    SP_CanvasTool& grabber = *m_manager->GetTool(Tool::kGrabberTool);
    // The grabber must read the same settings object whose peg-only mode the loop below switches.
    grabber.SetSettingsMgr(&m_settings);
    m_camera->Draw(10, 10, std::make_unique<SP_PickableSplinePointObj>(Level(kPeg), 1));
    m_camera->Draw(20, 20, std::make_unique<SP_PickableBaseLevelObj>(Ink(kElement)));
    m_camera->Draw(30, 30, std::make_unique<SP_PickableBaseLevelObj>(Ink(kLoose)));
    const struct
    {
        const char* name;
        UT_Point at;
        bool pegOnly;
        // The level expected to be selected, or -1 for an empty selection.
        int32_t selected;
    } cases[] = {
        {"a key selects the peg", UT_Point(10, 10), false, kPeg},
        {"an element", UT_Point(20, 20), false, kElement},
        {"peg-only: the element's peg", UT_Point(20, 20), true, kPeg},
        {"peg-only: no peg above", UT_Point(30, 30), true, -1},
        {"nothing", UT_Point(100, 100), false, -1},
    };
    for (const auto& c : cases) {
        // Starting from the camera makes sure that a peg, an element or an empty selection found
        // afterwards comes from this pick.
        Select(kCamera, 0);
        m_settings.SetPegOnlyMode(c.pegOnly);
        Pick(grabber, c.at, false);
        if (c.selected < 0) {
            EXPECT_TRUE(global.IsEmptySelection()) << c.name;
        } else {
            ASSERT_TRUE(global.IsOneLevelSelection()) << c.name;
            EXPECT_TRUE(global.IsLevelSelected(DopeSheetLevelId(c.selected))) << c.name;
            // Also holds for the case that picked a key: the peg is selected as a whole, with no
            // key index left.
            EXPECT_EQ(global.GetSelectedSplinePointIndex(), -1) << c.name;
        }
    }
    m_settings.SetPegOnlyMode(false);
}

// Installs the global selection manager before the project is made, as
// the program does at start-up.
class InstalledSelection
{
protected:
    // Installing returns the selection that was in place before, which is kept so that the
    // destructor can put it back.
    InstalledSelection()
        : m_previous(SP_InstallGlobalSelectionManager())
    { }
    // As the first base of the fixture, this runs after the test world is destroyed. The manager
    // is disconnected before the earlier selection returns. A test may have disconnected it
    // already, so the call can be a second one.
    ~InstalledSelection()
    {
        SP_GlobalSelectionMgrObservable().Disconnect();
        AS_ScenePlanningSelection::Install(m_previous);
    }
    AS_ScenePlanningSelection* m_previous;
};

// The order of the bases is essential: they are constructed from left to right, so the manager is
// installed before SPC_TestWorld makes its project. Swapped, the project would exist first.
class SelectionManager : public InstalledSelection, public SPC_TestWorld
{
protected:
    // Sets only the category and the kind; a test that needs a level or a list of ids adds it
    // itself.
    static AS_DopeSheetUpdateData Notice(int32_t category, AS_DopeSheetUpdateData::enNotifKind kind)
    {
        AS_DopeSheetUpdateData data;
        data.m_category = category;
        data.m_kind = kind;
        return data;
    }
    SP_SelectionMgrObservable& Manager() { return SP_GlobalSelectionMgrObservable(); }
};

TEST_F(SelectionManager, ADeletedKeyLeavesItsPegSelected)
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    ASSERT_TRUE(Manager().IsConnected());
    AS_DopeSheetUpdateData deleted
        = Notice(AS_DopeSheetUpdateData::kScenePlanningCategory, AS_DopeSheetUpdateData::kMotionPathPointDeleted);
    global.SelectSplinePoint(Level(kPeg), 1);
    // First the notice names another level and the selected key must survive; only when it names
    // the key's own peg does the selection fall back from key 1 to the whole peg.
    deleted.m_level = Level(kLoose);
    Manager().OnUpdateDopeSheetObj(deleted);
    EXPECT_EQ(global.GetSelectedSplinePointIndex(), 1);
    deleted.m_level = Level(kPeg);
    Manager().OnUpdateDopeSheetObj(deleted);
    EXPECT_EQ(global.GetSelectedSplinePointIndex(), -1);
    EXPECT_TRUE(global.IsLevelSelected(DopeSheetLevelId(kPeg)));
}

TEST_F(SelectionManager, RemovingTheCurrentLevelOrSwitchingScenesEmptiesTheSelection)
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DopeSheetUpdateData removed
        = Notice(AS_DopeSheetUpdateData::kLevelCategory, AS_DopeSheetUpdateData::kLevelsRemoved);
    // The world starts with the peg as its current level. Removing only the loose element
    // therefore changes nothing, and the selection empties once the peg's id joins the list.
    removed.m_levelIds = {DopeSheetLevelId(kLoose)};
    Manager().OnUpdateDopeSheetObj(removed);
    EXPECT_FALSE(global.IsEmptySelection());
    removed.m_levelIds.push_back(DopeSheetLevelId(kPeg));
    Manager().OnUpdateDopeSheetObj(removed);
    EXPECT_TRUE(global.IsEmptySelection());

    Select(kPeg, 0);
    // The notice sent before a scene change must leave the selection alone; the one sent after it
    // empties the selection.
    Manager().OnUpdateDopeSheetObj(
        Notice(AS_DopeSheetUpdateData::kSceneCategory, AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged));
    EXPECT_FALSE(global.IsEmptySelection());
    Manager().OnUpdateDopeSheetObj(
        Notice(AS_DopeSheetUpdateData::kSceneCategory, AS_DopeSheetUpdateData::kCurrentSceneChanged));
    EXPECT_TRUE(global.IsEmptySelection());

    Select(kPeg, 0);
    // Here the scene really changes, so the notice has to reach the manager through its own
    // connection instead of a direct call, and that connection must outlast the switch.
    m_set.SetCurrentDopeSheet(Scene(kOtherScene), CAnimationSetObj::kScene);
    EXPECT_TRUE(global.IsEmptySelection());
    EXPECT_TRUE(Manager().IsConnected());

    // Disconnected, it leaves the selection alone.
    m_set.SetCurrentDopeSheet(Scene(), CAnimationSetObj::kScene);
    // Selected again after the return to the first scene, because the switch away emptied the
    // selection and the next check needs something to lose.
    Select(kPeg, 0);
    Manager().Disconnect();
    // The same notice emptied the selection earlier in this test, so the only difference now is
    // the missing connection.
    Manager().OnUpdateDopeSheetObj(removed);
    EXPECT_FALSE(global.IsEmptySelection());
}

} // namespace
