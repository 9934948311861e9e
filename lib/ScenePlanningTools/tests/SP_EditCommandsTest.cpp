#include "SP_TestWorld.h"

#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CCatmullPoint.h"
#include "CPasteSpecialDlgIntr.h"
#include "CSpline.h"
#include "CameraListWidgetIntr.h"
#include "DB_MemFile.h"
#include "GUT_CmdUI.h"
#include "PL_Clipboard.h"
#include "PR_Preferences.h"
#include "SP_SplinePointClipboardInfo.h"
#include "TL_TimelineCommHandlerQTIntr.h"

#include <QAction>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// The timeline's command handler, counting what reaches it.
class FakeTimelineHandler : public TL_TimelineCommHandlerQTIntr
{
public:
    void OnDelete() override { ++m_deletes; }
    bool IsDeletePossible() override { return true; }
    void OnSelectAll() override { ++m_selectAlls; }
    void OnDeselectAll() override { ++m_deselects; }
    void OnUpdateDeselectAll(GUT_CmdUI* cmdUI) override { cmdUI->SetEnabled(true); }
    int m_deletes = 0;
    int m_selectAlls = 0;
    int m_deselects = 0;
};

class EditCommands : public SP_ManagerWorld
{
protected:
    EditCommands()
    {
        // Keys at frames 0, 5 and 11, the peg moved off the origin.
        C3DFunction& path = *Peg().GetPegMotionPath();
        int16_t number = 0;
        path.AddPoint(false, C3DPoint(10, 5, 0), 5, number, true, false, 0.0);
        Peg().SetOffsetEW(1.0);
        Peg().SetOffsetNS(2.0);
        Peg().SetOffsetFB(3.0);
        m_manager->SetTimelineCommandHandler(&m_timeline);
        m_manager->SelectTool(Tool::kMotionTool);
        Select(kPeg, 4);
        while (Undo().Undo()) { }
    }
    ~EditCommands() override { m_manager->SetTimelineCommandHandler(nullptr); }

    AS_CellIterator& Iterator() { return AS_GlobalCellIteratorObservable(); }
    void SelectKey(int index) { Iterator().SelectSplinePoint(Level(kPeg), index); }
    const C3DFunctionPoint& Key(int i) { return *std::as_const(*Peg().GetPegMotionPath()).GetPointList()[size_t(i)]; }
    static void PutRecord(const void* data, uint32_t size)
    {
        DB_MemFile file;
        file.Write(data, size);
        file.Reset();
        PL_Clipboard::SetData(file, PL_Clipboard::GetSplinePointClipboardFormat());
    }
    std::optional<SP_SplinePointClipboardInfo> Clipboard()
    {
        DB_MemFile file;
        if (!PL_Clipboard::GetData(file, PL_Clipboard::GetSplinePointClipboardFormat()))
            return std::nullopt;
        std::vector<char> bytes(file.GetLength());
        file.Reset();
        file.Read(bytes.data(), uint32_t(bytes.size()));
        return SP_SplinePointClipboardInfo::FromBytes(bytes.data(), bytes.size());
    }
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        while (Undo().Redo()) { }
        return steps;
    }

    FakeTimelineHandler m_timeline;
};

// The first key's record holds the peg's values at its first frame, the
// position with the peg's offsets, and the key's own tension, continuity
// and bias.
TEST_F(EditCommands, CopyingTheFirstKeyStoresItsFrameValues)
{
    auto* key = dynamic_cast<CCatmullPoint*>(Peg().GetPegMotionPath()->GetFunctionPoint(0));
    ASSERT_NE(key, nullptr);
    key->SetTension(0.25f);
    SelectKey(0);
    m_manager->copy();
    const std::optional<SP_SplinePointClipboardInfo> info = Clipboard();
    ASSERT_TRUE(info);
    const float expected[] = {1, 2, 3, 0.25f, 0, 0, 1, 0, 0, 0, 1, 1};
    const float got[] = {info->m_x, info->m_y, info->m_z, info->m_tension, info->m_continuity, info->m_bias,
        info->m_pivotX, info->m_pivotY, info->m_pivotZ, info->m_rotation, info->m_scaleEW, info->m_scaleNS};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
}

