// Cell, exposure and element edits of the exposure sheet that insert, time,
// name, note, order and colour: each change is one step in the history,
// dialogs are answered with real clicks.
#include "AS_CellIteratorObservable.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaObj.h"
#include "AS_PegLevelObj.h"
#include "CDopeSheetView.h"
#include "CM_GradientData.h"
#include "CM_SingleVersionColor.h"
#include "CUI_ColorPickerCtrl.h"
#include "DB_MemFile.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DS_GridTestWorld.h"
#include "GUT_CmdUI.h"
#include "GUT_TestSupport.h"
#include "PR_UserColorSettings.h"
#include "UI_OKCancelButtons.h"
#include "UT_UndoRedoManager.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs sheet edits against a shown view and judges them by the cells, the history and the
// messages. m_handler catches the messages, so refusals can be checked without a message box to
// answer.
class DSSheetEdits : public dstest::GridWorld
{
protected:
    static constexpr int32_t kBlank = 3009;

    void SetUp() override
    {
        dstest::GridWorld::SetUp();
        m_view = std::make_unique<CDopeSheetView>(nullptr);
        m_view->resize(640, 330);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // Comes after the scene and view are built, so that nothing recorded on the way counts as
        // a step of the edit under test.
        History().ClearAll();
    }
    void TearDown() override
    {
        // The view has to go while the scene it shows is still published.
        m_view.reset();
        dstest::GridWorld::TearDown();
    }

    DS_DopeSheetViewImpl& Impl() { return *m_view->GetImpl(); }
    UT_UndoRedoManager& History() { return *m_set.GetUndoRedoManager(); }
    void Select(int32_t level, int first, int last, int current)
    {
        // Both frames of the range are included: 0 and 2 select three cells. The selection stays
        // on one line; tests that need more lines set it themselves.
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        const AS_COVisIdx index = Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level);
        global.SetCurrentPos(current, index);
        global.SetSelection(first, index, last, index);
    }
    int Exposure(int32_t level, int frame) { return Level(level).GetCurrentExposure(frame); }
    UT_String NameAt(int32_t level, unsigned frame)
    {
        // A frame without a drawing gives a null pointer, which becomes "-" so that Cells can show
        // gaps.
        const AS_DopeSheetDrawingObj* drawing = Level(level).GetDrawing(frame);
        return drawing ? drawing->GetNameSuffix() : UT_String("-");
    }
    // The names of frames 0 to 4 of the level, "-" for an empty cell.
    std::string Cells(int32_t level)
    {
        // With one-letter names each frame takes one character, so the untouched Ink line reads
        // "aab--". A longer name would make the string longer.
        std::string cells;
        for (unsigned frame = 0; frame < 5; ++frame)
            cells += NameAt(level, frame).utf8();
        return cells;
    }
    int LineOf(int32_t level) { return Row(level); }
    // An empty drawing line after the others.
    void AddBlankLine()
    {
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Blank"), kBlank));
        // The composition has to know the new line before the controller is updated from it.
        Order()->UpdateVisibleLevels();
        Impl().InternalUpdate();
    }
    // Runs `open` and answers the dialog it opens: `fill` gets the dialog,
    // then OK is clicked (and Cancel when the dialog stays open).
    void Answer(const std::function<void(QWidget*)>& fill, const std::function<void()>& open, bool ok = true)
    {
        // Prepared before open() runs, because a modal dialog keeps open() from returning until
        // somebody answers it.
        WhenModal([fill, ok](QWidget* modal) {
            fill(modal);
            auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(ok ? buttons->OKButton() : buttons->CancelButton(), Qt::LeftButton);
            // A dialog that refuses its input stays open after OK, for example on a name already
            // in use. Cancel closes it, so that open() can return and the test can look at the
            // result.
            if (modal->isVisible())
                QTest::mouseClick(buttons->CancelButton(), Qt::LeftButton);
        });
        open();
    }
    static void Type(QWidget* modal, const char* field, const char* text)
    {
        auto* edit = modal->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        // Selects the old text so that the typed keys replace it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    static void SetSpin(QWidget* modal, const char* field, int value)
    {
        auto* spin = modal->findChild<QSpinBox*>(QString::fromLatin1(field));
        ASSERT_NE(spin, nullptr) << field;
        // A spin box clamps to its range, so the value has to be one the dialog allows.
        spin->setValue(value);
    }
    // The edit left exactly one step, labelled `label`, whose undo works.
    void ExpectOneStep(const char* label, const std::string& what)
    {
        // Expects a history that held nothing before the edit, since it demands an empty undo list
        // after one undo. It leaves the edit undone, so callers check the result first and the
        // restored state afterwards.
        ASSERT_FALSE(History().IsUndoListEmpty()) << what;
        EXPECT_EQ(History().GetUndoLabel(), UT_String(label)) << what;
        EXPECT_TRUE(History().Undo()) << what;
        // The undone step must have moved to the redo list under the same label.
        EXPECT_EQ(History().GetRedoLabel(), UT_String(label)) << what;
        EXPECT_TRUE(History().IsUndoListEmpty()) << what << ": more than one step";
    }
    bool Enabled(void (CDopeSheetView::*update)(GUT_CmdUI*))
    {
        GUT_CmdUI state;
        // Starts from disabled, so that a true result can only come from the update handler.
        state.SetEnabled(false);
        (m_view.get()->*update)(&state);
        return state.IsEnabled();
    }

    // Declared before m_setter, which takes its address: the setter is then built after the
    // handler and destroyed before it.
    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
    std::unique_ptr<CDopeSheetView> m_view;
};

