/*
 * Runs text layer commands of several kinds against a drawing that holds two texts and reads the
 * texts back. Executing a command changes the drawing and hands back the command that reverses it,
 * or null when nothing could be changed; the tests run that reverse too and compare the result
 * with the start. Other tests aim commands at positions and drawings that do not exist, and check
 * which observers hear of a change made while another cell is current.
 */
#include "DT_SwapTextLayerCommand.h"
#include "DB_MemFile.h"
#include "DT_TextTestWorld.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Drawing 0 of "Ink" holds the texts "one" (bottom) and "two" (top).
class DT_SwapTextLayerCommandTest : public DT_TextTest
{
protected:
    DT_SwapTextLayerCommandTest()
    {
        bool existed = false;
        m_manager->LoadDrawingObj(&existed);
        DT_TextAccess& access = Access();
        for (const char16_t* text : {u"one", u"two"}) {
            access.CreateNewTextObject({0, 0}, {}, false, nullptr, {});
            access.ManageKeyboardInput(PL_Keyboard::Key('x'), UT_String(text));
        }
        // Leaves no layer current, so that no test starts while "two" is still the text being
        // edited.
        access.SetCurrentTextLayer(nullptr);
    }

    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        // Walks from the bottom node upward, so an entry's index here is the same number that
        // PositionOf and NodeAt take: 0 is "one", 1 is "two".
        for (GR_TextNode* node = Drawing()->GetBottomTextNode(); node; node = node->GetNextTextNode())
            texts.push_back(TextOf(node->m_textLayer));
        return texts;
    }
    UT_NodePosition PositionOf(int index) { return UT_NodePosition {0, uint32_t(index)}; }
    // The index has to name an existing text node, because the pointer is dereferenced at once and
    // the cast to a reference throws on any other node type.
    GR_TextNode& NodeAt(int index) { return dynamic_cast<GR_TextNode&>(*Drawing()->GetTextNodeAt(PositionOf(index))); }
    using Texts_ = std::vector<std::u16string>;
};

// Each kind does its change, and its reverse gives the drawing back.
TEST_F(DT_SwapTextLayerCommandTest, EveryKindAndItsReverse)
{
    // A copy of the layer takes the "!", so the drawing keeps "one" while the replacement reads
    // "one!".
    GR_TextLayer edited(*NodeAt(0).m_textLayer);
    edited.goToLastChar();
    edited.insertString(UT_String(u"!"));
    GR_TextNode replacement(new GR_TextLayer(edited));

    struct Case
    {
        DT_SwapTextLayerCommand::Type kind;
        GR_TextNode* node; // null: the node at the position
        int position;
        int second; // -1: none
        Texts_ done;
        DT_SwapTextLayerCommand::Type reverse;
    };
    // The cases share one drawing and rely on the reverse of the case before to restore "one",
    // "two". Inserting at 1 pushes "two" up to 2, while replacing at 0 leaves two texts.
    const Case cases[] = {
        {DT_SwapTextLayerCommand::kRemove, nullptr, 0, -1, {u"two"}, DT_SwapTextLayerCommand::kInsert},
        {DT_SwapTextLayerCommand::kInsert, &replacement, 1, -1, {u"one", u"one!", u"two"},
            DT_SwapTextLayerCommand::kRemove},
        {DT_SwapTextLayerCommand::kReplace, &replacement, 0, -1, {u"one!", u"two"}, DT_SwapTextLayerCommand::kReplace},
        {DT_SwapTextLayerCommand::kTransform, &replacement, 1, -1, {u"one", u"one!"},
            DT_SwapTextLayerCommand::kTransform},
        {DT_SwapTextLayerCommand::kMove, nullptr, 0, 1, {u"two", u"one"}, DT_SwapTextLayerCommand::kMove},
    };
    for (const Case& c : cases) {
        const Texts_ start = Texts();
        GR_TextNode& node = c.node ? *c.node : NodeAt(c.position);
        DT_SwapTextLayerCommand command(node, PositionOf(c.position), *Drawing(), c.kind, nullptr,
            c.second < 0 ? UT_NodePosition() : PositionOf(c.second));
        EXPECT_EQ(command.GetDrawingKey().m_levelId, kInk);
        std::unique_ptr<UT_Command> reverse(command.Execute());
        ASSERT_NE(reverse, nullptr) << int(c.kind);
        EXPECT_EQ(Texts(), c.done) << int(c.kind);
        EXPECT_EQ(dynamic_cast<DT_SwapTextLayerCommand&>(*reverse).GetType(), c.reverse);
        // The reverse must itself be reversible, as a redo needs a command in its turn, so it may
        // not return null either.
        std::unique_ptr<UT_Command> again(reverse->Execute());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Texts(), start) << int(c.kind);
    }
}