// A key free in time is copied where the path's sampling put it, between
// two frames, with its own position and tension.
TEST_F(EditCommands, CopyingAKeyFreeInTimeReadsItWhereItLies)
{
    C3DFunction& path = *Peg().GetPegMotionPath();
    int16_t number = 0;
    path.AddPoint(false, C3DPoint(20, 8, 4), 7.5, number, false, false, 0.0);
    auto* key = dynamic_cast<CCatmullPoint*>(path.GetFunctionPoint(number));
    ASSERT_NE(key, nullptr);
    ASSERT_FALSE(key->GetLockedInTime());
    key->SetTension(0.5f);
    SelectKey(2);
    ASSERT_EQ(Iterator().GetSelectedSplinePoint(), key);
    m_manager->copy();
    const std::optional<SP_SplinePointClipboardInfo> info = Clipboard();
    ASSERT_TRUE(info);
    EXPECT_FLOAT_EQ(info->m_x, 21.0f);
    EXPECT_FLOAT_EQ(info->m_y, 10.0f);
    EXPECT_FLOAT_EQ(info->m_z, 7.0f);
    EXPECT_FLOAT_EQ(info->m_tension, 0.5f);
    // Where sampling put the key: between two frames.
    ASSERT_NE(std::trunc(key->m_frame), key->m_frame);
    EXPECT_FLOAT_EQ(info->m_rotation, float(Peg().GetPegRotationAngleValueAt(key->m_frame)));
}

// Copy works on every key; cut and delete only on a key inside the path.
TEST_F(EditCommands, CutAndDeleteAreDisabledAtTheEnds)
{
    for (int index : {0, 1, 2}) {
        SelectKey(index);
        GUT_CmdUI copy, cut, clear;
        m_manager->updateCopy(&copy);
        m_manager->updateCut(&cut);
        m_manager->OnUpdateClear(&clear);
        EXPECT_TRUE(copy.IsEnabled()) << index;
        EXPECT_EQ(cut.IsEnabled(), index == 1) << index;
        EXPECT_EQ(clear.IsEnabled(), index == 1) << index;
        m_manager->cut();
        EXPECT_EQ(std::as_const(*Peg().GetPegMotionPath()).GetPointList().size(), index == 1 ? 2u : 3u) << index;
        while (Undo().Undo()) { }
    }
}

// From the peg the first key forwards and the last backwards; a step past
// either end stays on it; a path without keys selects nothing.
TEST_F(EditCommands, SteppingThroughTheKeys)
{
    const struct
    {
        int from; // -1: the peg
        int delta;
        int expected;
    } cases[] = {{-1, 1, 0}, {-1, -1, 2}, {0, 1, 1}, {1, -1, 0}, {2, 1, 2}, {0, -1, 0}, {-1, 5, 2}};
    for (const auto& c : cases) {
        if (c.from < 0)
            Select(kPeg, 4);
        else
            SelectKey(c.from);
        m_manager->NavigateSplinePoints(c.delta);
        ASSERT_EQ(Iterator().GetSelectionType(), AS_CellIterator::kSplinePointSelection) << c.from << c.delta;
        EXPECT_EQ(Iterator().GetSelectedSplinePointIndex(), c.expected) << c.from << " " << c.delta;
    }
    Peg().GetPegMotionPath()->clearAllPoints();
    Select(kPeg, 4);
    m_manager->OnNextSplinePoint();
    EXPECT_EQ(Iterator().GetSelectionType(), AS_CellIterator::kPegSelection);
}

// Flipping a peg keys the negated scale at the frame (a new key, or the
// key already there); a second flip gives the value back. Each flip is one
// step. The scale curve ends on a hold, which snapping keeps: on the cycle's
// last frame the flipped key is that frame's own and stays as flipped.
TEST_F(EditCommands, FlippingTwiceRestores)
{
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = true;
    m_manager->SelectTool(Tool::kSelectTool);
    for (int frame : {4, 11}) {
        SCOPED_TRACE(frame);
        Peg().SetPegScaleEW(new CSpline(1.0f, 0, 1.0, 11, 1.0, true));
        Select(kPeg, frame);
        const double before = Peg().GetPegScaleEWValueAt(frame);
        m_manager->OnElementFlipHorizontal();
        EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(frame), -before);
        EXPECT_GE(Peg().GetPegScaleEW()->GetKeyPointNumber(frame), 0);
        m_manager->OnElementFlipHorizontal();
        EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(frame), before);
        EXPECT_EQ(UndoSteps(), 2);
        while (Undo().Undo()) { }
    }
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = false;
}