// Ink shows "a" on frames 0-1 and "b" on frame 2.
TEST_F(DSSheetEdits, CellAndExposureEditsAreOneStepEachAndUndoExactly)
{
    using V = DS_DopeSheetViewImpl;
    const struct
    {
        const char* what;
        int first, last, current; // the selection on Ink
        std::function<void(V&)> edit;
        const char* label;
        const char* cells; // Ink's frames 0-4 after the edit
    } cases[] = {
        {"frames across all lines", 1, 1, 1, [](V& v) { v.DopeSheetAddFrame(1, 1, false); }, "Add Empty Cells",
            "a-ab-"},
        {"empty cells at the current cell", 0, 0, 0, [](V& v) { v.DopeSheetAddEmptyCell(DD_DropMode(), 2, true); },
            "Add Empty Cells", "--aab"},
        {"empty cell after the current cell", 0, 0, 0, [](V& v) { v.DopeSheetAddEmptyCell(DD_DropMode(), 1, false); },
            "Add Empty Cells", "a-ab-"},
        {"set exposure of the selection", 0, 0, 0, [](V& v) { v.DopeSheetAddExposure(3); }, "Change Exposure", "aaab-"},
        {"cycle of the selection", 0, 2, 0, [](V& v) { v.CreateCycle(2); }, "Create Cycle", "aabaa"},
    };
    // Each case starts from "aab--". One empty cell after frame 0 pushes the rest back to "a-ab-",
    // and two before it give "--aab". An exposure of 3 lengthens "a" and moves "b" to frame 3. Two
    // rounds of the cycle over frames 0 to 2 make "aabaab", of which Cells shows the first five.
    for (const auto& c : cases) {
        History().ClearAll();
        Select(kInk, c.first, c.last, c.current);
        c.edit(Impl());
        EXPECT_EQ(Cells(kInk), c.cells) << c.what;
        ExpectOneStep(c.label, c.what);
        EXPECT_EQ(Cells(kInk), "aab--") << c.what << ": undone";
    }

    History().ClearAll();
    Select(kInk, 0, 0, 0);
    Impl().DopeSheetCreateNamedCell(DD_DropMode(), 1, true);
    // The new cell went in before the current one, so the old "a" has moved from frame 0 to frame
    // 1.
    EXPECT_EQ(NameAt(kInk, 1), UT_String("a"));
    EXPECT_NE(NameAt(kInk, 0), UT_String("-")) << "a named cell has a drawing of its own";
    ExpectOneStep("Create Named Cells", "named cell");
    EXPECT_EQ(Cells(kInk), "aab--");

    // The undo above emptied the undo list, so anything found in it below would come from these
    // two calls.
    Select(kVoice, 0, 0, 0);
    Impl().CreateCycle(2);
    Impl().DopeSheetAddExposure(2);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "a sound line has no exposures to time";
}

