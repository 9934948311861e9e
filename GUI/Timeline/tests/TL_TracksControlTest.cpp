/*
 * Drives the timeline's tracks control with mouse gestures and checks what it does to the
 * selection, the current frame and the layer list. TracksGestures uses a real scene, whose levels
 * reach the control through a layer list connected to the global cell iterator observable.
 * TracksEdges replaces that list with one that records the edits asked of it, so stretching,
 * handle dragging and dropping can be compared as text. Cells are 16 pixels wide and rows 19
 * pixels high throughout, and the coordinates in the cases are worked out from those sizes.
 */
#include "TL_TracksControl.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DD_DropMode.h"
#include "PR_Preferences.h"
#include "TL_CameraLayer.h"
#include "TL_ControlPane.h"
#include "TL_DragObject.h"
#include "TL_EffectLayer.h"
#include "TL_SelectionText.h"
#include "TL_TestWindow.h"
#include "TL_WebQuibLayerList.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tltest::PaneHost;

// Three drawing rows exposed over frames 0 to 9, in tracks of 16-pixel
// cells at the pane's origin.
class TracksGestures : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Clears out the levels the new scene came with. It goes from the end because each
        // deletion moves the later indices down.
        for (int i = order->GetSize() - 1; i >= 0; --i)
            scene->DeleteLevel(order->GetLevelId(i), false);
        for (int i = 2; i >= 0; --i) {
            const UT_String name(("L" + std::to_string(i)).c_str());
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(name, DopeSheetLevelId(5000 + i));
            ASSERT_TRUE(scene->AddLevel(level));
            const DopeSheetDrawingId drawing = level->CreateDrawing(UT_String(u"d"));
            for (unsigned f = 0; f < 10; ++f)
                level->SetCellDrawingId(drawing, f, 1);
        }
        order->UpdateVisibleLevels();
        // The observable gets its scene and order before the list connects to it, and the list has
        // its layers before the control is given the list.
        AS_GlobalCellIteratorObservable().Initialize(scene, order);
        m_list.ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
        ASSERT_EQ(m_list.GetNumberOfLayers(), 3);
        m_tracks.SetLayerList(&m_list);
        m_tracks.SetCellWidth(16);
        m_tracks.SetSize(16 * 20, 3 * 19);
        // The host is larger than the 320 by 57 pixel tracks, which leaves room to press beside
        // and below them.
        m_host = std::make_unique<PaneHost>(m_tracks, 400, 100);
        m_oldMode = PR_Preferences::GetInstance().m_oldTimelineSelection;
    }
    void TearDown() override
    {
        // The preferences and the observable are global and outlive the fixture. The setting is
        // put back, the host goes while the control it shows still exists, and the list is
        // disconnected before the observable loses its scene.
        PR_Preferences::GetInstance().m_oldTimelineSelection = m_oldMode;
        m_host.reset();
        m_list.ConnectToDataSet(nullptr, nullptr, nullptr);
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }
    static int X(int cell) { return cell * 16 + 5; }
    static int Y(int row) { return row * 19 + 5; }
    // Gives the selection as text: "1:3+1*" has row 1 with one cell starting at cell 3, and a row
    // number without cells, as in "0*", is a whole row.
    std::string Selected() { return tltest::DescribeSelection(m_list.GetSelection()); }

    CAnimationSetObj m_set;
    TL_WebQuibLayerList m_list;
    TL_TracksControl m_tracks {nullptr, 16};
    std::unique_ptr<PaneHost> m_host;
    bool m_oldMode = false;
};

} // namespace

TEST_F(TracksGestures, AClickSelectsItsCellAndMovesTheCurrentFrame)
{
    m_host->Click(X(3), Y(1));
    EXPECT_EQ(Selected(), "1:3+1*");
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 3);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsLevelSelected(DopeSheetLevelId(5001)));
    EXPECT_EQ(m_tracks.GetAnchorRow(), 1);
    EXPECT_EQ(m_tracks.GetAnchorCell(), 3);
}

