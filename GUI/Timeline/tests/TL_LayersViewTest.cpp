/*
 * Drives a layers pane through real Qt events and checks where its rows lie, how a left press
 * changes the selection and where a short name is painted. The fixture fills a scene with three
 * vector levels, connects a layer list to it through the global cell iterator observable and shows
 * the view over that list in a frame. A test presses at a point computed from the row number, then
 * reads the list's selection, the view's capture control and the recorded codes. The current
 * animation set and the observable are global state, so they are set before the list connects and
 * cleared again after the test.
 */
#include "TL_LayersView.h"
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_TestApp.h"
#include "TL_BasicWindowQT.h"
#include "TL_ControlPane.h"
#include "TL_Layer.h"
#include "TL_QTWindowWidget.h"
#include "TL_SelectionText.h"
#include "TL_WebQuibLayerList.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Three drawing rows in a layers pane shown at 160 by 120 pixels.
class LayersPane : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Counting down keeps the indexes still to be visited valid while levels are being
        // removed.
        for (int i = order->GetSize() - 1; i >= 0; --i)
            scene->DeleteLevel(order->GetLevelId(i), false);
        // Adds ids 5102, 5101 and 5100 in that order; the long name belongs to i = 0, the others
        // are "L2" and "L1".
        for (int i = 2; i >= 0; --i) {
            const std::string name = i == 0 ? "Background of the very first panel" : "L" + std::to_string(i);
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name.c_str()), DopeSheetLevelId(5100 + i));
            ASSERT_TRUE(scene->AddLevel(level));
            level->SetCellDrawingId(level->CreateDrawing(UT_String(u"d")), 0, 1);
        }
        order->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable().Initialize(scene, order);
        m_list.ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
        // The tests address rows 0 to 2 directly, so a different number of rows must end the test
        // here.
        ASSERT_EQ(m_list.GetNumberOfLayers(), 3);

        m_frame = std::make_unique<QWidget>();
        m_frame->resize(160, 120);
        m_implementation = new TL_BasicWindowQT;
        m_view.SetImplementation(m_implementation);
        m_view.SetLayerList(&m_list);
        m_view.AddListener(m_codes);
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        Widget()->setGeometry(0, 0, 160, 120);
        m_frame->show();
        QTest::qWaitForWindowExposed(m_frame.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame is destroyed while the view and the list still exist. The list then lets go of
        // the set and the observable before the globals are cleared, so s_pAS does not keep the
        // address of m_set after the fixture is gone.
        m_frame.reset();
        m_list.ConnectToDataSet(nullptr, nullptr, nullptr);
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }
    QWidget* Widget() { return m_implementation->GetWidget(); }
    // Gives the middle of a 19-pixel row: Y(1) is the header height + 19 + 9. Y(3) lies one row
    // below the last one.
    static int Y(int row) { return TL_LayersView::GetHeaderHeight() + row * 19 + 9; }
    void Click(int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseClick(Widget(), Qt::LeftButton, keys, QPoint(x, y));
    }
    std::string Selected() { return tltest::DescribeSelection(m_list.GetSelection()); }

    CAnimationSetObj m_set;
    TL_WebQuibLayerList m_list;
    TL_LayersView m_view;
    tltest::CodeRecorder m_codes;
    std::unique_ptr<QWidget> m_frame;
    TL_BasicWindowQT* m_implementation = nullptr;
};

} // namespace

TEST_F(LayersPane, RowsStackUnderAHeaderAsHighAsTheRuler)
{
    EXPECT_EQ(m_view.GetLayersControl().GetPositionY(), 23);
    EXPECT_EQ(m_view.GetLayersControl().GetMinimalHeight(), 3 * 19);
    EXPECT_EQ(m_view.GetLayersControl().GetWidth(), 160);
    // Row positions count from the top of the layers control, so row 0 is at 0 although the
    // control itself starts at 23.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_list.GetLayer(i)->GetPositionY(), i * 19) << i;
        EXPECT_EQ(m_list.GetLayer(i)->GetWidth(), 160) << i;
    }
}

TEST_F(LayersPane, PressesSelectKeepOrClearTheRows)
{
    struct Case
    {
        std::vector<int> before;
        int y;
        const char* after; // null: the selection stays as it was
        // Whether the press leaves the layers control pressed and the view with a capture control.
        bool holds;
    };
    const Case cases[] = {
        {{}, Y(1), "1*", true}, {{}, Y(2), "2*", true},
        {{0, 2}, Y(2), nullptr, true}, // a selected row keeps a multiple selection
        {{1}, 10, nullptr, false}, // the header
        {{1}, Y(3), "", false}, // below the last row
    };
    for (const Case& c : cases) {
        TL_Selection before;
        for (const int row : c.before)
            before.AddLayer(row);
        m_list.SetSelection(before);
        const std::string start = Selected();
        const std::string after = c.after ? c.after : start;
        // Drops the codes that SetSelection or an earlier case may have caused, so the front code
        // below stems from this click.
        m_codes.m_codes.clear();
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, c.y));
        EXPECT_EQ(Selected(), after) << start << " at " << c.y;
        EXPECT_EQ(m_view.GetLayersControl().IsPressed() && m_view.GetCaptureControl() != nullptr, c.holds)
            << start << " at " << c.y;
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, c.y));
        // Code 0 must come first exactly when the selection is expected to change; otherwise no
        // code, or a different first one, is accepted.
        EXPECT_EQ(!m_codes.m_codes.empty() && m_codes.m_codes.front() == 0, start != after) << start << " at " << c.y;
    }
}

TEST_F(LayersPane, AShortNameEndsAtThePanesRightEdge)
{
    const QImage shot = Widget()->grab().toImage();
    // "L1" drawn right-aligned lies within a few letters of the 2-pixel rule
    // on the right edge, where a left-aligned name would leave the row bare.
    const int rowY = Y(1);
    // Counts pixels that differ from a background sample taken 8 pixels above the middle of the
    // same row. The area is 22 by 11 pixels and ends at x = 156, short of the rule at 158 and 159.
    int ink = 0;
    for (int x = 135; x < 157; ++x)
        for (int y = rowY - 5; y <= rowY + 5; ++y)
            ink += shot.pixel(x, y) != shot.pixel(134, rowY - 8) ? 1 : 0;
    EXPECT_GT(ink, 5);
}