TEST_F(DSSheetEdits, ExtendExposureWithAndWithoutCells)
{
    AddBlankLine();
    const struct
    {
        const char* what;
        int32_t level;
        int first, last;
        // The dialog counts frames from one: 4 means the frame with index 3, so "a" fills indexes
        // 0 to 3 and "b" moves to index 4.
        int dialogFrame; // one-based; 0: no dialog expected
        const char* cells;
    } cases[] = {
        {"an empty cell extends the drawing before it", kInk, 3, 3, 0, "aabb-"},
        {"cells and empty frames extend to the bottom", kInk, 2, 4, 0, "aabbb"},
        {"one cell asks up to which frame", kInk, 0, 0, 4, "aaaab"},
        {"nothing before the selection", kBlank, 2, 2, 0, "-----"},
    };
    for (const auto& c : cases) {
        History().ClearAll();
        Select(c.level, c.first, c.last, c.first);
        // Stays false unless a dialog really opens, which is how the cases tell asking from acting
        // at once.
        bool asked = false;
        if (c.dialogFrame > 0) {
            const int frame = c.dialogFrame;
            Answer(
                [&asked, frame](QWidget* modal) {
                    asked = true;
                    SetSpin(modal, "m_frameEdit", frame);
                },
                [this] { Impl().SetExposureTo(); });
        } else {
            // No answer is prepared here, since these cases must finish without a dialog.
            Impl().SetExposureTo();
        }
        EXPECT_EQ(asked, c.dialogFrame > 0) << c.what;
        EXPECT_EQ(Cells(c.level), c.cells) << c.what;
        // The blank line has no drawing to extend, so nothing changes and no step may be recorded.
        if (std::string(c.cells) == "-----")
            EXPECT_TRUE(History().IsUndoListEmpty()) << c.what;
        else
            ExpectOneStep("Change Exposure", c.what);
    }

    // Both flags are passed to all three calls. The last expects false for each, so the function
    // has to write them on every call and not just set them when true.
    bool enabled = false;
    bool withDialog = false;
    Select(kInk, 0, 0, 0);
    Impl().UpdateSetExposureTo(enabled, withDialog);
    EXPECT_TRUE(enabled && withDialog);
    Select(kInk, 3, 3, 3);
    Impl().UpdateSetExposureTo(enabled, withDialog);
    EXPECT_TRUE(enabled && !withDialog);
    Select(kBlank, 2, 2, 2);
    Impl().UpdateSetExposureTo(enabled, withDialog);
    EXPECT_FALSE(enabled || withDialog);
}

TEST_F(DSSheetEdits, RenamingADrawingRefusesANameTheElementUses)
{
    Select(kInk, 2, 2, 2);
    // The name is taken by the drawing on frames 0 and 1. The refusal gives a message and leaves
    // both the drawing and the history alone.
    Answer([](QWidget* modal) { Type(modal, "m_nameEdit", "a"); }, [this] { Impl().DopeSheetRenameCell(); });
    EXPECT_EQ(NameAt(kInk, 2), UT_String("b"));
    EXPECT_TRUE(History().IsUndoListEmpty());
    ASSERT_EQ(m_handler.m_messages.size(), 1u);
    EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kInformation);
    EXPECT_EQ(m_handler.m_messages[0].text,
        UT_String("This element already has a drawing with that name. \"b\" keeps its name."));

    Answer([](QWidget* modal) { Type(modal, "m_nameEdit", "bird"); }, [this] { Impl().DopeSheetRenameCell(); });
    EXPECT_EQ(NameAt(kInk, 2), UT_String("bird"));
    ExpectOneStep("Rename Drawing", "rename");
    EXPECT_EQ(NameAt(kInk, 2), UT_String("b"));

    Select(kInk, 3, 3, 3);
    m_handler.m_messages.clear();
    // Called without a prepared answer, because an empty cell must not bring up the dialog at all.
    Impl().DopeSheetRenameCell();
    EXPECT_TRUE(History().IsUndoListEmpty()) << "an empty cell has no drawing to rename";
}

