/*
 * Checks a command that captures the sequences of a media-link column when it is built and puts
 * them back when it is executed. The fixture links a second animation into the scene and adds a
 * plain drawing column beside it. One test edits the column directly after building the command
 * and then undoes and redoes that edit; the other builds the command on the drawing column, where
 * there is nothing to restore.
 */
#include "DC_LockDrawingCommand.h"
#include "DC_TestWorld.h"

#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"

#include <memory>

namespace {

constexpr int32_t kLink = 3001;
constexpr int32_t kInk = 3002;

// A media-link column showing a ten-frame linked animation from frame 0,
// and a drawing column.
class DCMediaCommand : public DC_TestWorld
{
protected:
    DCMediaCommand()
    {
        m_linked->Initialize(100, UT_String("Linked"), nullptr);
        m_linked->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Walk"), m_linked->GetNextLevelId()));
        auto& walk = dynamic_cast<AS_VectorGraphicLevelObj&>(*m_linked->GetLevelList().front().m_level);
        walk.SetCellDrawingId(walk.CreateDrawing(), 0, 10);
        m_media = new AS_MediaObj(m_linked.get());
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        Scene()->AddLevel(AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), kLink));
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(Link().AddSequence(AS_MediaSequence(m_media.Get(), 0, 10)));
    }
    AS_MediaLinkLevelObj& Link() { return dynamic_cast<AS_MediaLinkLevelObj&>(*Scene()->GetLevelPtr(kLink)); }
    AS_CellIterator At(int32_t level)
    {
        AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
        AS_CellIterator it(Scene(), order);
        it.SetCurrentPos(0, order->GetVisIdxFromLevelId(3, level));
        return it;
    }
    std::vector<std::pair<uint32_t, uint32_t>> Spans()
    {
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        for (const AS_MediaSequence& sequence : Link().GetSequences())
            spans.emplace_back(sequence.GetStartFrame(), sequence.GetStopFrame());
        return spans;
    }

    std::unique_ptr<CDopeSheetObj> m_linked = std::make_unique<CDopeSheetObj>();
    UT_SharedPtr<AS_MediaObj> m_media;
};

TEST_F(DCMediaCommand, SnapshotTakenBeforeAnEditUndoesItAndRedoesIt)
{
    const auto before = Spans();
    // Has to be built before the sequence 20 to 30 is added, since it is the state at this moment
    // that undo restores.
    auto snapshot = std::make_unique<DC_MediaCommand>(&m_set, true, At(kLink), kScene);
    ASSERT_TRUE(Link().AddSequence(AS_MediaSequence(m_media.Get(), 20, 30)));
    const auto edited = Spans();
    // The command is not run here: release() hands it to the undo manager, and the undo executes
    // it.
    Undo().AddUndo(snapshot.release(), UT_String("extend"));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Spans(), before);
    // The recorder has not been cleared in this test, so a single notice also means that the
    // set-up and the direct edit sent none.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kCellsChanged});
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Spans(), edited);
}

TEST_F(DCMediaCommand, SnapshotOfAnotherColumnRestoresNothing)
{
    const auto before = Spans();
    DC_MediaCommand onInk(&m_set, true, At(kInk), kScene);
    std::unique_ptr<UT_Command> reverse(onInk.Execute());
    EXPECT_NE(reverse, nullptr);
    EXPECT_EQ(Spans(), before);
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

} // namespace
