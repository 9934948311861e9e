/*
 * Exercises the spline point tab against a peg's motion path: which controls are enabled, how
 * typed frames, scales and angles convert, how sliders commit, and how the add-point dialog and
 * navigation buttons behave. Tests build the path with AddKey or ResetPath, open the tab on a
 * point number, act on its widgets, and read back the path, the undo stack and the collected
 * warnings. The selected point is application-wide state, so it is set through the observable and
 * followed by a refresh. Path frames count from 0 within the peg, while the frames shown are one
 * higher and include the peg's start frame.
 */
#include "SUI_TabTestWorld.h"

#include "C3DFunction.h"
#include "CCatmullCurve.h"
#include "CCatmullPoint.h"
#include "CFunctionBase.h"
#include "CSplineTabDlg.h"
#include "GUT_Action.h"
#include "GUT_ActionTarget.h"
#include "UI_Accelerators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// Helpers for building a keyed path, choosing a point and dragging a slider with or without Shift.
// Point numbers are positions in the path's list, so adding a key before others shifts the numbers
// of those after it.
class SplineTab : public SUI_TabWorld
{
protected:
    C3DFunction& Path() { return *Peg().GetPegMotionPath(); }
    // The reference cast throws std::bad_cast if the key is not a CCatmullPoint, and the index is
    // not checked, so callers pass the number of an existing key.
    CCatmullPoint& Point(int index) { return dynamic_cast<CCatmullPoint&>(*Path().GetPointList()[size_t(index)]); }
    int Selected() { return AS_GlobalCellIteratorObservable().GetSelectedSplinePointIndex(); }

    // A key at the peg's frame, locked in time unless asked otherwise so
    // that sampling the path does not re-time it.
    int16_t AddKey(double frame, float tension = 0.0f, bool locked = true)
    {
        int16_t number = -1;
        // The key takes the position the path already has at that frame. Its tension is set
        // afterwards through the number that AddPoint reports.
        const C3DPoint at = Path().ValueAt(frame);
        EXPECT_TRUE(Path().AddPoint(false, at, frame, number, locked, false, 0.0));
        Point(number).SetTension(tension);
        return number;
    }

    // Returns null when the dialog could not be hosted, so callers assert on the result. Otherwise
    // the tab is already refreshed for the given point.
    CSplineTabDlg* Open(int point)
    {
        CSplineTabDlg* tab = Host<CSplineTabDlg>("SUI_SplineTab.ui", kPeg);
        if (tab)
            SelectPoint(*tab, point);
        return tab;
    }
    void SelectPoint(CSplineTabDlg& tab, int point)
    {
        // The selection lives in the shared observable and not in the tab, so it must be set
        // before the refresh that fills the fields from it.
        AS_GlobalCellIteratorObservable().SelectSplinePoint(Level(kPeg), point);
        tab.Refresh();
    }