TEST_F(DSSheetEdits, NotesOfCellsAndElementsGoThroughTheirDialog)
{
    // Returns the action that fills in the note. It keeps just the pointer to the text, which
    // stays valid because the callers pass string literals.
    const auto write = [](const char* text) {
        return [text](QWidget* modal) {
            auto* edit = modal->findChild<QPlainTextEdit*>(QStringLiteral("m_annotationEdit"));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        };
    };
    Select(kInk, 2, 2, 2);
    Answer(write("wing up"), [this] { Impl().InsertCellAnnotation(); });
    EXPECT_EQ(Impl().GetCellAnnotation(LineOf(kInk), 2), UT_String("wing up"));
    // Checks the label without undoing, so the step is still in the list and has to be cleared
    // before the next edit is counted.
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Change Cell Note"));

    History().ClearAll();
    // Takes no element as argument: it works on the current one, which is Ink here.
    Answer(write("the bird"), [this] { Impl().InsertLevelAnnotation(); });
    EXPECT_EQ(Impl().GetLevelAnnotation(), UT_String("the bird"));
    ExpectOneStep("Change Element Note", "element note");
    // The undo inside ExpectOneStep has taken the note away again.
    EXPECT_EQ(Impl().GetLevelAnnotation(), UT_String());

    History().ClearAll();
    // The text is typed all the same, so this shows that Cancel drops input already made.
    Answer(
        write("ignored"), [this] { Impl().InsertLevelAnnotation(); }, false);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "cancelled";
    EXPECT_EQ(Impl().GetCellAnnotation(LineOf(kVoice), 0), UT_String()) << "a sound cell has no note";
}

TEST_F(DSSheetEdits, AddingElementsWarnsWhenTheyGetNoLine)
{
    const struct
    {
        const char* what;
        std::function<void(DS_DopeSheetViewImpl&)> add;
        const char* label;
        bool warned;
    } cases[] = {
        {"drawing", [](DS_DopeSheetViewImpl& v) { v.DopeSheetAddLevel(1, UT_String("Tree"), 0, 10); }, "Add Element",
            false},
        {"peg", [](DS_DopeSheetViewImpl& v) { v.DopeSheetAddLevel(1, UT_String("Arm"), 3, 20); }, "Add Element", true},
        {"camera", [](DS_DopeSheetViewImpl& v) { v.DopeSheetAddLevel(1, UT_String("Cam"), 4, 20); }, "Add Element",
            true},
        {"colour effect", [](DS_DopeSheetViewImpl& v) { v.DopeSheetAddFxLevel(1, UT_String("Tint"), 6, 20); },
            "Add Effect", true},
    };
    for (const auto& c : cases) {
        History().ClearAll();
        m_handler.m_messages.clear();
        Select(kInk, 0, 0, 0);
        // The size counts elements of the composition and not lines of the sheet, so it grows for
        // a peg or a camera as well.
        const int before = Order()->GetSize();
        c.add(Impl());
        EXPECT_GT(Order()->GetSize(), before) << c.what;
        // Just the drawing element gets a line. The other three are still added and can be undone,
        // with one message each to explain why nothing appears.
        if (c.warned) {
            ASSERT_EQ(m_handler.m_messages.size(), 1u) << c.what;
            EXPECT_EQ(m_handler.m_messages[0].text,
                UT_String("The new element was added to the scene. It has no line in the exposure sheet."));
        } else {
            EXPECT_TRUE(m_handler.m_messages.empty()) << c.what;
        }
        ExpectOneStep(c.label, c.what);
        // Undo has to remove the element even when no line ever showed it.
        EXPECT_EQ(Order()->GetSize(), before) << c.what;
    }
}

TEST_F(DSSheetEdits, AddElementCommandAddsTheDialogsCountInOneStep)
{
    const int before = Order()->GetSize();
    Select(kInk, 0, 0, 0);
    Answer(
        [](QWidget* modal) {
            Type(modal, "m_nameEdit", "Tree");
            SetSpin(modal, "m_numberEdit", 3);
        },
        [this] { m_view->OnDopeSheetAddElement(); });
    // The composition goes from three elements to six, and the single undo below takes all three
    // new ones out together.
    EXPECT_EQ(Order()->GetSize(), before + 3);
    ExpectOneStep("Add Element", "three drawing elements");
    EXPECT_EQ(Order()->GetSize(), before);
}

