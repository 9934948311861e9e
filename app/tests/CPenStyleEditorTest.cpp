/*
 * Drives a pen style panel and a preset list box with simulated mouse and key input, then checks
 * the current pen, the presets and the undo history. An edit in a slider or field goes to the
 * process-wide current pen and, when the panel's position names a preset, to that preset as well.
 * The fixture's document owns the presets and the undo manager, and panel, list box and hand-built
 * commands all work on it. Commands are also executed directly: Execute() hands back the reverse
 * command, which the caller owns, or null when nothing changed.
 */
#include "AppTestSupport.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPenSizeListBox.h"
#include "CPenStyleEditorDlg.h"
#include "CPenStyleList.h"
#include "EditPenListCommand.h"
#include "GR_PenStyleManager.h"
#include "GR_PenStyleObservable.h"
#include "GUT_LineEdit.h"
#include "PenStyleCommand.h"
#include "UT_UndoRedoManager.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>

namespace {

// The scene made in SetUp() and the commands built by hand share this id, so both speak of the
// same scene.
const AS_DopeSheetId kScene(1);

// A project of one scene with the five default presets, the process's pen
// manager on its default brush (maximum 12, minimum 3) and the pen panel
// built from its form and shown.
class PenStyleEditorTest : public guttest::GuiTest
{
protected:
    // The document has to be complete before the panel gets it: scene first, then presets. The pen
    // manager outlives a single test, so it is initialised again here; otherwise a size left by
    // one test would be the starting size of the next. A failed ASSERT in SetUp() keeps the test
    // body from running, which is why the tests use the controls without checking them.
    void SetUp() override
    {
        GuiTest::SetUp();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_set.GetPenStyles()->CreateDefaultPenStyles();
        // A static pointer to a member of this fixture: TearDown() has to clear it before m_set is
        // destroyed.
        CAnimationSetObj::s_pAS = &m_set;
        GR_GlobalPenStyleManager.InitPenStyles();
        CPenStyleEditorDlg::RegisterFormClasses();
        m_panel = std::make_unique<CPenStyleEditorDlg>(nullptr, "penStyleEditor");
        m_panel->FinishCreate();
        m_panel->SetWorkingSet(&m_set);
        // A fixed size keeps the pixel positions taken from the sliders, and the picture compared
        // with the reference, the same from run to run.
        m_panel->resize(260, 80);
        ASSERT_TRUE(guttest::ShowActive(*m_panel));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        // findChild() gives null when no child has both this type and this object name, so a
        // renamed control in the form shows up in the ASSERT below.
        m_maxSlider = m_panel->findChild<QSlider*>(QStringLiteral("m_maxSlider"));
        m_smoothSlider = m_panel->findChild<QSlider*>(QStringLiteral("m_smoothSlider"));
        m_maxEdit = m_panel->findChild<QLineEdit*>(QStringLiteral("m_maxLineEdit"));
        m_smoothEdit = m_panel->findChild<QLineEdit*>(QStringLiteral("m_smoothLineEdit"));
        ASSERT_TRUE(m_maxSlider && m_smoothSlider && m_maxEdit && m_smoothEdit);
    }
    void TearDown() override
    {
        // The panel goes while the document it was given still exists. Its child controls go with
        // it, so the four control pointers must not be used after this.
        m_panel.reset();
        CAnimationSetObj::s_pAS = nullptr;
        GuiTest::TearDown();
    }