// A change whose node or drawing is gone leaves everything as it is.
TEST_F(DT_SwapTextLayerCommandTest, NothingChangesWhenTheTargetIsGone)
{
    GR_VectorDrawingObj elsewhere;
    GR_TextNode loose(new GR_TextLayer);
    DT_SwapTextLayerCommand orphan(loose, PositionOf(0), elsewhere, DT_SwapTextLayerCommand::kReplace, nullptr, {});
    EXPECT_EQ(orphan.GetDrawingKey().m_drawingId, -1);
    EXPECT_EQ(orphan.Execute(), nullptr);
    EXPECT_TRUE(orphan.ChangedNothing());

    for (DT_SwapTextLayerCommand::Type kind :
        {DT_SwapTextLayerCommand::kRemove, DT_SwapTextLayerCommand::kReplace, DT_SwapTextLayerCommand::kTransform}) {
        DT_SwapTextLayerCommand missing(NodeAt(0), PositionOf(5), *Drawing(), kind, nullptr, {});
        EXPECT_EQ(missing.Execute(), nullptr) << int(kind);
        EXPECT_TRUE(missing.ChangedNothing());
    }
    // Here the source exists and only the target position 7 does not; that alone must stop the
    // move.
    DT_SwapTextLayerCommand move(
        NodeAt(0), PositionOf(0), *Drawing(), DT_SwapTextLayerCommand::kMove, nullptr, PositionOf(7));
    EXPECT_EQ(move.Execute(), nullptr);
    EXPECT_EQ(Texts(), (Texts_ {u"one", u"two"}));

    // Through the undo manager: the step is neither run nor lost.
    Undo().AddUndo(std::make_unique<DT_SwapTextLayerCommand>(
                       loose, PositionOf(0), elsewhere, DT_SwapTextLayerCommand::kRemove, nullptr, UT_NodePosition()),
        UT_String(u"gone"));
    Undo().Undo();
    EXPECT_EQ(Texts(), (Texts_ {u"one", u"two"}));
}

// Executed elsewhere, the command brings its cell back, tells the cell
// observers, and asks the font panel to refresh.
TEST_F(DT_SwapTextLayerCommandTest, TheCellIsRestoredAndTheFontPanelRefreshed)
{
    struct Panel : FUI_FontPropObserverInterface
    {
        void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override { codes.push_back(data.m_property); }
        std::vector<int> codes;
    } panel;
    struct Cells : AS_CellIteratorObserverInterface
    {
        void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { kinds.push_back(data.m_kind); }
        std::vector<int> kinds;
    } cells;
    GR_TextNode replacement(new GR_TextLayer(*NodeAt(0).m_textLayer));
    DT_SwapTextLayerCommand replace(
        replacement, PositionOf(0), *Drawing(), DT_SwapTextLayerCommand::kReplace, nullptr, {});
    // Moved after the command was built for frame 0, so that Execute has a cell to bring back; the
    // observers join later and record only what Execute sends.
    MoveTo(2, kInk);
    FUI_GlobalFontPropObservable().AddObserver(&panel);
    AS_GlobalCellIteratorObservable().AddObserver(&cells);
    std::unique_ptr<UT_Command> reverse(replace.Execute());
    // Both observers live on the stack and the observables outlast the test, so they are taken out
    // before an ASSERT can return early.
    AS_GlobalCellIteratorObservable().RemoveObserver(&cells);
    FUI_GlobalFontPropObservable().RemoveObserver(&panel);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentPos().GetFrame(), 0);
    EXPECT_EQ(panel.codes, std::vector<int> {15});
    // Other kinds of cell notice may come as well; the font panel, in contrast, must hear exactly
    // one update.
    EXPECT_NE(std::find(cells.kinds.begin(), cells.kinds.end(), 1), cells.kinds.end());
}