TEST_F(DSSheetEdits, RenamingAnElementAcceptsACaseChangeAndIgnoresTheSameName)
{
    Select(kInk, 0, 0, 0);
    // Confirming the unchanged name counts as no edit, so no step is recorded.
    Answer([](QWidget* modal) { Type(modal, "m_nameEdit", "Ink"); }, [this] { Impl().DopeSheetRenameLevel(); });
    EXPECT_TRUE(History().IsUndoListEmpty());
    Answer([](QWidget* modal) { Type(modal, "m_nameEdit", "Sky"); }, [this] { Impl().DopeSheetRenameLevel(); });
    EXPECT_TRUE(History().IsUndoListEmpty()) << "another element's name";
    // Differs from the present name in case alone. The check for names in use must therefore not
    // count the element's own name as a clash.
    Answer([](QWidget* modal) { Type(modal, "m_nameEdit", "INK"); }, [this] { Impl().DopeSheetRenameLevel(); });
    EXPECT_EQ(Scene()->GetLevelPtr(kInk)->GetLevelName(), UT_String("INK"));
    ExpectOneStep("Rename Drawing Element", "case change");
}

// Lines: Voice 0, Sky 1, Ink 2. Each arrange command moves the current
// element; the controller's members are named the other way round.
TEST_F(DSSheetEdits, ArrangeMovesTheCurrentElementAndNotPastTheEnds)
{
    using V = DS_DopeSheetViewImpl;
    const struct
    {
        const char* what;
        int32_t level;
        // A pointer to the controller's member, so that one loop can run all the commands.
        void (V::*move)();
        int line; // the level's line afterwards
        const char* label; // null: nothing recorded
    } cases[] = {
        {"one line down", kVoice, &V::ElementSendBackward, 1, "Bring Element Forward"},
        {"to the last line", kVoice, &V::ElementSendToBack, 2, "Bring Element to Front"},
        {"one line up", kInk, &V::ElementBringForward, 1, "Send Element Backward"},
        {"to the first line", kInk, &V::ElementBringToFront, 0, "Send Element to Back"},
        {"past the last line", kInk, &V::ElementSendToBack, 2, nullptr},
        {"past the first line", kVoice, &V::ElementBringToFront, 0, nullptr},
    };
    for (const auto& c : cases) {
        History().ClearAll();
        Select(c.level, 0, 0, 0);
        (Impl().*c.move)();
        EXPECT_EQ(LineOf(c.level), c.line) << c.what;
        // At either end there is no line to move to. The command leaves the order alone and
        // records nothing, so there is nothing to undo.
        if (!c.label) {
            EXPECT_TRUE(History().IsUndoListEmpty()) << c.what;
            continue;
        }
        ExpectOneStep(c.label, c.what);
        // Checking both outer lines shows that the whole order is back, as Sky can then only be in
        // the middle.
        EXPECT_EQ(LineOf(kVoice), 0) << c.what << ": undone";
        EXPECT_EQ(LineOf(kInk), 2) << c.what << ": undone";
    }

    // A hidden level before the current one: lines are converted, the
    // current element still moves.
    Select(kVoice, 0, 0, 0);
    // With Voice hidden the lines are Sky 0 and Ink 1, while the composition still holds three
    // elements.
    Impl().HideCurrent();
    History().ClearAll();
    Select(kInk, 0, 0, 0);
    // One line up takes Ink past Sky, the next visible element, so the two swap lines.
    Impl().ElementBringForward();
    EXPECT_EQ(LineOf(kInk), 0);
    EXPECT_EQ(LineOf(kSky), 1);
}

TEST_F(DSSheetEdits, GridAndListReorderNoticesMoveByCompositionIndex)
{
    using G = DS_WebQuibGridUpdateData;
    const struct
    {
        int code;
        const char* what;
    } cases[] = {{G::kGridReOrder, "grid"}, {G::kListReOrder, "list"}};
    for (const auto& c : cases) {
        History().ClearAll();
        G move;
        move.m_code = c.code;
        move.m_a = Order()->GetIdxFromLevelId(kInk);
        move.m_b = Order()->GetIdxFromLevelId(kVoice);
        Impl().OnUpdateWebQuibGrid(move);
        EXPECT_EQ(LineOf(kInk), 0) << c.what;
        ExpectOneStep("Reorder Elements", c.what);
        EXPECT_EQ(LineOf(kInk), 2) << c.what;

        // m_a still fits because the move has just been undone. With equal indexes the notice must
        // not leave an empty step behind.
        move.m_b = move.m_a;
        Impl().OnUpdateWebQuibGrid(move);
        EXPECT_TRUE(History().IsUndoListEmpty()) << c.what << ": a move onto itself";
    }
}