TEST_F(TracksGestures, ARangeDraggedAcrossRowsOrBackwardsStaysInItsRow)
{
    struct Case
    {
        int fromCell;
        int toCell;
        int toRow;
        const char* selected;
    };
    // Ranges include both ends, so cells 2 to 6 count 5 in either direction, and releasing in
    // another row changes nothing. Dragging to cell -3 stops at 0, which gives cells 0 to 4.
    // Dragging to cell 40 stops at 19, the last of the 20 cells in the control's width, although
    // the drawings end at frame 9.
    const Case cases[] = {
        {2, 6, 2, "0:2+5*"},
        {6, 2, 0, "0:2+5*"},
        {4, -3, 1, "0:0+5*"},
        {1, 40, 0, "0:1+19*"},
    };
    for (const Case& c : cases) {
        // A press on a selected cell would start a drag of the selection.
        m_list.SetSelection(TL_Selection());
        m_host->Press(X(c.fromCell), Y(0));
        m_host->Move(X(c.toCell), Y(c.toRow));
        m_host->Release(X(c.toCell), Y(c.toRow));
        EXPECT_EQ(Selected(), c.selected) << c.fromCell << " to " << c.toCell;
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), c.fromCell) << "the anchor frame";
    }
}

TEST_F(TracksGestures, APressOutsideTheTracksClears)
{
    // The first point is 2 pixels below the three rows, the second 3 pixels right of the last
    // cell. Both still lie inside the host. A cell is selected before each press so that there is
    // something to clear.
    for (const QPoint at : {QPoint(X(3), 3 * 19 + 2), QPoint(16 * 20 + 3, Y(1))}) {
        m_host->Click(X(3), Y(1));
        ASSERT_EQ(Selected(), "1:3+1*");
        m_host->Click(at.x(), at.y());
        EXPECT_EQ(Selected(), "") << at.x() << "," << at.y();
        EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsEmptySelection());
    }
}

TEST_F(TracksGestures, ShiftClickExtendsTheRangeOrTheRowsByTheOldSelectionSetting)
{
    m_host->Click(X(2), Y(0));
    m_host->Click(X(7), Y(2), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "0:2+6*") << "the range grows in its anchor row";

    PR_Preferences::GetInstance().m_oldTimelineSelection = true;
    m_host->Click(X(2), Y(0));
    EXPECT_EQ(Selected(), "0*") << "a click selects the row";
    m_host->Click(X(5), Y(2), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "0* 1 2") << "shift takes the rows in between";
    // Row 3 does not exist, so this press lands below the tracks and clears the row selection
    // before the alternate key is tried.
    m_host->Click(X(5), Y(3));
    m_host->Click(X(5), Y(1), Qt::AltModifier);
    EXPECT_EQ(Selected(), "1:5+1*") << "the alternate key still selects frames";
}

TEST_F(TracksGestures, PaintsRowsGridAndMarker)
{
    // Past the bars, which end at frame 9.
    m_tracks.SetCurrentFrame(12, true);
    const QImage image = m_host->Widget()->grab().toImage();
    // Cell 12 starts at x 192 and the marker covers x 198 to 200, so x 203 in the same cell must
    // differ. Pixels are compared with each other and not with fixed colours, so the test does not
    // depend on the colours in use.
    const QColor marker = image.pixelColor(12 * 16 + 7, 30);
    EXPECT_EQ(image.pixelColor(12 * 16 + 6, 30), marker) << "three lines wide";
    EXPECT_EQ(image.pixelColor(12 * 16 + 8, 30), marker);
    EXPECT_NE(image.pixelColor(12 * 16 + 11, 30), marker) << "the current-frame marker";
    // Cell 11 spans x 176 to 191, so its last column is compared with its middle. The next check
    // does the same for y 18, the last line of row 0.
    EXPECT_NE(image.pixelColor(11 * 16 + 15, 40), image.pixelColor(11 * 16 + 8, 40)) << "a cell's right edge";
    EXPECT_NE(image.pixelColor(11 * 16 + 8, 18), image.pixelColor(11 * 16 + 8, 12)) << "a row's bottom line";
}