    // Asks for the pen anew at each call. Writing to its fields tells no one: a test that does so
    // has to call UpdateAllObserver() before the panel can know the new values.
    CPenStyle& Current() { return *GR_GlobalPenStyleObservable.GetCurrentPen(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    CPenStyleList& List() { return *m_set.GetPenStyles(); }
    // The first dereference gives the list's pen pointer, the second the pen. The index is not
    // checked and must be below List().Size(); the reference must not be used once that preset is
    // removed.
    CPenStyle& Preset(int index) { return **(List().Begin() + index); }
    // Number of undo entries, counted by undoing them all and redoing them.
    int UndoEntries()
    {
        int n = 0;
        // With two entries Undo() succeeds twice and fails the third time, so n is 2 and two redos
        // follow. The history ends at the position it had, and entries that were already undone
        // before the call are not counted. All commands really run, so the pen and the panel pass
        // through the older states on the way.
        while (Undo().Undo())
            ++n;
        for (int i = 0; i < n; ++i)
            Undo().Redo();
        return n;
    }
    // Presses at the handle, moves through the values in order and releases at the last one. An
    // empty list would make this a plain press and release on the handle.
    void DragMaxSlider(std::initializer_list<int> values)
    {
        QPoint at = apptest::SliderPoint(m_maxSlider, m_maxSlider->value());
        QTest::mousePress(m_maxSlider, Qt::LeftButton, Qt::NoModifier, at);
        // Offset between the pressed pixel and the place of the slider's value after the press. It
        // is zero when the press leaves the value alone; added to each target, it keeps the
        // pointer at the same spot relative to the handle.
        const QPoint grip = at - apptest::SliderPoint(m_maxSlider, m_maxSlider->value());
        for (int value : values) {
            at = apptest::SliderPoint(m_maxSlider, value) + grip;
            // As in a real drag, no button caused the move (NoButton) while the left one is
            // reported as held.
            QMouseEvent move(
                QEvent::MouseMove, at, m_maxSlider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            // Delivered synchronously: the slider has dealt with this value before the next move
            // is built, and the event may live on the stack.
            QApplication::sendEvent(m_maxSlider, &move);
        }
        QTest::mouseRelease(m_maxSlider, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Declared before m_panel, so it is destroyed after it even if TearDown() did not reset the
    // panel.
    CAnimationSetObj m_set;
    std::unique_ptr<CPenStyleEditorDlg> m_panel;
    // These four point to children of m_panel, which owns them.
    QSlider* m_maxSlider = nullptr;
    QSlider* m_smoothSlider = nullptr;
    QLineEdit* m_maxEdit = nullptr;
    QLineEdit* m_smoothEdit = nullptr;
};

} // namespace

TEST_F(PenStyleEditorTest, SliderDragIsOneUndoEntryThatRestoresThePenBeforeIt)
{
    ASSERT_EQ(Current().m_maxSize, 12u);
    ASSERT_EQ(m_maxSlider->value(), 12);
    ASSERT_TRUE(Undo().IsUndoListEmpty());
    // Several steps are needed here: with a single move, one entry for the whole drag would look
    // the same as one entry per step.
    DragMaxSlider({16, 20, 25, 30});
    EXPECT_EQ(Current().m_maxSize, 30u);
    // The current pen is no preset: the presets stay as they were.
    EXPECT_EQ(m_panel->CurrentPosition(), -1);
    EXPECT_EQ(Preset(2).m_maxSize, 12u);
    // The release also sets the minimum to 5.
    EXPECT_EQ(Current().m_minSize, 5u);
    EXPECT_EQ(m_maxEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(m_panel->GetEditState(), CPenStyleEditorDlg::kIdle);
    EXPECT_EQ(UndoEntries(), 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Change Brush");

    // One undo has to jump over 25, 20 and 16 back to 12. The pen, both controls and the panel's
    // working pen are checked separately, because each of them has to follow the undo.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Current().m_maxSize, 12u);
    EXPECT_EQ(m_maxSlider->value(), 12);
    EXPECT_EQ(m_maxEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(m_panel->WorkingPen().m_maxSize, 12u);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(PenStyleEditorTest, ClickInTheGrooveRecordsOnceUntilTheHandleIsReleased)
{
    // A click beyond the handle pages the slider without pressing the handle.
    const QPoint groove = apptest::SliderPoint(m_maxSlider, 80);
    QTest::mouseClick(m_maxSlider, Qt::LeftButton, Qt::NoModifier, groove);
    // The page step is not fixed by this test, so the size reached is kept and the later checks
    // count from it.
    const uint32_t afterClick = Current().m_maxSize;
    EXPECT_GT(afterClick, 12u);
    // No handle was released, so the run stays open and the changes that follow join its entry.
    EXPECT_EQ(m_panel->GetEditState(), CPenStyleEditorDlg::kFirstStep);
    EXPECT_EQ(UndoEntries(), 1);

    m_maxSlider->setFocus();
    QTest::keyClick(m_maxSlider, Qt::Key_Right);
    QTest::keyClick(m_maxSlider, Qt::Key_Right);
    // Each key press adds one to the size, yet the history still holds the single entry of the
    // click.
    EXPECT_EQ(Current().m_maxSize, afterClick + 2);
    EXPECT_EQ(UndoEntries(), 1);

    // Pressing and releasing the handle ends the run without an entry.
    const QPoint handle = apptest::SliderPoint(m_maxSlider, m_maxSlider->value());
    QTest::mouseClick(m_maxSlider, Qt::LeftButton, Qt::NoModifier, handle);
    EXPECT_EQ(m_panel->GetEditState(), CPenStyleEditorDlg::kIdle);
    EXPECT_EQ(UndoEntries(), 1);
    // The entry covers the click and both keys, so a single undo goes back past all three to 12.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Current().m_maxSize, 12u);

    // From idle, pressing and releasing the handle alone makes one entry.
    QTest::mouseClick(m_maxSlider, Qt::LeftButton, Qt::NoModifier, apptest::SliderPoint(m_maxSlider, 12));
    // The same click on the handle has two results, depending on the state it meets: in kFirstStep
    // it closes the run and records nothing, from kIdle it opens a run with one entry.
    EXPECT_EQ(m_panel->GetEditState(), CPenStyleEditorDlg::kFirstStep);
    EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(PenStyleEditorTest, TypedValuesMakeOneEntryEachAndSmallSizesBecomeFive)
{
    m_maxEdit->setFocus();
    m_maxEdit->selectAll();
    // The selected "12" is replaced by "3", and the pen changes with the key press, before Return:
    // 3 lies under the lower limit and becomes 5.
    QTest::keyClick(m_maxEdit, Qt::Key_3);
    EXPECT_EQ(Current().m_maxSize, 5u);
    EXPECT_EQ(UndoEntries(), 1);
    // Return brings the limited value into the field. The pen already has it, so no second entry
    // is made.
    QTest::keyClick(m_maxEdit, Qt::Key_Return);
    EXPECT_EQ(m_maxEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(Current().m_maxSize, 5u);
    EXPECT_EQ(UndoEntries(), 1);

    // A size typed digit by digit through a small one.
    m_maxEdit->selectAll();
    // The "1" is raised to 5, the size the pen already has, and records nothing; "12" then makes
    // the second entry. The field has to keep the raw "1" in between: if it were rewritten to "5"
    // at once, the next key would give "52".
    QTest::keyClicks(m_maxEdit, QStringLiteral("12"));
    EXPECT_EQ(m_maxEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(Current().m_maxSize, 12u);
    EXPECT_EQ(UndoEntries(), 2);

    m_maxEdit->selectAll();
    // Both steps are valid sizes that differ from the one before, 12 to 9 and 9 to 90, so each
    // makes an entry: three, then four.
    QTest::keyClicks(m_maxEdit, QStringLiteral("9"));
    QTest::keyClicks(m_maxEdit, QStringLiteral("0"));
    EXPECT_EQ(Current().m_maxSize, 90u);
    EXPECT_EQ(UndoEntries(), 4);

    // Smoothness stays within 0 to 10 and the size within 5 to 1000.
    m_smoothEdit->setFocus();
    m_smoothEdit->selectAll();
    QTest::keyClicks(m_smoothEdit, QStringLiteral("7"));
    EXPECT_EQ(Current().m_smooth, 7u);
    // "75" is above the limit, so both the field and the pen get 10. The next "5" makes "105",
    // which is limited to 10 again and changes nothing.
    QTest::keyClicks(m_smoothEdit, QStringLiteral("5"));
    EXPECT_EQ(m_smoothEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(Current().m_smooth, 10u);
    QTest::keyClicks(m_smoothEdit, QStringLiteral("5"));
    EXPECT_EQ(Current().m_smooth, 10u);
    m_maxEdit->setFocus();
    m_maxEdit->selectAll();
    // Four keys, four sizes: 9, 99, 999 and, limited from 9999, 1000. That is why four undos are
    // needed to get back to 90.
    QTest::keyClicks(m_maxEdit, QStringLiteral("9999"));
    EXPECT_EQ(Current().m_maxSize, 1000u);
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Current().m_maxSize, 90u);
    EXPECT_EQ(Current().m_smooth, 10u);
    // The two smoothness entries remain on top, 7 to 10 and 2 to 7. The third "5" left none; if it
    // had, smoothness would stop at 7 here.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Current().m_smooth, 2u);
    EXPECT_EQ(m_smoothSlider->value(), 2);
}

TEST_F(PenStyleEditorTest, LoweringTheMaximumLowersTheMinimumOnlyWithPressure)
{
    struct Case
    {
        bool pressure;
        uint32_t minimum;
    };
    // Both cases expect 6, but for different reasons. With pressure the minimum 8 would exceed the
    // new maximum 6 and is lowered to it; without pressure the pen gets its maximum as minimum,
    // whatever the minimum was.
    for (const Case c : {Case {true, 6}, Case {false, 6}}) {
        SCOPED_TRACE(c.pressure);
        Current().m_usePressure = c.pressure;
        Current().m_minSize = 8;
        Current().m_maxSize = 20;
        // The fields above were written past the panel. This call makes it take them over, so that
        // the typed "6" is applied to a pen of 8 to 20.
        GR_GlobalPenStyleObservable.UpdateAllObserver(
            nullptr, OB_PenStyleUpdateData(0, true, true, OB_PenStyleUpdateData::kSingle, 1));
        m_maxEdit->setFocus();
        m_maxEdit->selectAll();
        QTest::keyClicks(m_maxEdit, QStringLiteral("6"));
        EXPECT_EQ(Current().m_maxSize, 6u);
        // Without pressure the working minimum stays, but the pen's own
        // minimum is its maximum.
        EXPECT_EQ(Current().m_minSize, c.minimum);
    }

    // A preset edited with a pen without pressure takes the maximum as its
    // minimum; with pressure it takes the minimum.
    for (const bool pressure : {false, true}) {
        // A copy: the preset itself stays as it is until the command runs.
        CPenStyle pen = Preset(0);
        pen.m_usePressure = pressure;
        pen.m_minSize = 4;
        pen.m_maxSize = 40;
        PenStyleCommand command(pen, &List(), PenStyleCommand::kEdit, 0, kScene, OB_PenStyleUpdateData::kSingle);
        // The reverse has to be freed by the caller, hence the unique_ptr.
        std::unique_ptr<UT_Command> inverse(command.Execute());
        ASSERT_TRUE(inverse);
        EXPECT_EQ(Preset(0).m_minSize, pressure ? 4u : 40u);
        EXPECT_EQ(Preset(0).m_maxSize, 40u);
        // Running the reverse yields a command of its own, which is not needed here and is
        // deleted. The preset is back at 5 to 20 afterwards, so the second round starts from the
        // same values as the first.
        delete inverse->Execute();
        EXPECT_EQ(Preset(0).m_minSize, 5u);
        EXPECT_EQ(Preset(0).m_maxSize, 20u);
    }
}

TEST_F(PenStyleEditorTest, LockedPanelDisablesSmoothnessAndRecordsNothing)
{
    // This update and the one at the end differ in the last argument alone: 0 locks the panel, 1
    // unlocks it.
    GR_GlobalPenStyleObservable.UpdateAllObserver(
        nullptr, OB_PenStyleUpdateData(4, true, true, OB_PenStyleUpdateData::kSingle, 0));
    EXPECT_TRUE(m_panel->IsLocked());
    EXPECT_EQ(m_panel->CurrentPosition(), -1);
    EXPECT_FALSE(m_smoothSlider->isEnabled());
    EXPECT_FALSE(m_smoothEdit->isEnabled());
    // The maximum can still be edited while the panel is locked. The drag's last value, 30,
    // reaches the current pen, but neither the typing nor the drag enters the history.
    m_maxEdit->setFocus();
    m_maxEdit->selectAll();
    QTest::keyClicks(m_maxEdit, QStringLiteral("40"));
    DragMaxSlider({20, 30});
    EXPECT_EQ(Current().m_maxSize, 30u);
    EXPECT_TRUE(Undo().IsUndoListEmpty());

    GR_GlobalPenStyleObservable.UpdateAllObserver(
        nullptr, OB_PenStyleUpdateData(4, true, true, OB_PenStyleUpdateData::kSingle, 1));
    EXPECT_FALSE(m_panel->IsLocked());
    EXPECT_TRUE(m_smoothSlider->isEnabled());
}

TEST_F(PenStyleEditorTest, WithoutADocumentEditsChangeTheCurrentPenUnrecorded)
{
    // The document and its undo manager still exist, the panel just no longer works on them; that
    // is what makes the empty undo list below a real check.
    m_panel->SetWorkingDoc(nullptr);
    m_maxEdit->setFocus();
    m_maxEdit->selectAll();
    QTest::keyClicks(m_maxEdit, QStringLiteral("40"));
    DragMaxSlider({50});
    EXPECT_EQ(Current().m_maxSize, 50u);
    EXPECT_EQ(m_panel->CurrentPosition(), -1);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(PenStyleEditorTest, NotifyKeepsTheCurrentColourAndEditsFollowTheFoundPreset)
{
    // Set straight on the pen. A change of selection must not replace it, as colour belongs to the
    // pen in use and not to the choice of size.
    Current().m_colorId = CM_ColorId_t(77);
    m_panel->OnSelChange();
    EXPECT_EQ(Current().m_colorId, CM_ColorId_t(77));

    // The current pen made equal to the third preset is found there, and
    // an edit changes that preset too.
    const CPenStyle& third = Preset(2);
    // Name, both sizes and smoothness are copied, colour is not: 77 has to outlast both the match
    // and the edit that follows.
    Current().m_name = third.m_name;
    Current().m_minSize = third.m_minSize;
    Current().m_maxSize = third.m_maxSize;
    Current().m_smooth = third.m_smooth;
    GR_GlobalPenStyleObservable.UpdateAllObserver(
        nullptr, OB_PenStyleUpdateData(0, true, true, OB_PenStyleUpdateData::kSingle, 1));
    ASSERT_EQ(m_panel->CurrentPosition(), 2);
    // Preset and current pen change together, so they still match and the position stays at 2.
    DragMaxSlider({30});
    EXPECT_EQ(Preset(2).m_maxSize, 30u);
    EXPECT_EQ(Current().m_colorId, CM_ColorId_t(77));
    EXPECT_EQ(m_panel->CurrentPosition(), 2);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Preset(2).m_maxSize, 12u);
}

TEST_F(PenStyleEditorTest, CommandsOutsideTheListChangeNothingAndGiveNoReverse)
{
    CPenStyle pen = Preset(1);
    pen.m_name = UT_String("Other");
    // With five presets the valid indices are 0 to 4, so this is the first one past the end.
    const int size = int(List().Size());
    struct Case
    {
        PenStyleCommand::enCommandPenType kind;
        int index;
    };
    // The last case has a valid index, 0, so there it is the kind, given as the number 7, that has
    // to be turned down.
    for (const Case c :
        {Case {PenStyleCommand::kRename, size}, {PenStyleCommand::kRename, -1}, {PenStyleCommand::kEdit, size},
            {PenStyleCommand::kEdit, -2}, {static_cast<PenStyleCommand::enCommandPenType>(7), 0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.index);
        PenStyleCommand command(pen, &List(), c.kind, c.index, kScene, OB_PenStyleUpdateData::kSingle);
        EXPECT_EQ(command.Execute(), nullptr);
        EXPECT_TRUE(command.ChangedNothing());
    }
    // The command's pen is called "Other": neither the preset it was copied from nor the current
    // pen may have taken that name.
    EXPECT_EQ(Preset(1).m_name.utf8(), "Pen 2");
    EXPECT_EQ(Current().m_name.utf8(), "Pen");

    // Removing a preset that is no longer in the list, or adding beyond it.
    Undo().ClearAll();
    // No preset is called "Other", so there is nothing to remove although index 0 exists.
    EditPenListCommand gone(pen, &List(), m_panel.get(), EditPenListCommand::kRemove, 0, kScene);
    EXPECT_TRUE(Undo().ExecuteCommand(&gone, UT_String("remove")) || gone.ChangedNothing());
    // The index is 6 for a list of five, one further than the place right after the last preset.
    EditPenListCommand beyond(pen, &List(), m_panel.get(), EditPenListCommand::kAdd, size + 1, kScene);
    EXPECT_EQ(beyond.Execute(), nullptr);
    EXPECT_EQ(int(List().Size()), size);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(PenStyleEditorTest, RemovingAndAddingPresetsMovesThePosition)
{
    // The last of five goes: the position moves to the new last preset.
    const CPenStyle last = Preset(4);
    // Removal goes by the pen and not by the index: 0 is passed, yet the fifth preset is the one
    // that goes.
    EditPenListCommand remove(last, &List(), m_panel.get(), EditPenListCommand::kRemove, 0, kScene);
    std::unique_ptr<UT_Command> add(remove.Execute());
    ASSERT_TRUE(add);
    EXPECT_EQ(List().Size(), 4u);
    // Index 4 no longer exists, so the position becomes 3 and the current pen takes over that
    // preset.
    EXPECT_EQ(m_panel->CurrentPosition(), 3);
    EXPECT_EQ(Current().m_name, Preset(3).m_name);

    // Its reverse puts it back at the end.
    std::unique_ptr<UT_Command> again(add->Execute());
    ASSERT_TRUE(again);
    EXPECT_EQ(List().Size(), 5u);
    EXPECT_EQ(Preset(4).m_name, last.m_name);
    EXPECT_EQ(m_panel->CurrentPosition(), 4);

    // Adding at -1 appends.
    CPenStyle extra = last;
    extra.m_name = UT_String("Extra");
    EditPenListCommand append(extra, &List(), m_panel.get(), EditPenListCommand::kAdd, -1, kScene);
    std::unique_ptr<UT_Command> undoAppend(append.Execute());
    EXPECT_EQ(Preset(5).m_name.utf8(), "Extra");
    EXPECT_EQ(m_panel->CurrentPosition(), 5);

    // Removing the only preset leaves no position.
    while (List().Size() > 1)
        List().RemovePen(0);
    EditPenListCommand only(Preset(0), &List(), m_panel.get(), EditPenListCommand::kRemove, 0, kScene);
    std::unique_ptr<UT_Command> back(only.Execute());
    ASSERT_TRUE(back);
    EXPECT_EQ(List().Size(), 0u);
    EXPECT_EQ(m_panel->CurrentPosition(), -1);
}

TEST_F(PenStyleEditorTest, NewPenKeepsTheCurrentPenUnderAFreeDefaultNameAndUndoes)
{
    auto* button = m_panel->findChild<QAbstractButton*>(QStringLiteral("m_newPenButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("New Pen"));
    m_maxEdit->setFocus();
    // Puts the cursor behind the "12" without selecting it, so the typed "0" makes 120 instead of
    // replacing the text.
    m_maxEdit->end(false);
    QTest::keyClicks(m_maxEdit, QStringLiteral("0"));
    ASSERT_EQ(Current().m_maxSize, 120u);
    const uint32_t minimum = Current().GetEffectiveMinSize();
    const uint32_t smooth = Current().m_smooth;
    const unsigned before = List().Size();

    // The presets are "Pen 1" to "Pen 5": the first new one takes the
    // plain name, the next one counts on after the presets.
    for (const char* name : {"Pen", "Pen 6"}) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses. Expected are 6 presets after the first click and 7 after the second.
        ASSERT_EQ(List().Size(), before + (std::string(name) == "Pen" ? 1u : 2u)) << name;
        const CPenStyle& added = Preset(int(List().Size()) - 1);
        EXPECT_EQ(added.m_name.utf8(), name);
        EXPECT_EQ(added.m_maxSize, 120u) << name;
        EXPECT_EQ(added.GetEffectiveMinSize(), minimum) << name;
        EXPECT_EQ(added.m_smooth, smooth) << name;
        // The new preset is the pen drawn with from now on.
        EXPECT_EQ(Current().m_name.utf8(), name);
        EXPECT_EQ(m_panel->CurrentPosition(), int(List().Size()) - 1);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "New Brush");
    }

    // Both additions are undone, which leaves the typed size as the latest entry; its label proves
    // that the click and the typing were recorded apart.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(List().Size(), before);
    EXPECT_FALSE(List().CheckNameExist(UT_String(u"Pen")));
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Change Brush");
    // Redo brings back the first addition, at index 5, the end of the five presets.
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Preset(int(before)).m_name.utf8(), "Pen");
}

TEST_F(PenStyleEditorTest, PanelLooksAsItsReference)
{
    apptest::ExpectLooksLike(*m_panel, "pen_panel");
}

namespace {

// Puts a preset list box beside the panel, on the same presets and undo manager, so a rename made
// in the list is undone through the document's history.
class PenSizeListBoxTest : public PenStyleEditorTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the presets and the undo manager handed to the list box belong to the
        // document prepared there.
        PenStyleEditorTest::SetUp();
        m_list = std::make_unique<CPenSizeListBox>(nullptr, "penList");
        m_list->SetPenList(&List(), &Undo());
        m_list->resize(320, 160);
        ASSERT_TRUE(guttest::ShowActive(*m_list));
    }
    void TearDown() override
    {
        // Released before the base class takes its part down, since the list box was given
        // pointers into the document.
        m_list.reset();
        PenStyleEditorTest::TearDown();
    }
    // Double-clicks the row and types `name` over the preset's name.
    void Rename(int row, const QString& name)
    {
        // The rectangle is in viewport coordinates, so the mouse events below are sent to the
        // viewport and not to the list itself.
        const QRect rect = m_list->visualItemRect(m_list->item(row));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_EQ(m_list->EditIndex(), row);
        ASSERT_TRUE(m_list->Editor() && m_list->Editor()->isVisible());
        QTest::keyClicks(m_list->Editor(), name);
        QTest::keyClick(m_list->Editor(), Qt::Key_Return);
    }

    std::unique_ptr<CPenSizeListBox> m_list;
};

} // namespace

TEST_F(PenSizeListBoxTest, RenameRefusesAnotherPresetsNameInAnyCase)
{
    apptest::Messages messages;
    // Collects message texts for as long as it lives. It is declared after `messages`, whose
    // address it holds, and so is destroyed first.
    UT_MsgHandlerSetter setter(&messages);
    Rename(1, QStringLiteral("PEN 1"));
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(messages.m_texts[0], "Another brush already has this name.");
    EXPECT_EQ(Preset(1).m_name.utf8(), "Pen 2");
    // The field is open again on the same preset.
    EXPECT_EQ(m_list->EditIndex(), 1);
    EXPECT_TRUE(m_list->Editor()->isVisible());
    EXPECT_TRUE(Undo().IsUndoListEmpty());

    // Its own name in other case is accepted, undoably.
    m_list->Editor()->selectAll();
    // "PEN 2" differs from the preset's own "Pen 2" in case alone, just as "PEN 1" did from its
    // neighbour's name. The preset being renamed must therefore be left out of the comparison.
    QTest::keyClicks(m_list->Editor(), QStringLiteral("PEN 2"));
    QTest::keyClick(m_list->Editor(), Qt::Key_Return);
    EXPECT_EQ(Preset(1).m_name.utf8(), "PEN 2");
    EXPECT_EQ(m_list->item(1)->text(), QStringLiteral("PEN 2"));
    EXPECT_EQ(m_list->EditIndex(), -1);
    EXPECT_FALSE(m_list->Editor()->isVisible());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Rename Brush");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Preset(1).m_name.utf8(), "Pen 2");
    // Still the one message of the refused name: the accepted one raised none.
    EXPECT_EQ(messages.m_texts.size(), 1u);
}

TEST_F(PenSizeListBoxTest, ChangingTheSelectionCommitsAnOpenRename)
{
    const QRect row = m_list->visualItemRect(m_list->item(3));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(m_list->EditIndex(), 3);
    // No Return follows, so the click on another row is what has to store the name.
    QTest::keyClicks(m_list->Editor(), QStringLiteral("Fat"));
    const QRect other = m_list->visualItemRect(m_list->item(0));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, other.center());
    EXPECT_EQ(Preset(3).m_name.utf8(), "Fat");
    EXPECT_EQ(m_list->EditIndex(), -1);
    EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(PenSizeListBoxTest, RowLayoutFollowsTheRowHeight)
{
    QRect name, c1, c2, c3, sample, r1, r2;
    // Corner points are inclusive, so the row is 300 wide and 20 high. From the left: 4 free, the
    // sample 40 wide (4 to 43), 4 free, three columns of 25 (48 to 122). From the right: 4 free,
    // then two squares of 20 (276 to 295 and 256 to 275). The name gets what remains, 123 to 255.
    PenListBoxItem::GetRect(QRect(QPoint(0, 10), QPoint(299, 29)), name, c1, c2, c3, sample, r1, r2);
    // h = 20.
    EXPECT_EQ(name, QRect(QPoint(123, 10), QPoint(255, 29)));
    EXPECT_EQ(c1, QRect(QPoint(48, 10), QPoint(72, 29)));
    EXPECT_EQ(c2, QRect(QPoint(73, 10), QPoint(97, 29)));
    EXPECT_EQ(c3, QRect(QPoint(98, 10), QPoint(122, 29)));
    // Twice the row height and centred on the row: it reaches 10 pixels above and below the row's
    // 10 to 29.
    EXPECT_EQ(sample, QRect(QPoint(4, 0), QPoint(43, 39)));
    EXPECT_EQ(r1, QRect(QPoint(256, 10), QPoint(275, 29)));
    EXPECT_EQ(r2, QRect(QPoint(276, 10), QPoint(295, 29)));
    apptest::ExpectLooksLike(*m_list, "pen_list");
}