    // A path of two locked keys at 0 and the peg's last frame.
    void ResetPath(int last = 11)
    {
        // The whole path is replaced, so keys added earlier are gone and point numbers start over
        // with 0 and 1.
        Peg().SetPegMotionPath(new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), int16_t(last), C3DPoint(40, 20, 0), Peg().GetPegVelocityBox(), false));
    }

    QSlider* Slider(const char* name) { return Child<QSlider>(name); }
    // The centre of the slider's handle at a position.
    static QPoint HandleAt(QSlider* slider, int position)
    {
        const int span = slider->width();
        return QPoint(span * position / (slider->maximum() - slider->minimum()), slider->height() / 2);
    }
    // Values come in the order of the point list, so an index here is also a point number. Whole
    // vectors are compared to show that an undo restored every key.
    std::vector<float> Tensions()
    {
        std::vector<float> all;
        for (const auto& key : Path().GetPointList())
            all.push_back(dynamic_cast<const CCatmullPoint&>(*key).GetTension());
        return all;
    }
    // Drags the slider's handle by `steps` pixels with the modifiers of each
    // stage: press, move, move, release.
    void Drag(QSlider* slider, int steps, std::function<void(int)> between = {})
    {
        const QStyleOptionSlider option = Options(slider);
        // The style is asked where the handle is drawn, so that the press lands on the handle. A
        // press on the groove would move the slider in another way than a drag.
        const QRect handle
            = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        QPoint at = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, m_modifiers, at);
        // Three moves are sent, so a step of 10 ends 30 pixels from the press. The callback runs
        // before each move with 0, 1 and 2, and a modifier changed there already counts for that
        // move.
        for (int i = 0; i < 3; ++i) {
            if (between)
                between(i);
            at += QPoint(steps, 0);
            // Built by hand because QTest::mouseMove takes no modifiers, and the event must carry
            // both the held left button and the current Shift state.
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, m_modifiers);
            QApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, m_modifiers, at);
    }
    // Fills in the values the style needs to place the handle, since QSlider's own initStyleOption
    // is protected.
    static QStyleOptionSlider Options(QSlider* slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_All;
        return option;
    }
    // Changes the modifiers that Drag puts on its mouse events and also sends the key event, so
    // that code asking the application for the keyboard state sees the same Shift. It needs an
    // open window to send the key to.
    void SetShift(bool down)
    {
        m_modifiers = down ? Qt::ShiftModifier : Qt::NoModifier;
        if (down)
            QTest::keyPress(m_window.get(), Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(m_window.get(), Qt::Key_Shift, Qt::NoModifier);
    }
    // A failed ASSERT leaves the test body at once, perhaps with Shift still down. It is released
    // here, while the base class still has its window, because the application's keyboard state
    // outlasts the fixture.
    ~SplineTab() override
    {
        if (m_modifiers)
            SetShift(false);
    }

    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

TEST_F(SplineTab, EnabledStatesFollowThePointsPlace)
{
    // Gives three points: the first key, the one at frame 4, and the last key.
    AddKey(4);
    struct Case
    {
        int point;
        bool previous, next, remove, lock, constant, sliders;
    };
    // The two end points cannot be removed, locked or shaped, but their interval can still be made
    // constant. Only the middle point has a neighbour on both sides.
    const Case cases[] = {
        {0, false, true, false, false, true, false},
        {1, true, true, true, true, true, true},
        {2, true, false, false, false, true, false},
    };
    CSplineTabDlg* tab = Open(0);
    ASSERT_TRUE(tab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        SelectPoint(*tab, c.point);
        EXPECT_EQ(Child<QToolButton>("previousPoint")->isEnabled(), c.previous);
        EXPECT_EQ(Child<QToolButton>("nextPoint")->isEnabled(), c.next);
        EXPECT_EQ(Child<QToolButton>("removePoint")->isEnabled(), c.remove);
        EXPECT_EQ(Child<QCheckBox>("lockInTime")->isEnabled(), c.lock);
        EXPECT_EQ(Child<QCheckBox>("constantKeyFrame")->isEnabled(), c.constant);
        for (const char* name : {"tensionSlider", "continuitySlider", "biasSlider"})
            EXPECT_EQ(Slider(name)->isEnabled(), c.sliders) << name;
        for (const char* name : {"tension", "continuity", "bias"})
            EXPECT_EQ(Edit(name)->isEnabled(), c.sliders) << name;
    }
}

TEST_F(SplineTab, FrameShowsDecimalsOnlyOffWholeFrames)
{
    // The field shows start frame plus path frame plus one: 10 + 2.5 + 1 gives 13.50, and 10 + 3 +
    // 1 gives 14.
    Peg().SetStartFrame(10);
    AddKey(2.5);
    AddKey(3);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    EXPECT_EQ(Text("frame"), "13.50");
    SelectPoint(*tab, 2);
    EXPECT_EQ(Text("frame"), "14");
}

TEST_F(SplineTab, TypedFrameSelectsTheNearestPoint)
{
    AddKey(4);
    AddKey(9);
    struct Case
    {
        const char* typed;
        int selected;
        const char* shown;
    };
    // A typed value loses one to become a path frame, and the keys lie at 0, 4, 9 and 11. Typed 7
    // is frame 6, at distances 2 and 3; typed 7.5 is frame 6.5, 2.5 from both; typed 10,5 is frame
    // 9.5, nearer 9 than 11.
    const Case cases[] = {
        {"7", 1, "5"}, // frame 6: 4 is nearer than 9
        {"7.5", 2, "10"}, // halfway takes the later point
        {"10,5", 2, "10"}, // a comma is a decimal point
        {"100", 3, "12"}, // clamped to the peg's last frame
        {"abc", 0, "1"}, // no number reads 0
        {"nan", 1, "5"}, // refused: the selection stays
    };
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every row starts from point 1, so a refused entry can be told from one that moves the
        // selection.
        SelectPoint(*tab, 1);
        Type(Edit("frame"), c.typed);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Text("frame"), c.shown);
    }
    // Typing a frame only moves the selection and does not re-time a key, so nothing is recorded.
    EXPECT_EQ(UndoDepth(), 0);
}