namespace {

// Rows made in the test, with the list's edits recorded.
class TcRecordingList : public TL_WebQuibLayerList
{
public:
    int GetNumberOfLayers() const override { return int(m_rows.size()); }
    TL_Layer* GetLayer(int position) override
    {
        return position >= 0 && position < int(m_rows.size()) ? m_rows[size_t(position)].get() : nullptr;
    }
    TL_Selection GetSelection() const override { return m_selection; }
    void SetSelection(const TL_Selection& selection) override { m_selection = selection; }
    // Smaller than the 20 frames reported below. The drop test relies on the difference to show
    // which of the two limits a drop obeys.
    int GetMaxNumberOfFrames() const override { return 10; }
    int GetNumberOfFrames(bool) const override { return 20; }
    void DragStretchSelectionFromEnd(int frame, PL_Keyboard::Flags) override { Record("end", frame); }
    void DragStretchSelectionFromStart(int frame, PL_Keyboard::Flags) override { Record("start", frame); }
    void DragHandle(int frame, PL_Keyboard::Flags) override { Record("handle", frame); }
    void DropStretchSelectionFromEnd(int frame, PL_Keyboard::Flags) override { Record("drop end", frame); }
    void DropStretchSelectionFromStart(int frame, PL_Keyboard::Flags) override { Record("drop start", frame); }
    void DropHandle(int frame, PL_Keyboard::Flags) override { Record("drop handle", frame); }
    // Accepts whatever it is asked, so a refused drop in the tests is the control's own decision.
    bool TestExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, bool) const override
    {
        return true;
    }
    void ExternalMoveOnTrack(
        TL_DragObject&, DD_DropMode&, int row, PL_Keyboard::Flags, int frame, int, bool own) override
    {
        Record("drop on " + std::to_string(row) + (own ? " own" : ""), frame);
    }
    int GetDragObjectNumberOfFrames(TL_DragObject&) const override { return 2; }

    void Record(const std::string& what, int frame) { m_calls.push_back(what + " " + std::to_string(frame)); }

    std::vector<std::unique_ptr<TL_Layer>> m_rows;
    TL_Selection m_selection;
    std::vector<std::string> m_calls;
};

// A window whose drag is under way.
class TcDraggingWindow : public tltest::RecordingImplementation
{
public:
    TL_DragObject* GetDragObject() override { return &m_object; }
    DD_DropMode* GetDropMode() override { return &m_mode; }
    void SetDragSupport(uint32_t mask) override { m_support = mask; }

    TL_DragObject m_object;
    DD_DropMode m_mode;
    // Starts at a value that no check expects, so a control that never called SetDragSupport would
    // fail the test.
    uint32_t m_support = 99;
};

class TcPlainPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

// A camera row over frames 2 to 5 (a stretchable bar), an effect row of
// the same frames whose duration handle ends frame 3, and a camera row
// without frames.
class TracksEdges : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        const UT_String name("row");
        // The 2 and 4 are the first frame and the number of frames. At 16 pixels a cell, the bar
        // reaches from x 32 to x 96.
        m_list.m_rows.push_back(std::make_unique<TL_CameraLayer>(nullptr, name, 1, true, false, false, true, 2, 4, 0,
            0x00C0C0C0, false, 0, UT_String(), false, false, nullptr));
        m_list.m_rows.push_back(std::make_unique<TL_EffectLayer>(nullptr, name, 1, true, false, false, true, 2, 4, 0,
            0x00C0C0C0, false, 0, UT_String(), false, nullptr, 2, false, false));
        m_list.m_rows.push_back(std::make_unique<TL_CameraLayer>(nullptr, name, 1, true, false, false, true, 2, 0, 0,
            0x00C0C0C0, false, 0, UT_String(), false, false, nullptr));
        m_tracks.SetLayerList(&m_list);
        m_tracks.SetSize(16 * 20, 3 * 19);
    }

    // Declared before the control that points to it, so it is destroyed after the control.
    TcRecordingList m_list;
    TL_TracksControl m_tracks {nullptr, 16};
};

} // namespace

