/*
 * Checks how SP_CopyPaste copies, cuts and pastes scene-view levels, and how a spline point's
 * record is read back from raw bytes. The ScenePaste fixture nests a peg and an ink below the test
 * world's peg, selects that peg and empties the undo list. Its tests then drive one SP_CopyPaste
 * and judge it by state shared outside it: the global cell iterator's selection, the clipboard and
 * the undo list. A paste needs levels on the clipboard, so Copy runs before it. SpyPasteDialog
 * answers in place of a modal dialog, so a paste special finishes without a user.
 */
#include "SP_TestWorld.h"

#include "AS_SPCompositionOrder.h"
#include "DC_ClipBoardInfo.h"
#include "SP_CopyPaste.h"
#include "SP_SplinePointClipboardInfo.h"
#include "TL_PasteSpecialDlgIntr.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Shows the mode it is given, then accepts with its choice or cancels.
class SpyPasteDialog : public TL_PasteSpecialDlgIntr
{
public:
    void SetDropMode(const DD_DropMode& mode) override { m_shown.push_back(mode); }
    int Exec() override { return m_result = m_accept ? 1 : 0; }
    int Result() const override { return m_result; }
    void Show() override { }
    void Hide() override { }
    bool IsVisible() override { return false; }
    DD_DropMode GetDropMode() const override { return m_choice; }

    // One entry for each SetDropMode call, cancelled runs included, so the size tells how many
    // times the dialog was given a mode and the index tells which run it was.
    std::vector<DD_DropMode> m_shown;
    DD_DropMode m_choice;
    bool m_accept = false;
    int m_result = 0;
};

// Compares field by field; a field of DD_DropMode that is not listed here can differ unnoticed.
bool SameMode(const DD_DropMode& a, const DD_DropMode& b)
{
    return a.m_writeKind == b.m_writeKind && a.m_drawingMode == b.m_drawingMode && a.m_velocity == b.m_velocity
        && a.m_motion == b.m_motion && a.m_skew == b.m_skew && a.m_autoExtendExposure == b.m_autoExtendExposure
        && a.m_keyFrameMode == b.m_keyFrameMode;
}

// The test world with a peg nested under the peg, holding an ink of its own.
class ScenePaste : public SPC_TestWorld
{
protected:
    static constexpr int32_t kInner = 3500;
    static constexpr int32_t kDeep = 3600;

    ScenePaste()
    {
        SP_TestApplication();
        AddPeg(kInner);
        Scene()->AddLevel(new SPC_BoxedInk("Deep", kDeep));
        Scene()->GetLevelPtr(kDeep)->AsLevelElement()->InitializePeg();
        AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
        // kInner goes under kPeg first, then kDeep under kInner, which leaves kDeep two levels
        // below the selected peg. Each index is looked up from its id at the moment of use, not
        // kept across a move.
        order->ChangeParent(order->GetIdxFromLevelId(kInner), order->GetIdxFromLevelId(kPeg));
        order->ChangeParent(order->GetIdxFromLevelId(kDeep), order->GetIdxFromLevelId(kInner));
        Select(kPeg, 4);
        // Building the scene must not count as steps: the tests read an empty or filled undo list
        // as the effect of their own command.
        Undo().ClearUndoList();
    }

    std::vector<int32_t> Ids(const AS_COVisIdxCol& levels)
    {
        std::vector<int32_t> ids;
        for (const AS_COVisIdx& p : levels)
            ids.push_back(Scene()->GetSPCompositionOrder()->GetVisibleLevelId(p));
        return ids;
    }
    // Equal neighbours also pass this check, so a level listed twice is caught by the comparison
    // of ids instead.
    static bool InOrder(const AS_COVisIdxCol& levels)
    {
        return std::is_sorted(levels.begin(), levels.end(),
            [](const AS_COVisIdx& a, const AS_COVisIdx& b) { return a.GetIndex() < b.GetIndex(); });
    }

    SP_CopyPaste m_copyPaste {&m_set};
};

TEST_F(ScenePaste, CopyTakesDirectElementChildrenOnlyInOrder)
{
    AS_COVisIdxCol levels;
    ASSERT_TRUE(m_copyPaste.GetLayers(levels));
    // kInner is a direct child but a peg, and kDeep is an ink but a grandchild, so neither is
    // listed.
    EXPECT_EQ(Ids(levels), (std::vector<int32_t> {kPeg, kElement}));

    // Selected last, listed where the composition order has it; each once.
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    global.SetSelection(Level(kLoose));
    global.AddToSelection(Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(1, kPeg));
    // kElement now qualifies twice, as a selected level and as a child of the selected kPeg.
    // Listing it for both reasons would give four ids and fail the comparison with three below.
    global.AddToSelection(Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(1, kElement));
    global.SetCurrentPos(4, Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(1, kPeg));
    levels.clear();
    ASSERT_TRUE(m_copyPaste.GetLayers(levels));
    std::vector<int32_t> ids = Ids(levels);
    EXPECT_TRUE(InOrder(levels));
    // The order was already checked on the indexes; sorting the ids leaves only the question of
    // which levels are there.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t> {kPeg, kElement, kLoose}));
}