TEST_F(SplineTab, LockInTimeTriesTheNearestFreeWholeFrame)
{
    struct Case
    {
        double frame;
        std::vector<double> others;
        double locked; // below 0: a beep and nothing locked
    };
    // 5.5 goes up to 6, or down to 5 when 6 is taken, while 5.2 goes to 5. An unlocked key already
    // on 5 moves on to 6. With both 5 and 6 occupied there is nowhere to go.
    const Case cases[] = {
        {5.5, {}, 6},
        {5.5, {6}, 5},
        {5.2, {}, 5},
        {5, {}, 6},
        {5.5, {5, 6}, -1},
    };
    CSplineTabDlg* tab = Open(0);
    ASSERT_TRUE(tab);
    int depth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A fresh path per row keeps the keys of one case from blocking frames in the next. The
        // undo depth is not reset, which is why it is counted across rows.
        ResetPath();
        for (double other : c.others)
            AddKey(other);
        // Added after the other keys, because its number would no longer be right if one of them
        // were inserted before it.
        const int16_t point = AddKey(c.frame, 0.0f, false);
        SelectPoint(*tab, point);
        ASSERT_FALSE(Child<QCheckBox>("lockInTime")->isChecked());
        Click(Child<QCheckBox>("lockInTime"));
        if (c.locked < 0) {
            // A refused lock must leave no undo entry, and the box must return to clear although
            // it was just clicked.
            EXPECT_EQ(UndoDepth(), depth);
            EXPECT_FALSE(Child<QCheckBox>("lockInTime")->isChecked());
            continue;
        }
        EXPECT_EQ(UndoDepth(), ++depth);
        EXPECT_EQ(UndoLabel(), "Lock in Time");
        // Looked up by frame, since locking may have moved the key. The result is -1 when no key
        // lies there, which the assertion catches before the number is used.
        const int16_t locked = Path().GetKeyPointNumber(c.locked);
        ASSERT_NE(locked, -1);
        EXPECT_TRUE(Path().GetFunctionPoint(locked)->GetLockedInTime());
        EXPECT_TRUE(Child<QCheckBox>("lockInTime")->isChecked());
    }
}

TEST_F(SplineTab, TypedParametersOutsideTheRangeWarnAndRestore)
{
    AddKey(4, 0.25f);
    struct Case
    {
        const char* field;
        const char* typed;
        const char* warning; // empty: committed
        float tension;
        const char* shown;
    };
    // Finite numbers beyond -1 to 1 bring a warning, while inf and nan are dropped silently; all
    // four leave 0.25 in place. Only 0.5 commits, which accounts for the single undo entry at the
    // end.
    const Case cases[] = {
        {"tension", "1.5", "The value must be at most 1.", 0.25f, "0.25"},
        {"tension", "-3", "The value must be at least -1.", 0.25f, "0.25"},
        {"tension", "inf", "", 0.25f, "0.25"},
        {"tension", "nan", "", 0.25f, "0.25"},
        {"tension", "0.5", "", 0.5f, "0.5"},
    };
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each row so that the count below covers this entry alone.
        m_messages.m_texts.clear();
        Type(Edit(c.field), c.typed);
        if (*c.warning) {
            ASSERT_EQ(m_messages.m_texts.size(), 1u);
            EXPECT_EQ(m_messages.m_texts[0], c.warning);
            // After a warning the focus stays in the field, ready for the value to be typed again.
            EXPECT_TRUE(Edit(c.field)->hasFocus());
        } else {
            EXPECT_TRUE(m_messages.m_texts.empty());
        }
        EXPECT_FLOAT_EQ(Point(1).GetTension(), c.tension);
        EXPECT_EQ(Text(c.field), c.shown);
    }
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Change Tension");
}