TEST_F(TracksEdges, PressesWithinTwoPixelsStretchOrDragTheHandle)
{
    PaneHost host(m_tracks, 400, 100);
    struct Case
    {
        int row;
        int x;
        bool selected;
        const char* calls;
    };
    // Cells of 16 pixels: the bar's start edge at 32, its end edge at 96,
    // the effect's handle at 64. A selected cell under the pointer does not
    // stop a stretch; it makes a press beside the edges the start of a drag
    // of the selection.
    const Case cases[] = {
        {0, 94, true, "end 8|drop end 8"},
        {0, 98, true, "end 8|drop end 8"},
        {0, 99, true, ""},
        {0, 32, true, "start 8|drop start 8"},
        {0, 29, false, ""},
        {1, 66, false, "handle 8|drop handle 8"},
        {1, 66, true, ""},
        {2, 32, false, ""},
    };
    for (const Case& c : cases) {
        TL_Selection selection;
        if (c.selected)
            selection.AddLayer(c.row, TL_CellsSelection(0, 10));
        m_list.SetSelection(selection);
        m_list.m_calls.clear();
        // The end edge at 96 is caught from 94 and from 98, but 99 is 3 pixels away and misses, as
        // does 29 for the start edge at 32. At 66 the handle is caught only while the cell is not
        // selected. The last row has no frames and so no edge at 32.
        host.Press(c.x, c.row * 19 + 5);
        // x 130 lies in cell 8, as 130 / 16 is 8 and a bit. The move must report that frame once
        // as a stretch and the release once as a drop.
        host.Move(130, c.row * 19 + 5);
        host.Release(130, c.row * 19 + 5);
        std::string calls;
        for (const std::string& call : m_list.m_calls)
            calls += (calls.empty() ? "" : "|") + call;
        EXPECT_EQ(calls, c.calls) << c.row << " @" << c.x;
    }
}

TEST_F(TracksEdges, ADropBeyondTheListsFramesLandsOnItsLastFrame)
{
    TcPlainPane pane;
    auto* window = new TcDraggingWindow;
    pane.SetImplementation(window);
    m_tracks.SetBasicWindow(&pane);
    struct Case
    {
        int x;
        const char* call;
    };
    // x 50 is cell 3 and is passed on as it is. x 242 is cell 15, which exists in the control but
    // lies beyond the list's maximum of 10 frames, so the drop lands on frame 9. The y of 23 is in
    // row 1, and the missing "own" in the text shows that the drag is not taken for the control's
    // own.
    const Case cases[] = {{16 * 3 + 2, "drop on 1 3"}, {16 * 15 + 2, "drop on 1 9"}};
    for (const Case& c : cases) {
        m_list.m_calls.clear();
        // The handlers are called directly, with no host. The control learns of the drag through
        // the pane's window, which hands out a drag object.
        m_tracks.OnContinueMouseOperation(c.x, 19 + 4, PL_Keyboard::Flags(false), nullptr);
        EXPECT_EQ(window->m_support, 2u) << "a copy offered";
        m_tracks.OnLeftButtonUp(c.x, 19 + 4, PL_Keyboard::Flags(false), nullptr);
        ASSERT_EQ(m_list.m_calls.size(), 1u);
        EXPECT_EQ(m_list.m_calls[0], c.call);
    }
    // y 95 is well below the rows, which end at 57, so the offer of 2 from the last case must be
    // withdrawn.
    m_tracks.OnContinueMouseOperation(16 * 3, 19 * 5, PL_Keyboard::Flags(false), nullptr);
    EXPECT_EQ(window->m_support, 0u) << "below the rows nothing is offered";
    m_tracks.OnPauseMouseOperation(nullptr);
    // The control belongs to the fixture and outlives the local pane, so it must let go of the
    // pane before the test returns.
    m_tracks.SetBasicWindow(nullptr);
    pane.SetImplementation(nullptr);
}
