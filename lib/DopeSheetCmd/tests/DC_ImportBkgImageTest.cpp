/*
 * Checks that importing a background image takes the place of the visible bitmap levels, and that
 * undo, redo and a failed import leave the scene and the auto-extension list as expected. The
 * fixture installs its own tools link and fills a shared list, both reached through global access,
 * so its destructor has to reset them. Each test gets the inverse command from Import and executes
 * it to step back. Executing that inverse yields the next one, so undo and redo alternate along a
 * chain of returned commands.
 */
#include "DC_ImportTestWorld.h"

#include "AS_SPCompositionOrder.h"
#include "DC_ImportBkgImageCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_ToolsLink.h"
#include "DS_BkgAutoExtention.h"

#include <memory>

// An empty definition is enough: the fixture needs a complete type to hold one by value, and the
// tests compare just its address.
class DT_ToolManager
{
};

namespace {

// Logs the drawing keys passed in, so a test can count what the import put on the light table.
class LightTable : public DC_STLComponent
{
public:
    void Add2Slt(const AS_DrawingKey& key) override { m_added.push_back(key); }
    void RemoveFromSlt(const AS_DrawingKey& key) override { m_removed.push_back(key); }
    std::vector<AS_DrawingKey> m_added;
    std::vector<AS_DrawingKey> m_removed;
};

class Tools : public DC_ToolsLink
{
public:
    bool IsCurrentToolManager(const DT_ToolManager& manager) const override { return m_current == &manager; }
    void SetCurrentToolManager(DT_ToolManager& manager, bool current) override
    {
        // Passing false clears the current manager whichever one is given; the argument is not
        // compared with the stored one.
        m_current = current ? &manager : nullptr;
    }
    void GetPaintedZoneSelection(
        const DT_Selection&, std::vector<UT_NodePosition>&, unsigned& count, GR_Box2d&) const override
    {
        // Reports an empty painted selection; the positions and the box are left untouched.
        count = 0;
    }
    bool CalculateFinalPastePos(CGraphicOps*, const GR_Point2d&, const UT_Rect&, const GR_Vector2d&, const GR_Vector2d&,
        GR_Vector2d&) const override
    {
        return false;
    }
    void ResetDrawingToolAndRefreshEditors() override { }
    const DT_ToolManager* m_current = nullptr;
};

class DC_ImportBkgImageTest : public DC_ImportTestWorld
{
protected:
    static constexpr int32_t kSky = 3003;

    // Builds two bitmap levels with drawings for the import to replace, but lists just kSky for
    // auto-extension. That difference lets the tests tell a list that was left alone from one
    // rewritten by undo. The current cell is set on kInk at frame 1, away from both levels.
    DC_ImportBkgImageTest()
    {
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Sky"), kSky));
        AddDrawing(kPhoto, "P", 0, 3);
        AddDrawing(kSky, "S", 0, 3);
        DC_ToolsLink::Install(&m_tools);
        DS_BkgAutoExtention::GetInstance()->SetLevels({kSky});
        Global() = Cells(1, 1, kInk);
    }
    // The body runs before the members are destroyed, so the global link is cleared while m_tools
    // still exists.
    ~DC_ImportBkgImageTest() override
    {
        DC_ToolsLink::Install(nullptr);
        DS_BkgAutoExtention::GetInstance()->Clear();
    }

    // The command is a local and is gone on return, so the inverse handed back has to work without
    // it. The caller owns the inverse; a null result means nothing was imported.
    std::unique_ptr<UT_Command> Import(bool hidden, bool hideInSceneView, const PL_FileSpec& file)
    {
        DC_ImportBkgImageCommand command(
            &m_set, true, Scene()->GetId(), Global(), file, &m_manager, &m_lightTable, hidden, true, hideInSceneView);
        return std::unique_ptr<UT_Command>(command.Execute());
    }
    // The one live level the import added.
    AS_DopeSheetLevelObj* Background()
    {
        for (DopeSheetLevelId id : LiveLevels()) {
            // The id of the new level is not known beforehand, so it is found by ruling out the
            // three known ones. Null therefore means that no imported background is live.
            if (id != DopeSheetLevelId(kInk) && id != DopeSheetLevelId(kPhoto) && id != DopeSheetLevelId(kSky))
                return Scene()->GetLevelPtr(id);
        }
        return nullptr;
    }
    void ExpectBackground(bool hidden, bool hideInSceneView)
    {
        AS_DopeSheetLevelObj* level = Background();
        ASSERT_TRUE(level);
        EXPECT_TRUE(level->IsScenePlanningLocked());
        EXPECT_EQ(DS_BkgAutoExtention::GetInstance()->GetLevels(), std::vector<DopeSheetLevelId> {level->GetLevelId()});
        const int node = Order()->GetIdxFromLevelId(level->GetLevelId());
        // The two flags are checked apart: hideInSceneView governs scene visibility, while hidden
        // makes the column lookup give a negative index.
        EXPECT_EQ(Order()->IsSceneVisible(node), !hideInSceneView);
        EXPECT_EQ(Order()->GetVisIdxFromLevelId(3, level->GetLevelId()).GetIndex() < 0, hidden);
        EXPECT_FALSE(DC_IsLiveLevel(*Scene(), kPhoto));
        EXPECT_FALSE(DC_IsLiveLevel(*Scene(), kSky));
    }