TEST_F(SplineTab, ScalesAreKeyedRelativeToTheStaticScale)
{
    AddKey(4);
    Peg().SetPegStaticScaleNS(2);
    Peg().SetProportionalScaling(true);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    EXPECT_FALSE(Edit("scaleEW")->isEnabled());
    // The typed scale is divided by the static one before it is keyed: 3 / 2 = 1.5. With
    // proportional scaling on, the east-west key gets the same 1.5.
    Type(Edit("scaleNS"), "3");
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Scale");
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(4), 1.5);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(4), 1.5);

    // A static factor of 0 leaves no key value for a typed scale.
    Peg().SetPegStaticScaleNS(0);
    tab->Refresh();
    Type(Edit("scaleNS"), "2");
    // The entry ends in a message instead of a command, so the depth stays at 1 and the key keeps
    // its 1.5.
    EXPECT_EQ(UndoDepth(), 1);
    ASSERT_EQ(m_messages.m_texts.size(), 1u);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(4), 1.5);
}

TEST_F(SplineTab, RotationIsShownWithTheStaticRotation)
{
    Peg().SetPegStaticRotation(30);
    CSplineTabDlg* tab = Open(0);
    ASSERT_TRUE(tab);
    EXPECT_EQ(Text("rotation"), "30 deg");
    // The field shows the sum of static and keyed rotation, so typing 45 over a static 30 must key
    // 15.
    Type(Edit("rotation"), "45");
    EXPECT_EQ(UndoLabel(), "Rotate");
    EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngle()->ValueAt(0), 15.0);
    EXPECT_EQ(Text("rotation"), "45 deg");
}

TEST_F(SplineTab, PivotAndConstantKeyFrameCommitAtThePointsFrame)
{
    const int16_t point = AddKey(4);
    CSplineTabDlg* tab = Open(point);
    ASSERT_TRUE(tab);
    Type(Edit("pivotEW"), "7");
    EXPECT_EQ(UndoLabel(), "Move Pivot");
    // Read at the frame of the key, as the pivot is committed there and not at the peg's current
    // frame.
    const C3DPoint pivot = Peg().GetPegPivotPointValueAt(4, true);
    EXPECT_FLOAT_EQ(pivot.GetX(), 7.0f);
    EXPECT_EQ(Text("pivotEW"), "7");

    Click(Child<QCheckBox>("constantKeyFrame"));
    EXPECT_EQ(UndoDepth(), 2);
    EXPECT_EQ(UndoLabel(), "Constant Interval");
    EXPECT_TRUE(Point(point).m_constant);
    EXPECT_TRUE(Child<QCheckBox>("constantKeyFrame")->isChecked());
}

TEST_F(SplineTab, SliderPositionsMapToParameters)
{
    // The range -1 to 1 is spread over 0 to 1000, with 0.002 per step. (0.123 + 1) * 500 = 561.5
    // is cut to 561, and back again 562 / 500 - 1 = 0.124.
    EXPECT_EQ(CSplineTabDlg::SliderPosition(0.123f), 561);
    EXPECT_EQ(CSplineTabDlg::SliderPosition(1.0f), 1000);
    EXPECT_EQ(CSplineTabDlg::SliderPosition(-1.0f), 0);
    EXPECT_FLOAT_EQ(CSplineTabDlg::SliderValue(562), 0.124f);

    AddKey(4, 0.123f);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    QSlider* slider = Slider("tensionSlider");
    // Position 561 stands for 0.122 while the key holds 0.123. One key press moves to 562 and
    // commits 0.124, the value of the new position, not the old tension plus a step.
    EXPECT_EQ(slider->value(), 561);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Change Tension");
    EXPECT_FLOAT_EQ(Point(1).GetTension(), 0.124f);
}

TEST_F(SplineTab, SliderDragCommitsOnceOnRelease)
{
    AddKey(3, 0.1f);
    AddKey(6, 0.2f);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    const std::vector<float> before = Tensions();
    Drag(Slider("tensionSlider"), 10);
    // The three moves of the drag must not each leave an entry. One commit at the release lets a
    // single undo restore all tensions.
    EXPECT_EQ(UndoDepth(), 1);
    const std::vector<float> after = Tensions();
    EXPECT_GT(after[1], before[1]);
    EXPECT_FLOAT_EQ(after[2], before[2]);
    EXPECT_FLOAT_EQ(after[1], CSplineTabDlg::SliderValue(Slider("tensionSlider")->value()));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tensions(), before);
}