TEST_F(DSSheetEdits, SetExposureAsksForTheLengthStartingFromTheCurrentOne)
{
    Select(kInk, 0, 0, 0);
    // Starts at a value no exposure has, so the check for 2 shows that the dialog was filled from
    // the current cell.
    int shown = 0;
    Answer(
        [&shown](QWidget* modal) {
            auto* spin = modal->findChild<QSpinBox*>(QStringLiteral("m_framesEdit"));
            ASSERT_NE(spin, nullptr);
            shown = spin->value();
            spin->setValue(3);
        },
        [this] { m_view->OnSetExposure(); });
    EXPECT_EQ(shown, 2) << "the current exposure";
    // "a" grows from two frames to three, and "b" moves from frame 2 to frame 3.
    EXPECT_EQ(Cells(kInk), "aaab-");
    ExpectOneStep("Change Exposure", "set exposure");

    // Cancels without touching the value offered; even that must not be recorded as a change.
    Answer([](QWidget*) {}, [this] { m_view->OnSetExposure(); }, false);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "cancelled";
}

// A media line showing the first 2 frames of a ten-frame linked animation.
TEST_F(DSSheetEdits, MediaExtendShowsTheWholeLinkedAnimationAsOneStep)
{
    CDopeSheetObj linked;
    linked.Initialize(100, UT_String("Linked"), nullptr);
    linked.AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Walk"), linked.GetNextLevelId()));
    auto& walk = dynamic_cast<AS_VectorGraphicLevelObj&>(*linked.GetLevelList().front().m_level);
    // The linked scene has one drawing held for ten frames, so the line can grow well beyond the
    // two frames it shows at first.
    walk.SetCellDrawingId(walk.CreateDrawing(), 0, 10);
    UT_SharedPtr<AS_MediaObj> media(new AS_MediaObj(&linked));
    constexpr int32_t kLink = 3010;
    Scene()->AddLevel(AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), kLink));
    auto& link = dynamic_cast<AS_MediaLinkLevelObj&>(*Scene()->GetLevelPtr(kLink));
    // Takes two frames of the linked animation, starting at its first.
    ASSERT_TRUE(link.AddSequence(AS_MediaSequence(media.Get(), 0, 2)));
    Order()->UpdateVisibleLevels();
    Impl().InternalUpdate();
    // Reads the sequences afresh on each call and returns plain numbers, so an earlier result can
    // be compared with the state after an edit.
    const auto spans = [&link] {
        std::vector<std::pair<uint32_t, uint32_t>> all;
        for (const AS_MediaSequence& sequence : link.GetSequences())
            all.emplace_back(sequence.GetStartFrame(), sequence.GetStopFrame());
        return all;
    };
    const auto before = spans();

    Select(kInk, 0, 0, 0);
    EXPECT_FALSE(Impl().CanExtendMedia()) << "a drawing line";
    // Called although it is not available: the command itself has to do nothing on such a line,
    // whatever the menu state says.
    Impl().MediaExtend();
    EXPECT_TRUE(History().IsUndoListEmpty());

    Select(kLink, 0, 0, 0);
    ASSERT_TRUE(Impl().CanExtendMedia());
    Impl().MediaExtend();
    EXPECT_NE(spans(), before);
    // Needs no clearing beforehand, because the history was found empty just above.
    ExpectOneStep("Extend Media", "media extend");
    EXPECT_EQ(spans(), before);

    History().ClearAll();
    // The sequence covers frames 0 and 1 again after the undo, so frame 3 lies behind it.
    Select(kLink, 3, 3, 3);
    EXPECT_FALSE(Impl().CanExtendMedia()) << "no sequence under the selection";
    Impl().MediaExtend();
    EXPECT_TRUE(History().IsUndoListEmpty());
}