TEST_F(ScenePaste, CopyIsOfferedForDrawingPegAndMediaLevelsOnly)
{
    const std::pair<int32_t, bool> cases[] = {{kPeg, true}, {kElement, true}, {kCamera, false}, {kShadow, false}};
    for (const auto& [id, offered] : cases) {
        SCOPED_TRACE(id);
        Select(id, 4);
        EXPECT_EQ(m_copyPaste.CanCopy(), offered);
        EXPECT_EQ(m_copyPaste.CanCut(), offered);
    }
}

TEST_F(ScenePaste, PasteSpecialRemembersOnlyAnAcceptedDialogAndKeepsTheSelection)
{
    m_copyPaste.Copy();
    ASSERT_TRUE(m_copyPaste.CanPaste());
    // No dialog has run yet, so this is the starting mode, the one the first dialog is expected to
    // show.
    const DD_DropMode first = m_copyPaste.GetRememberedMode();
    EXPECT_FALSE(first.m_velocity);
    EXPECT_TRUE(first.m_autoExtendExposure);
    const AS_LevelsSelection selection = AS_GlobalCellIteratorObservable().GetAbsoluteSelection();

    // Again before any dialog: a paste with what the dialog shows first.
    m_copyPaste.Paste(true, nullptr, false);
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().GetAbsoluteSelection() == selection);

    SpyPasteDialog dialog;
    dialog.m_choice = first;
    // The choice differs from the starting mode in one field, so a cancelled dialog that was
    // remembered by mistake would show up.
    dialog.m_choice.m_skew = false;
    Undo().ClearUndoList();
    m_copyPaste.Paste(true, &dialog, false);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    ASSERT_EQ(dialog.m_shown.size(), 1u);
    EXPECT_TRUE(SameMode(dialog.m_shown[0], first));
    // Neither the paste without a dialog nor the cancelled one counts as a choice to remember.
    EXPECT_FALSE(m_copyPaste.HasRememberedMode());

    dialog.m_accept = true;
    m_copyPaste.Paste(true, &dialog, false);
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(m_copyPaste.HasRememberedMode());

    dialog.m_accept = false;
    // The choice now has both skew and motion off, but this run is cancelled. The third dialog
    // must therefore open with the mode accepted in the second run, skew off and motion still on.
    dialog.m_choice.m_motion = false;
    m_copyPaste.Paste(true, &dialog, false);
    ASSERT_EQ(dialog.m_shown.size(), 3u);
    EXPECT_TRUE(SameMode(dialog.m_shown[2], m_copyPaste.GetRememberedMode()));
    EXPECT_FALSE(m_copyPaste.GetRememberedMode().m_skew);
    EXPECT_TRUE(m_copyPaste.GetRememberedMode().m_motion);
}

TEST_F(ScenePaste, CutIsOneUndoStepThatPutsTheLevelsOnTheClipboard)
{
    // With the clipboard emptied first, the later CanPaste can only be true because Cut put the
    // levels there.
    QGuiApplication::clipboard()->clear();
    ASSERT_FALSE(m_copyPaste.CanPaste());
    m_copyPaste.Cut();
    EXPECT_TRUE(m_copyPaste.CanPaste());
    EXPECT_FALSE(Undo().IsUndoListEmpty());
}

// The plain paste of what the scene view copied itself, for each kind of
// level the view can copy: one step, the selection kept.
TEST_F(ScenePaste, PastingItsOwnCopyIsOneStep)
{
    for (const int32_t id : {kPeg, kElement, kInner}) {
        SCOPED_TRACE(id);
        Select(id, 4);
        Undo().ClearUndoList();
        m_copyPaste.Copy();
        ASSERT_TRUE(m_copyPaste.CanPaste());
        const AS_LevelsSelection selection = AS_GlobalCellIteratorObservable().GetAbsoluteSelection();
        EXPECT_NO_THROW(m_copyPaste.Paste(false, nullptr, true));
        EXPECT_TRUE(AS_GlobalCellIteratorObservable().GetAbsoluteSelection() == selection);
        EXPECT_TRUE(Undo().Undo());
        // The first undo succeeds and the second finds nothing left, which proves exactly one
        // step. It also takes the pasted result back before the next level is tried.
        EXPECT_FALSE(Undo().Undo());
    }
}

TEST(SplinePointRecord, OnlyFortyEightBytesOfFiniteNumbersAreRead)
{
    SP_SplinePointClipboardInfo info;
    info.m_x = 1.5f;
    info.m_scaleNS = 2.0f;
    const std::array<char, 48> good = info.ToBytes();
    const auto read = SP_SplinePointClipboardInfo::FromBytes(good.data(), good.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->m_x, 1.5f);
    EXPECT_EQ(read->m_scaleNS, 2.0f);

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity()};
    for (float value : bad)
        for (size_t field = 0; field < 12; ++field) {
            std::array<char, 48> bytes = good;
            // The record is twelve floats of 4 bytes, so field 11 covers bytes 44 to 47. One bad
            // value at a time replaces a field of an otherwise good record, so a refusal can only
            // come from that field.
            std::memcpy(bytes.data() + 4 * field, &value, sizeof value);
            EXPECT_FALSE(SP_SplinePointClipboardInfo::FromBytes(bytes.data(), bytes.size())) << field;
        }
    // The buffers are zero-filled, and zeros read as finite floats, so only the size can be the
    // reason to refuse: nothing, one byte short, one byte over and two whole records.
    for (size_t size : {0, 47, 49, 96})
        EXPECT_FALSE(SP_SplinePointClipboardInfo::FromBytes(std::vector<char>(size).data(), size)) << size;
}

} // namespace