TEST_F(SplineTab, ShiftDragSetsEveryPointAsOneEntry)
{
    AddKey(3, 0.1f);
    AddKey(6, 0.2f);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    const std::vector<float> before = Tensions();
    SetShift(true);
    Drag(Slider("tensionSlider"), 10);
    SetShift(false);
    EXPECT_EQ(UndoDepth(), 1);
    const float value = CSplineTabDlg::SliderValue(Slider("tensionSlider")->value());
    // The loop takes in the first and last keys as well, although their sliders are disabled when
    // they are selected themselves.
    for (float tension : Tensions())
        EXPECT_FLOAT_EQ(tension, value);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tensions(), before);
}

TEST_F(SplineTab, ShiftReleasedMidDragLeavesTheOtherPoints)
{
    AddKey(3, 0.1f);
    AddKey(6, 0.2f);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    const std::vector<float> before = Tensions();
    // Shift is down for the second move only: stage 0 has it up, stage 1 presses it and stage 2
    // releases it before the last move.
    Drag(Slider("tensionSlider"), 10, [&](int stage) { SetShift(stage == 1); });
    EXPECT_EQ(UndoDepth(), 1);
    const std::vector<float> after = Tensions();
    // Whatever the move with Shift did to the other keys must be gone by the release, since only
    // the state at the end decides how far the change reaches.
    EXPECT_FLOAT_EQ(after[0], before[0]);
    EXPECT_FLOAT_EQ(after[2], before[2]);
    EXPECT_FLOAT_EQ(after[3], before[3]);
    EXPECT_NE(after[1], before[1]);
}

TEST_F(SplineTab, DragWithoutASelectedPointChangesNothing)
{
    AddKey(3, 0.1f);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    const std::vector<float> before = Tensions();
    const std::vector<unsigned char> record = Record(kPeg);
    // Selecting the level as a whole takes the place of the selected point, which leaves the drag
    // no key to change.
    AS_GlobalCellIteratorObservable().SetSelection(Level(kPeg));
    Drag(Slider("tensionSlider"), 10);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_EQ(Tensions(), before);
}

// The add-point dialog answered in turn by each entry; the last cancels
// unless it was accepted before.
TEST_F(SplineTab, AddPointDialogRefusesAndAsksAgain)
{
    // Starting at 4 for 6 frames, the peg shows frames 5 to 10, which are path frames 0 to 5. The
    // path is reset to end on the last of them.
    Peg().SetStartFrame(4);
    Peg().SetPegDuration(6);
    ResetPath(5);
    struct Answer
    {
        const char* frame;
        int type;
        const char* warning; // empty: accepted
    };
    // 4 and 11 lie just outside 5 to 10, and 5 is the first key. A keyframe at 7.5 is refused, but
    // type 0 may lie between whole frames, so the same 7.5 then passes.
    const Answer answers[] = {
        {"4", 0, "Type a frame within the peg's frames."},
        {"11", 0, "Type a frame within the peg's frames."},
        {"5", 1, "The motion path already has a key at that frame."},
        {"7.5", 1, "A keyframe must lie on a whole frame."},
        {"7.5", 0, ""},
    };
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    std::vector<std::string> opened;
    size_t next = 0;
    // Runs from a timer inside the dialog's own event loop and tries again every 10 ms until a
    // modal dialog is up. It captures locals by reference, which works because the click that
    // opens the dialog returns only after the dialog is finished.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        auto* frame = dialog->findChild<QLineEdit*>(QStringLiteral("frame"));
        opened.push_back(frame->text().toStdString());
        // If the dialog opens more often than there are answers, it is cancelled, so the test
        // fails on its checks instead of hanging.
        if (next >= std::size(answers)) {
            dialog->reject();
            return;
        }
        const Answer& a = answers[next++];
        frame->setText(QString::fromLatin1(a.frame));
        dialog->findChild<QComboBox*>(QStringLiteral("type"))->setCurrentIndex(a.type);
        QTest::keyClick(frame, Qt::Key_Return);
        // Armed again only after a refusal. After the accepted answer no dialog follows, and the
        // timer would go on polling for one.
        if (*a.warning)
            QTimer::singleShot(10, answer);
    };
    // The timer must be started before the click, because the click does not return while the
    // dialog is open.
    QTimer::singleShot(10, answer);
    QTest::mouseClick(Child<QToolButton>("addPoint"), Qt::LeftButton);

    ASSERT_EQ(next, std::size(answers));
    EXPECT_EQ(opened.front(), "5");
    // Each refusal asks again with what was typed.
    EXPECT_EQ(opened[1], "4");
    std::vector<std::string> warnings;
    for (const Answer& a : answers)
        if (*a.warning)
            warnings.push_back(a.warning);
    EXPECT_EQ(m_messages.m_texts, warnings);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Add Motion Point");
    ASSERT_EQ(Path().GetPointList().size(), 3u);
    // 7.5 shown, less the start frame 4 and less one, is path frame 2.5.
    EXPECT_DOUBLE_EQ(Path().GetPointList()[1]->m_frame, 2.5);
    EXPECT_FALSE(Path().GetPointList()[1]->GetLockedInTime());
    EXPECT_EQ(Selected(), 1);
}