TEST_F(DSSheetEdits, ExposureAndCycleCommandsNeedANamedCellLine)
{
    // A peg has no line in the sheet but can still be the current element, so the commands have to
    // look at the kind of element.
    Scene()->AddLevel(AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005));
    Order()->UpdateVisibleLevels();
    const struct
    {
        int32_t level;
        bool enabled;
    } cases[] = {{kInk, true}, {kVoice, false}, {3005, false}};
    for (const auto& c : cases) {
        Select(c.level, 0, 0, 0);
        // The four handlers have the same signature, which lets one braced list hold them all.
        for (auto update : {&CDopeSheetView::OnUpdateSetExposureTo1, &CDopeSheetView::OnUpdateSetExposure,
                 &CDopeSheetView::OnUpdateCreateCycle, &CDopeSheetView::OnUpdateExtendExposure})
            EXPECT_EQ(Enabled(update), c.enabled) << c.level;
    }
    Select(kInk, 0, 0, 0);
    // The view's commands take the last line as the front, so Ink cannot go further forward. The
    // controller members of the same names move the other way.
    EXPECT_FALSE(Enabled(&CDopeSheetView::OnUpdateElementBringForward)) << "the last line";
    EXPECT_TRUE(Enabled(&CDopeSheetView::OnUpdateElementSendBackward));
    Select(kVoice, 0, 0, 0);
    EXPECT_FALSE(Enabled(&CDopeSheetView::OnUpdateElementSendToBack)) << "the first line";
    EXPECT_FALSE(Enabled(&CDopeSheetView::OnUpdateFrameDeepCopy)) << "frames are not duplicated in this product";
}

TEST_F(DSSheetEdits, InsertCellsCommandAsksOnlyForOneCell)
{
    // Over two lines: as many empty cells as the selection has frames, in
    // each line, without a dialog.
    Select(kInk, 0, 0, 0);
    // Frames 0 to 1 on the lines of Sky and Ink: two frames, so each line gets two empty cells.
    AS_GlobalCellIteratorObservable().SetSelection(0, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kSky), 1,
        Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kInk));
    Impl().UpdateSelection(false);
    m_view->OnInsertCells();
    EXPECT_EQ(Cells(kInk), "--aab");
    // Sky had its drawing on frames 0 to 3, so an empty frame 1 shows that the insertion reached
    // this line too.
    EXPECT_EQ(NameAt(kSky, 1), UT_String("-"));
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Add Empty Cells"));
    // Puts both lines back, so the second half starts from "aab--" again.
    History().Undo();

    // One cell: the dialog's count of empty cells, after the current one.
    Select(kInk, 0, 0, 0);
    Impl().UpdateSelection(false);
    Answer(
        [](QWidget* modal) {
            SetSpin(modal, "m_numberEdit", 2);
            auto* named = modal->findChild<QAbstractButton*>(QStringLiteral("m_namedCheckBox"));
            auto* after = modal->findChild<QAbstractButton*>(QStringLiteral("m_afterButton"));
            ASSERT_TRUE(named && after);
            // With names the new cells would get drawings of their own, and the result would show
            // no gaps.
            named->setChecked(false);
            QTest::mouseClick(after, Qt::LeftButton);
        },
        [this] { m_view->OnInsertCells(); });
    // Two gaps after frame 0 move the second "a" to frame 3 and "b" to frame 4.
    EXPECT_EQ(Cells(kInk), "a--ab");
    ExpectOneStep("Add Empty Cells", "insert after");
    EXPECT_EQ(Cells(kInk), "aab--");
}

TEST_F(DSSheetEdits, ElementColoursComeFromTheSharedPickerWithoutUndo)
{
    Select(kSky, 0, 0, 0);
    Impl().ChangeColorUI();
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
    // The picker is one shared instance, so the test first makes sure that it reports to this
    // controller.
    ASSERT_EQ(picker->GetListener(), &Impl());

    CM_SingleVersionColor picked(UT_String(), CM_Color::kSolid, -1, false);
    // A single marker gives the solid colour; its red, green and blue parts are what the settings
    // must hold afterwards.
    picked.GetColor().AddColorMarker(picked.GetStyle(), CM_GradientData(0.0, CM_Rgba(10, 200, 30, 255)));
    picker->OnColorChange(picked);
    PR_UserColorSettings& settings = *m_set.GetTimelineSettings();
    // Kept as a copy, so that it can be compared after the settings have changed again.
    const PR_UserColorSettings::ColumnSettings chosen = settings.GetSettingForLevelObj(*Scene()->GetLevelPtr(kSky));
    EXPECT_EQ(chosen.m_red, 10);
    EXPECT_EQ(chosen.m_green, 200);
    EXPECT_EQ(chosen.m_blue, 30);
    EXPECT_TRUE(History().IsUndoListEmpty());

    // Sets a width other than the usual 100, so the check below shows that returning to the
    // defaults resets the width as well.
    settings.SetColumnWidth(*Scene()->GetLevelPtr(kSky), 55);
    Impl().DefaultElementColor();
    const PR_UserColorSettings::ColumnSettings usual = settings.GetSettingForLevelObj(*Scene()->GetLevelPtr(kSky));
    EXPECT_EQ(usual.m_width, 100);
    EXPECT_FALSE(usual == chosen);
    EXPECT_TRUE(History().IsUndoListEmpty());
    // Detaches the controller, which is destroyed with the view while the shared picker lives on.
    picker->SetListener(nullptr, false);
}

