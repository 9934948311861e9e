/*
 * Exercises a tracks view through a real Qt window: zooming, frame prompts, resizing and a click
 * on the ruler. The fixture fills a scene with three levels, connects a layer list to it and hands
 * that list to the view, whose back end records prompts and answers them with a number the test
 * picks. Data runs from scene to list to view, so setup connects them in that order. Teardown lets
 * go of the shared global set and cell iterator before the fixture's members are destroyed.
 */
#include "TL_TracksView.h"
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_TestApp.h"
#include "TL_BasicWindowQT.h"
#include "TL_ControlPane.h"
#include "TL_QTWindowWidget.h"
#include "TL_WebQuibLayerList.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The Qt back end with its number prompt answered by the test.
class PromptedWindow : public TL_BasicWindowQT
{
public:
    bool ShowIntegerInputDialog(
        const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value) override
    {
        m_title = title.ToQString().toStdString();
        m_prompt = prompt.ToQString().toStdString();
        m_minimum = minimum;
        m_maximum = maximum;
        // Read before the next line overwrites it: `value` carries the proposed number in and the
        // answer out.
        m_initial = value;
        value = m_answer;
        // Zero or less stands for a cancelled dialog. `value` has been written even then, so the
        // caller has to go by the result.
        return m_answer > 0;
    }
    int m_answer = 0;
    std::string m_title;
    std::string m_prompt;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_initial = 0;
};

// Three drawing rows over frames 0 to 9 in a tracks pane 300 pixels wide.
class TracksPane : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        // A global pointer to a member of the fixture, which is why TearDown sets it back to null
        // before that member goes away.
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Runs from the last index down, so a deletion does not shift the levels still to be
        // deleted.
        for (int i = order->GetSize() - 1; i >= 0; --i)
            scene->DeleteLevel(order->GetLevelId(i), false);
        for (int i = 2; i >= 0; --i) {
            const UT_String name(("L" + std::to_string(i)).c_str());
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(name, DopeSheetLevelId(5200 + i));
            ASSERT_TRUE(scene->AddLevel(level));
            const DopeSheetDrawingId drawing = level->CreateDrawing(UT_String(u"d"));
            for (unsigned f = 0; f < 10; ++f)
                level->SetCellDrawingId(drawing, f, 1);
        }
        order->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable().Initialize(scene, order);
        m_list.ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
        ASSERT_EQ(m_list.GetNumberOfLayers(), 3);

        m_frame = std::make_unique<QWidget>();
        m_frame->resize(300, 100);
        m_implementation = new PromptedWindow;
        m_view.SetImplementation(m_implementation);
        m_view.SetLayerList(&m_list);
        m_view.AddListener(m_codes);
        // Has to come before Resize, which sets the geometry of the widget made here.
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        Resize(100);
        m_frame->show();
        QTest::qWaitForWindowExposed(m_frame.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_frame.reset();
        m_list.ConnectToDataSet(nullptr, nullptr, nullptr);
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }
    void Resize(int height)
    {
        m_implementation->GetWidget()->setGeometry(0, 0, 300, height);
        QApplication::processEvents();
    }
    void Zoom(int width)
    {
        m_view.GetFrameBar().SetCellWidth(width);
        m_view.UpdateCellWidth();
    }
    // The scroll and the ruler strip are each given the position, so that a case starts with the
    // two in agreement.
    void ScrollTo(int x)
    {
        m_view.GetScroll().SetXScrollPosition(x);
        m_view.GetRulerStrip().SetXPortionPosition(x);
    }

    CAnimationSetObj m_set;
    TL_WebQuibLayerList m_list;
    TL_TracksView m_view {false};
    tltest::CodeRecorder m_codes;
    std::unique_ptr<QWidget> m_frame;
    // Handed to the view and not deleted by the fixture; kept here so tests can set the answer and
    // reach the widget.
    PromptedWindow* m_implementation = nullptr;
};

} // namespace