// Keys by tool: the static transform keys nothing; the motion tool keys
// nothing on a key free in time.
TEST_F(EditCommands, KeyframesFollowTheTool)
{
    const struct
    {
        Tool tool;
        bool freeKeySelected;
        int steps;
    } cases[] = {{Tool::kStaticTransformTool, false, 0}, {Tool::kSelectTool, false, 1}, {Tool::kMotionTool, true, 0},
        {Tool::kRotateTool, false, 1}};
    for (const auto& c : cases) {
        m_manager->SelectTool(c.tool);
        Select(kPeg, 7);
        if (c.freeKeySelected) {
            Peg().GetPegMotionPath()->GetFunctionPoint(1)->SetLockInTime(false);
            SelectKey(1);
        }
        m_manager->OnAddBothKeyframe();
        EXPECT_EQ(UndoSteps(), c.steps) << int(c.tool);
        while (Undo().Undo()) { }
        Peg().GetPegMotionPath()->GetFunctionPoint(1)->SetLockInTime(true);
    }
}

// A record from any process pastes only when it is 48 bytes of finite
// numbers; anything else leaves the key as it was.
TEST_F(EditCommands, PasteTakesOnlyWholeFiniteRecords)
{
    SP_SplinePointClipboardInfo good;
    good.m_x = 7.0f;
    good.m_y = 8.0f;
    good.m_z = 9.0f;
    const auto bytes = good.ToBytes();
    const auto with = [&bytes](size_t at, float value) {
        auto changed = bytes;
        std::memcpy(changed.data() + at, &value, sizeof value);
        return std::vector<char>(changed.begin(), changed.end());
    };
    const struct
    {
        const char* name;
        std::vector<char> record;
        bool pasted;
    } cases[] = {
        {"whole", std::vector<char>(bytes.begin(), bytes.end()), true},
        {"short", std::vector<char>(bytes.begin(), bytes.end() - 1), false},
        {"long",
            [&] {
                auto v = std::vector<char>(bytes.begin(), bytes.end());
                v.push_back(0);
                return v;
            }(),
            false},
        {"empty", {}, false},
        {"nan", with(4, std::numeric_limits<float>::quiet_NaN()), false},
        {"infinite bias", with(20, std::numeric_limits<float>::infinity()), false},
        {"infinite scale", with(44, -std::numeric_limits<float>::infinity()), false},
    };
    for (const auto& c : cases) {
        SelectKey(1);
        const C3DPoint before = Key(1).m_position;
        PutRecord(c.record.data(), uint32_t(c.record.size()));
        m_manager->paste();
        const C3DPoint after = Key(1).m_position;
        if (c.pasted) {
            EXPECT_FLOAT_EQ(after.GetX(), 6.0f) << c.name;
            EXPECT_FLOAT_EQ(after.GetY(), 6.0f) << c.name;
            EXPECT_FLOAT_EQ(after.GetZ(), 6.0f) << c.name;
        } else {
            EXPECT_EQ(after, before) << c.name;
            EXPECT_EQ(UndoSteps(), 0) << c.name;
        }
        while (Undo().Undo()) { }
    }
    // A position that leaves the float range once the peg's offset is taken
    // off pastes nothing either.
    Peg().SetOffsetEW(-3.0e38);
    SelectKey(1);
    const C3DPoint before = Key(1).m_position;
    good.m_x = 3.0e38f;
    const auto huge = good.ToBytes();
    PutRecord(huge.data(), uint32_t(huge.size()));
    m_manager->paste();
    EXPECT_EQ(Key(1).m_position, before);
    EXPECT_EQ(UndoSteps(), 0);
}

// The key's Paste Special dialog: it writes its choice into the paste
// settings while it runs and accepts or cancels.
class PointPasteDialog : public CPasteSpecialDlgIntr
{
public:
    void SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase*, bool) override { m_spec = spec; }
    int Exec() override
    {
        if (m_spec)
            *m_spec = m_choice;
        return m_result = m_accept ? 1 : 0;
    }
    int Result() const override { return m_result; }
    void Show() override { }
    void Hide() override { }
    bool IsVisible() override { return false; }

    SP_SplinePointPasteSpec m_choice;
    bool m_accept = true;
    int m_result = 0;
    SP_SplinePointPasteSpec* m_spec = nullptr;
};