// Undoing a clear brings back the colours its drawing used; that repair
// belongs to the undone step and leaves the redo list whole.
TEST_F(DSSheetEdits, UndoingAClearKeepsTheRedoList)
{
    Select(kInk, 0, 0, 0);
    Impl().DopeSheetClearDrawing();
    Select(kSky, 0, 0, 0);
    Impl().HideCurrent();
    // Takes back the hiding; the next undo takes back the clear, and that is where the colours are
    // repaired. A repair recorded as a new step would drop the hiding from the redo list.
    ASSERT_TRUE(History().Undo());
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(History().IsUndoListEmpty()) << "the clear was the first step";
    EXPECT_EQ(History().GetRedoLabel(), UT_String("Clear Drawing"));
    ASSERT_TRUE(History().Redo());
    // Redoing the clear must use up just that step, which leaves the hiding as the next one to
    // redo.
    EXPECT_EQ(History().GetRedoLabel(), UT_String("Hide Element")) << "the later step can still be redone";
    ASSERT_TRUE(History().Redo());
    // Shows that the second redo really took effect and was not just listed.
    EXPECT_FALSE(Order()->IsLevelVisible(Order()->GetIdxFromLevelId(kSky)));

    // Both directions again, with the repair going along.
    ASSERT_TRUE(History().Undo());
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(History().IsUndoListEmpty());
    // After undoing, redoing and undoing again the cleared drawing is back on its two frames.
    EXPECT_EQ(Cells(kInk), "aab--");
}

// Another process may put anything under the sheet's clipboard format.
TEST_F(DSSheetEdits, ForeignClipboardDataThatDoesNotFitChangesNothing)
{
    Select(kInk, 0, 2, 0);
    // Stores a real selection, so that the damaged bodies below consist mostly of valid data.
    const std::unique_ptr<DB_MemFile> real(
        DD_DragUtil::StoreSelection(AS_GlobalCellIteratorObservable(), DD_DragMode(false), DD_DropMode()));
    ASSERT_NE(real, nullptr);
    const QByteArray whole(reinterpret_cast<const char*>(real->GetBuffer()), int(real->GetLength()));
    // All three begin with the same leading byte. The first has no stored selection behind it, the
    // second breaks off halfway and the third lacks just its final byte, so the reader gets almost
    // to the end before it can tell.
    const QByteArray bodies[] = {
        QByteArray("\x01not a stored selection at all", 31),
        QByteArray("\x01", 1) + whole.left(whole.size() / 2),
        QByteArray("\x01", 1) + whole.left(whole.size() - 1),
    };
    for (const QByteArray& body : bodies) {
        // The clipboard takes ownership of the object, so a new one is made for each body and none
        // is deleted here.
        auto* content = new QMimeData;
        content->setData(QStringLiteral("Zarvex Technologies Dope Object (Animation)"), body);
        QGuiApplication::clipboard()->setMimeData(content);
        m_handler.m_messages.clear();
        // Targets an empty cell, so even a partial paste would show in the cells.
        Select(kInk, 3, 3, 3);
        EXPECT_FALSE(Impl().Paste(true)) << body.size();
        // One warning for each refused paste; the list is cleared in each round so that the count
        // holds.
        ASSERT_EQ(m_handler.m_messages.size(), 1u) << body.size();
        EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kWarning);
        EXPECT_EQ(m_handler.m_messages[0].text, UT_String("What is on the clipboard cannot be pasted here."));
        EXPECT_TRUE(History().IsUndoListEmpty()) << body.size();
        EXPECT_EQ(Cells(kInk), "aab--") << body.size();
        // Still Ink, Sky and Voice: the failed paste must not leave a new element behind either.
        EXPECT_EQ(Order()->GetSize(), 3) << body.size();
    }
    // The clipboard outlives the test, so the last damaged body must not stay there for a later
    // paste.
    QGuiApplication::clipboard()->clear();
}

} // namespace