    Tools m_tools;
    DT_ToolManager m_manager;
    LightTable m_lightTable;
};

TEST_F(DC_ImportBkgImageTest, ReplacesTheVisibleBitmapLevelsAndUndoRedoKeepsTheSettings)
{
    struct Case
    {
        bool hidden;
        bool hideInSceneView;
    };
    for (const Case& c : {Case {false, false}, Case {true, true}}) {
        SCOPED_TRACE(c.hidden);
        // The undo below leaves both kPhoto and kSky in the list, so each round sets it back to
        // kSky alone.
        DS_BkgAutoExtention::GetInstance()->SetLevels({kSky});
        std::unique_ptr<UT_Command> undo = Import(c.hidden, c.hideInSceneView, Image("sky.png"));
        ASSERT_TRUE(undo);
        ExpectBackground(c.hidden, c.hideInSceneView);
        EXPECT_EQ(m_tools.m_current, &m_manager);
        EXPECT_EQ(m_lightTable.m_added.size(), 1u);
        // The current cell is the one that was current before.
        EXPECT_EQ(Global().GetCurrentLevelId(), DopeSheetLevelId(kInk));
        EXPECT_EQ(Global().GetCurrentFrame(), 1);

        // The context is restored before each inverse is executed, here and in the steps below.
        undo->RestoreContext();
        std::unique_ptr<UT_Command> redo(undo->Execute());
        ASSERT_TRUE(redo);
        EXPECT_FALSE(Background());
        EXPECT_TRUE(DC_IsLiveLevel(*Scene(), kPhoto));
        EXPECT_TRUE(DC_IsLiveLevel(*Scene(), kSky));
        // Undo lists both levels that were replaced, although kSky alone was listed before the
        // import.
        EXPECT_EQ(DS_BkgAutoExtention::GetInstance()->GetLevels(), (std::vector<DopeSheetLevelId> {kPhoto, kSky}));

        redo->RestoreContext();
        // The argument is evaluated first, so the old undo command is still alive while redo runs
        // and is freed afterwards.
        undo.reset(redo->Execute());
        ASSERT_TRUE(undo);
        ExpectBackground(c.hidden, c.hideInSceneView);
        undo->RestoreContext();
        delete undo->Execute();
        // Emptied so that the expected count of one holds for the second case too.
        m_lightTable.m_added.clear();
    }
}

TEST_F(DC_ImportBkgImageTest, CopiesOfTheUndoShareTheInversesSafely)
{
    std::unique_ptr<UT_Command> undo = Import(false, false, Image("sky.png"));
    ASSERT_TRUE(undo);
    // The application keeps one copy and files another.
    auto copy = std::make_unique<DC_DelImportBkgImageCommand>(dynamic_cast<DC_DelImportBkgImageCommand&>(*undo));
    // The original goes before the copy is executed, so the copy must not depend on the original
    // to keep the shared inverses alive.
    undo.reset();
    std::unique_ptr<UT_Command> redo(copy->Execute());
    EXPECT_TRUE(redo);
    EXPECT_FALSE(Background());
    EXPECT_TRUE(DC_IsLiveLevel(*Scene(), kPhoto));
}

TEST_F(DC_ImportBkgImageTest, AnUnreadableImageBringsTheEarlierBackgroundsBack)
{
    const std::vector<unsigned char> before = Record();
    // The file exists and has an image extension, but its bytes are not an image, so the import
    // fails on the content and returns no inverse.
    EXPECT_FALSE(Import(false, false, Other("sky.png")));
    EXPECT_TRUE(DC_IsLiveLevel(*Scene(), kPhoto));
    EXPECT_TRUE(DC_IsLiveLevel(*Scene(), kSky));
    EXPECT_FALSE(Background());
    // A failed import leaves the list at kSky alone, unlike the undo of a successful one, which
    // lists kPhoto as well.
    EXPECT_EQ(DS_BkgAutoExtention::GetInstance()->GetLevels(), std::vector<DopeSheetLevelId> {kSky});
}

} // namespace