// Paste Special of a key applies only the parts the dialog chose, at the
// key's frame, as one step; a cancelled dialog pastes nothing.
TEST_F(EditCommands, PasteSpecialOfAKeyAppliesTheChosenParts)
{
    SP_SplinePointClipboardInfo record;
    record.m_x = 50.0f;
    record.m_tension = 0.5f;
    record.m_rotation = 33.0f;
    record.m_scaleEW = 3.0f;
    record.m_scaleNS = 7.0f;
    const auto bytes = record.ToBytes();
    PutRecord(bytes.data(), uint32_t(bytes.size()));
    PointPasteDialog dialog;
    dialog.m_choice.m_tension = true;
    dialog.m_choice.m_rotation = true;
    dialog.m_choice.m_scaleEW = true;
    SelectKey(1);
    const C3DPoint position = Key(1).m_position;
    const double scaleNS = Peg().GetPegScaleNSValueAt(5);
    const std::vector<unsigned char> before = Record(kPeg);

    dialog.m_accept = false;
    m_manager->OnEditPasteSpecial(&dialog);
    EXPECT_EQ(Record(kPeg), before);
    EXPECT_EQ(UndoSteps(), 0);

    dialog.m_accept = true;
    m_manager->OnEditPasteSpecial(&dialog);
    EXPECT_FLOAT_EQ(dynamic_cast<const CCatmullPoint&>(Key(1)).GetTension(), 0.5f);
    EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngleValueAt(5), 33.0);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(5), 3.0);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(5), scaleNS);
    EXPECT_EQ(Key(1).m_position, position);
    EXPECT_EQ(UndoSteps(), 1);
    Undo().Undo();
    EXPECT_EQ(Record(kPeg), before);
}

// Ctrl+C on a scene view with the last key selected, then Ctrl+V with the
// middle one: the middle key takes the last one's place.
TEST_F(EditCommands, CopyAndPasteAPointByKeys)
{
    QAction copy(m_top.get()), paste(m_top.get());
    copy.setShortcut(QKeySequence::Copy);
    paste.setShortcut(QKeySequence::Paste);
    copy.setShortcutContext(Qt::WidgetShortcut);
    paste.setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(&copy, &QAction::triggered, m_manager.get(), &SP_ScenePlanningToolManager::copy);
    QObject::connect(&paste, &QAction::triggered, m_manager.get(), &SP_ScenePlanningToolManager::paste);
    m_top->addAction(&copy);
    m_top->addAction(&paste);
    m_top->show();
    m_top->activateWindow();
    m_top->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_top.get()));
    SelectKey(2);
    QTest::keyClick(m_top.get(), Qt::Key_C, Qt::ControlModifier);
    SelectKey(1);
    QTest::keyClick(m_top.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Key(1).m_position, Key(2).m_position);
    EXPECT_EQ(UndoSteps(), 1);
    // The keys are let go: later tests read the live keyboard.
    QTest::keyRelease(m_top.get(), Qt::Key_Control);
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
}