TEST_F(TracksPane, ZoomKeepsTheCurrentFrameWhereItWasOnScreen)
{
    struct Case
    {
        int fromWidth;
        int frame;
        int fromPosition;
        int toWidth;
        int position;
    };
    // The expected position is frame * new width - (frame * old width - old position), held within
    // the content. First case: 40 * 10 - 120 = 280, then 40 * 20 - 280 = 520. Second: 2 * 10 - 40
    // = -20, held at 0. Third: 40 * 10 - 260 = 140, held at 120.
    const Case cases[] = {
        {10, 40, 120, 20, 520}, // frame 40 stays 280 pixels in
        {20, 2, 0, 10, 0}, // it would need the strip scrolled before frame 0
        {20, 40, 540, 10, 120}, // nor beyond the content's end
    };
    for (const Case& c : cases) {
        m_view.SetCurrentFrame(c.frame, false);
        Zoom(c.fromWidth);
        ScrollTo(c.fromPosition);
        // Makes sure the starting position was accepted at the first width; otherwise the position
        // after the zoom would prove nothing.
        ASSERT_EQ(m_view.GetScroll().GetXScrollPosition(), c.fromPosition);
        Zoom(c.toWidth);
        EXPECT_EQ(m_view.GetTracks().GetCellWidth(), c.toWidth);
        EXPECT_EQ(m_view.GetRuler().GetCellWidth(), c.toWidth);
        EXPECT_EQ(m_view.GetRulerStrip().GetXPortionPosition(), c.position) << c.fromWidth << " to " << c.toWidth;
        EXPECT_EQ(m_view.GetScroll().GetXScrollPosition(), c.position) << c.fromWidth << " to " << c.toWidth;
        EXPECT_EQ(m_view.GetRuler().GetWidth(), m_view.GetTracks().GetWidth());
    }
}

TEST_F(TracksPane, NumberPromptsCountFromOneAndKeepTheRangeInOrder)
{
    struct Case
    {
        void (TL_TracksView::*command)();
        int answer;
        int start;
        int end;
        const char* title;
    };
    // Each case starts from the range 2 to 5, counted from zero. Answer 8 means frame 7, past the
    // end, so the end moves to 7 as well; answer 1 for the end means frame 0 and pulls the start
    // down with it.
    const Case cases[] = {
        {&TL_TracksView::ChangePlaybackStartFrame, 8, 7, 7, "Change Playback Start Frame"},
        {&TL_TracksView::ChangePlaybackStartFrame, 4, 3, 5, "Change Playback Start Frame"},
        {&TL_TracksView::ChangePlaybackEndFrame, 1, 0, 0, "Change Playback End Frame"},
        {&TL_TracksView::ChangePlaybackEndFrame, 0, 2, 5, "Change Playback End Frame"}, // cancelled
    };
    m_view.SetCurrentFrame(6, false);
    for (const Case& c : cases) {
        m_view.SetStartFrameRange(2, false);
        m_view.SetEndFrameRange(5, false);
        m_implementation->m_answer = c.answer;
        // Cleared after the range is reset, so that what is recorded comes from the command alone.
        m_codes.m_codes.clear();
        (m_view.*c.command)();
        EXPECT_EQ(m_view.GetStartFrameRange(), c.start) << c.title << " " << c.answer;
        EXPECT_EQ(m_view.GetEndFrameRange(), c.end) << c.title << " " << c.answer;
        EXPECT_EQ(m_implementation->m_title, c.title);
        // The prompt proposes the current frame, 6 from zero and so 7 from one, whichever end of
        // the range is being changed.
        EXPECT_EQ(m_implementation->m_initial, 7);
        EXPECT_EQ(m_implementation->m_minimum, 1);
        EXPECT_EQ(m_implementation->m_maximum, TL_WebQuibLayerList::kMaxNumberOfFrames);
        EXPECT_EQ(m_codes.m_codes == std::vector<int> {0}, c.answer > 0) << c.title << " " << c.answer;
    }
    m_implementation->m_answer = 4;
    m_view.ChangeCurrentFrame();
    EXPECT_EQ(m_implementation->m_prompt, "Current frame:");
    EXPECT_EQ(m_view.GetCurrentFrame(), 3);
    EXPECT_EQ(m_view.GetTracks().GetCurrentFrame(), 3);
}

TEST_F(TracksPane, AResizeKeepsTheVerticalScrollOnlyWhileTheTracksDoNotFit)
{
    // The widget's height less 23 is what the rows get. With 30 pixels for 57 the scroll can reach
    // 27, with 40 it can reach 17, so 15 stays valid in both; with 80 nothing is cut and the
    // scroll returns to 0.
    Resize(23 + 30); // 57 pixels of rows in 30
    m_view.SetYScrollPosition(15, true);
    Resize(23 + 40);
    EXPECT_EQ(m_view.GetYScrollPosition(), 15) << "still cut";
    Resize(23 + 80);
    EXPECT_EQ(m_view.GetYScrollPosition(), 0) << "all rows fit";
}

TEST_F(TracksPane, APressOnTheRulerMovesTheCurrentFrameAndTellsTheTimeline)
{
    Zoom(10);
    m_codes.m_codes.clear();
    // With cells 10 pixels wide, x = 75 is the middle of frame 7, so a rounding slip of a few
    // pixels would not change the frame.
    QTest::mouseClick(m_implementation->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10 * 7 + 5, 12));
    EXPECT_EQ(m_view.GetCurrentFrame(), 7);
    // Searches for code 2 instead of comparing the whole list, as the click may send other codes
    // too.
    EXPECT_NE(std::find(m_codes.m_codes.begin(), m_codes.m_codes.end(), 2), m_codes.m_codes.end());
}