TEST_F(SplineTab, AddPointAtAnExistingKeySelectsTheFirstPoint)
{
    // Path frame 4 is shown as 5, the frame typed into the dialog below.
    AddKey(4);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    int runs = 0;
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        // The first run types the occupied frame. The second meets the dialog asked again, with
        // the selection now on point 0 rather than on the key at that frame, and cancels it.
        if (runs++ > 0) {
            EXPECT_EQ(Selected(), 0);
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("frame"))->text().toStdString(), "5");
            dialog->reject();
            return;
        }
        auto* frame = dialog->findChild<QLineEdit*>(QStringLiteral("frame"));
        frame->setText(QStringLiteral("5"));
        QTest::keyClick(frame, Qt::Key_Return);
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(10, answer);
    QTest::mouseClick(Child<QToolButton>("addPoint"), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_EQ(Path().GetPointList().size(), 3u);
}

TEST_F(SplineTab, PathOfOnePointCommitsNothing)
{
    // This constructor makes a path with a single key.
    Peg().SetPegMotionPath(new CCatmullCurve(C3DPoint(), 0, C3DPoint(0, 0, 0), Peg().GetPegVelocityBox()));
    CSplineTabDlg* tab = Open(0);
    ASSERT_TRUE(tab);
    for (const char* name : {"frame", "offsetEW", "tension"})
        EXPECT_FALSE(Edit(name)->isEnabled()) << name;
    EXPECT_FALSE(Slider("tensionSlider")->isEnabled());
    EXPECT_EQ(UndoDepth(), 0);
}

TEST_F(SplineTab, NavigationButtonsTriggerTheApplicationsActions)
{
    // The middle point is needed, because only there are all three buttons enabled.
    AddKey(4);
    struct Bound
    {
        const char* button;
        const char* id;
        // Stands in for the application's command, so a triggered signal shows that the click went
        // all the way through. A QAction cannot be copied or moved, so the entries are built in
        // place in a plain array and their addresses stay valid.
        QAction target {nullptr};
    };
    Bound bound[] = {
        {"nextPoint", "navNextSplinePoint"},
        {"previousPoint", "navPrevSplinePoint"},
        {"removePoint", "deleteSplinePoint"},
    };
    UI_Accelerators table;
    std::vector<std::unique_ptr<GUT_Action>> actions;
    for (Bound& b : bound) {
        actions.push_back(std::make_unique<GUT_Action>(QString::fromLatin1(b.id), QKeySequence(), nullptr, b.id));
        actions.back()->Connect(GUT_ActionTarget(&b.target), SLOT(trigger()));
        table.Add(
            QString::fromLatin1(b.id), UI_Accelerators::kScenePlanningMode, QString(), QString(), actions.back().get());
    }
    // Set before the tab opens, so the buttons can find the actions by their ids.
    SUI_TabSupport::SetActionTable(&table);
    CSplineTabDlg* tab = Open(1);
    ASSERT_TRUE(tab);
    for (Bound& b : bound) {
        SCOPED_TRACE(b.id);
        QSignalSpy triggered(&b.target, &QAction::triggered);
        QTest::mouseClick(Child<QToolButton>(b.button), Qt::LeftButton);
        EXPECT_EQ(triggered.count(), 1);
    }
    // The table is a local of this test, so the shared pointer must not outlast it.
    SUI_TabSupport::SetActionTable(nullptr);
}

} // namespace