// Each display toggle inverts its setting and redraws the views (peg-only
// mode redraws nothing); its update slot says which way it goes next and
// checks the item while on, except the menu variants.
TEST_F(EditCommands, DisplayTogglesInvertTheirSetting)
{
    using M = SP_ScenePlanningToolManager;
    const struct
    {
        const char* name;
        void (M::*command)();
        void (M::*update)(GUT_CmdUI*);
        bool (SPO_SettingsMgr::*setting)() const;
        bool redraws;
        bool checks;
    } cases[] = {
        {"all pegs", &M::OnShowAllPegs, &M::OnUpdateShowAllPegs, &SPO_SettingsMgr::DisplayAllPegs, true, true},
        {"ghosts", &M::OnShowPegGhosts, &M::OnUpdateShowPegGhosts, &SPO_SettingsMgr::DisplayPegGhosts, true, true},
        {"ghosts menu", &M::OnShowPegGhostsMenu, &M::OnUpdateShowPegGhostsMenu, &SPO_SettingsMgr::DisplayPegGhosts,
            true, false},
        {"pivot path", &M::OnShowPivotPath, &M::OnUpdateShowPivotPath, &SPO_SettingsMgr::DisplayPivotPath, true, true},
        {"pivot path menu", &M::OnShowPivotPathMenu, &M::OnUpdateShowPivotPathMenu, &SPO_SettingsMgr::DisplayPivotPath,
            true, false},
        {"arms", &M::OnShowElementsArms, &M::OnUpdateShowElementsArms, &SPO_SettingsMgr::ShowElementArms, true, true},
        {"arms menu", &M::OnShowElementsArmsMenu, &M::OnUpdateShowElementsArmsMenu, &SPO_SettingsMgr::ShowElementArms,
            true, false},
        {"frames", &M::OnShowFrames, &M::OnUpdateShowFrames, &SPO_SettingsMgr::DisplayPegTicks, true, true},
        {"effects", &M::OnDisableAllEffects, &M::OnUpdateDisableAllEffects, &SPO_SettingsMgr::DisableAllEffects, true,
            true},
        {"peg only", &M::OnPegOnlyMode, &M::OnUpdatePegOnlyMode, &SPO_SettingsMgr::IsPegOnlyMode, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            const bool was = (m_settings.*c.setting)();
            GUT_CmdUI before;
            (m_manager.get()->*c.update)(&before);
            const int redraws = m_top->m_invalidations;
            (m_manager.get()->*c.command)();
            EXPECT_EQ((m_settings.*c.setting)(), !was);
            EXPECT_EQ(m_top->m_invalidations - redraws, c.redraws ? 1 : 0);
            GUT_CmdUI after;
            (m_manager.get()->*c.update)(&after);
            EXPECT_TRUE(after.IsEnabled());
            EXPECT_EQ(after.IsChecked(), c.checks && !was);
            EXPECT_FALSE(after.GetText() == before.GetText() && c.command != &M::OnShowAllPegs);
        }
    }
}

// Delete, select all and deselect of cells go to the timeline.
TEST_F(EditCommands, CellCommandsGoToTheTimeline)
{
    Iterator().SetSelection(AS_COVisIdx::kAllGroup, 0, 0, 3, 1);
    m_manager->OnClear();
    m_manager->selectAll();
    m_manager->deselect();
    EXPECT_EQ(m_timeline.m_deletes, 1);
    EXPECT_EQ(m_timeline.m_selectAlls, 1);
    EXPECT_EQ(m_timeline.m_deselects, 1);
}

// The list names the default camera first; choosing the current camera
// does nothing, another one makes it current in one step.
// The tool bar's list as a model of rows; a choice as the user's is
// announced, the program's own settings are not.
class CameraRows : public CameraListWidgetIntr
{
public:
    void clear() override
    {
        m_rows.clear();
        m_current = -1;
    }
    void insertItem(const UT_String& name) override { m_rows.push_back(name); }
    int count() const override { return int(m_rows.size()); }
    void setCurrentItem(unsigned long index) override { m_current = index < m_rows.size() ? int(index) : -1; }
    int currentItem() const override { return m_current; }
    std::vector<UT_String> cameraList() override { return m_rows; }
    void UserChose(int row)
    {
        setCurrentItem((unsigned long)row);
        Q_EMIT selectionChanged();
    }

    std::vector<UT_String> m_rows;
    int m_current = -1;
};

TEST_F(EditCommands, CameraListChoosesTheCurrentCamera)
{
    CameraRows list;
    m_manager->SetCameraList(&list);
    ASSERT_GE(list.count(), 2);
    CDopeSheetObj* scene = Scene();
    int row = -1;
    for (int i = 0; i < list.count(); ++i)
        if (list.m_rows[size_t(i)] == Camera().GetDecoratedLevelName())
            row = i;
    ASSERT_GT(row, 0);
    list.UserChose(row);
    EXPECT_EQ(scene->GetCurrentCamera(), &Camera());
    EXPECT_EQ(UndoSteps(), 1);
    m_manager->OnDropdownCameraList();
    EXPECT_EQ(list.currentItem(), row);
    m_manager->OnSelectionChangedCameraList();
    EXPECT_EQ(UndoSteps(), 1);
    m_manager->SetCameraList(nullptr);
}

} // namespace
