/*
 * Binds a timeline window to a small scene and checks what crosses between the program's data and
 * the panes. The fixture fills the scene, points the global iterator at it, builds the window in a
 * frame and connects the data; TearDown undoes this before the scene goes. Scene and settings
 * notices come in from the data side, while clicks and wheel turns come in through the tracks
 * widget. The tests then compare the panes with the iterator, with expected values or with each
 * other.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_TestApp.h"
#include "SPO_SettingsMgr.h"
#include "TL_BasicWindowQT.h"
#include "TL_QTWindowWidget.h"
#include "TL_SplitterWindowQT.h"
#include "TL_TimelineCommandHandlerQT.h"
#include "TL_WebQuibTimeline.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// Counts the scene notices that reach the timeline.
class CountingTimeline : public TL_WebQuibTimeline
{
public:
    using TL_WebQuibTimeline::TL_WebQuibTimeline;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // The notice is counted and still passed on, so the panes update as they would without the
        // counter.
        ++m_notices;
        TL_WebQuibTimeline::OnUpdateDopeSheetObj(data);
    }
    int m_notices = 0;
};

void FillScene(CAnimationSetObj& set, int rows, int firstId)
{
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // Levels are deleted from the back, since removing one would move the indices of those after
    // it.
    for (int i = order->GetSize() - 1; i >= 0; --i)
        scene->DeleteLevel(order->GetLevelId(i), false);
    // Row i gets the id firstId + i: six rows from 5300 take 5300 to 5305, clear of the 5400 and
    // 5401 of the second set.
    for (int i = rows - 1; i >= 0; --i) {
        const UT_String name(("L" + std::to_string(i)).c_str());
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(name, DopeSheetLevelId(firstId + i));
        scene->AddLevel(level);
        const DopeSheetDrawingId drawing = level->CreateDrawing(UT_String(u"d"));
        for (unsigned f = 0; f < 10; ++f)
            level->SetCellDrawingId(drawing, f, 1);
    }
    order->UpdateVisibleLevels();
}

// The timeline window over a scene of six rows, shown in a frame.
class BoundTimeline : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        FillScene(m_set, 6, 5300);
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        AS_GlobalCellIteratorObservable().Initialize(scene, scene->GetSPCompositionOrder());
        m_frame = std::make_unique<QWidget>();
        // At 100 pixels the frame is too low for all six rows, which gives the wheel test
        // something to scroll.
        m_frame->resize(500, 100);
        m_splitter = new TL_SplitterWindowQT(&m_handler);
        m_timeline = std::make_unique<CountingTimeline>(m_splitter);
        // The parent is set before Create, and the native window is fetched only after it.
        m_splitter->SetParentNativeWindow(m_frame.get());
        m_timeline->Create();
        static_cast<QWidget*>(m_splitter->GetNativeWindow())->setGeometry(0, 0, 500, 100);
        m_timeline->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), &m_settings);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The timeline lets go of the data first, then it and the frame are destroyed, and the
        // globals are cleared after them. m_set is destroyed later as a member, so nothing may
        // still point at it by then.
        m_timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
        m_timeline.reset();
        m_frame.reset();
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }
    QWidget* TracksWidget()
    {
        return static_cast<TL_BasicWindowQT*>(m_timeline->GetTracksView()->GetImplementation())->GetWidget();
    }
    static void SendNotice(CAnimationSetObj& set, int category, int kind)
    {
        AS_DopeSheetUpdateData notice;
        notice.m_category = category;
        notice.m_kind = AS_DopeSheetUpdateData::enNotifKind(kind);
        notice.m_dopeSheet = set.GetCurrentDopeSheet();
        set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, notice);
    }

    CAnimationSetObj m_set;
    // Built on the address of m_set, which is therefore declared above it.
    SPO_SettingsMgr m_settings {&m_set};
    TL_TimelineCommandHandlerQT m_handler;
    TL_SplitterWindowQT* m_splitter = nullptr;
    std::unique_ptr<CountingTimeline> m_timeline;
    std::unique_ptr<QWidget> m_frame;
};

} // namespace

TEST_F(BoundTimeline, EachBoundSetReachesTheWindowOnceAndOnlyWhileBound)
{
    CAnimationSetObj other;
    FillScene(other, 2, 5400);
    // SetUp has already connected this set. A second observer entry would make one notice count as
    // two.
    m_timeline->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), &m_settings);
    SendNotice(m_set, AS_DopeSheetUpdateData::kDrawingCategory, 0);
    EXPECT_EQ(m_timeline->m_notices, 1) << "the same set connected twice";

    m_timeline->ConnectToDataSet(&other, &AS_GlobalCellIteratorObservable(), &m_settings);
    SendNotice(m_set, AS_DopeSheetUpdateData::kDrawingCategory, 0);
    EXPECT_EQ(m_timeline->m_notices, 1) << "the first set let go";
    SendNotice(other, AS_DopeSheetUpdateData::kDrawingCategory, 0);
    EXPECT_EQ(m_timeline->m_notices, 2);

    m_timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
    SendNotice(other, AS_DopeSheetUpdateData::kDrawingCategory, 0);
    EXPECT_EQ(m_timeline->m_notices, 2) << "unbound";
}

TEST_F(BoundTimeline, SettingsNoticesMirrorTheRangeEndsButNotItsMode)
{
    struct Case
    {
        int kind;
        int start;
        int end;
        bool free;
    };
    // The panes start at 0..0, locked; the settings then say 2..5, free.
    const Case cases[] = {
        {6, 2, 0, false},
        {7, 0, 5, false},
        {8, 0, 0, false},
    };
    // The panes are put back to 0..0 for each case, or the 2 from kind 6 would still be there for
    // kind 7. Kind 8 leaves both ends at 0 although the settings say 2..5, so changing the
    // settings without a matching notice moves no pane.
    for (const Case& c : cases) {
        m_timeline->SetPlaybackStartFrame(0, false);
        m_timeline->SetPlaybackEndFrame(0, false);
        m_timeline->SetPlaybackFreeRange(false, false);
        m_settings.SetPlaybackFreeRange(true);
        m_settings.SetPlaybackStartFrame(2);
        m_settings.SetPlaybackEndFrame(5);
        m_settings.UpdateAllObserver(nullptr, c.kind);
        TL_TracksView* tracks = m_timeline->GetTracksView();
        EXPECT_EQ(tracks->GetStartFrameRange(), c.start) << c.kind;
        EXPECT_EQ(tracks->GetEndFrameRange(), c.end) << c.kind;
        EXPECT_EQ(tracks->IsPlaybackRangeFree(), c.free) << c.kind;
        EXPECT_EQ(m_timeline->GetExtraTracksView()->GetStartFrameRange(), c.start) << c.kind;
    }
}

TEST_F(BoundTimeline, ABeforeSceneChangeNoticeLeavesEvenTheCurrentFrame)
{
    // The tracks pane still shows 0 after the first notice, although the iterator is already at 3,
    // and takes the 3 with the next notice.
    AS_GlobalCellIteratorObservable().SetCurrentFrame(3);
    SendNotice(m_set, AS_DopeSheetUpdateData::kSceneCategory, AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged);
    EXPECT_EQ(m_timeline->GetTracksView()->GetCurrentFrame(), 0);
    SendNotice(m_set, AS_DopeSheetUpdateData::kDrawingCategory, 0);
    EXPECT_EQ(m_timeline->GetTracksView()->GetCurrentFrame(), 3);
    EXPECT_EQ(m_timeline->GetLayersView()->GetCurrentFrame(), 3);
}

TEST_F(BoundTimeline, ARulerClickMovesTheProgramsCurrentFrame)
{
    TL_TracksView* tracks = m_timeline->GetTracksView();
    const int cell = tracks->GetTracks().GetCellWidth();
    ASSERT_GT(cell, 0);
    // The click lands in the middle of cell 4, away from both edges, so frame 4 is expected
    // whatever the cell width is.
    QTest::mouseClick(TracksWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(cell * 4 + cell / 2, 12));
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 4);
    EXPECT_EQ(m_timeline->GetLayersView()->GetCurrentFrame(), 4);
    EXPECT_EQ(m_timeline->GetExtraTracksView()->GetCurrentFrame(), 4);
}

TEST_F(BoundTimeline, TheOtherPanesFollowTheTracksScroll)
{
    QWidget* widget = TracksWidget();
    const QPointF at(50, 60);
    // A delta of -120 is one notch of the wheel towards the user. sendEvent returns after the
    // event is handled, so the scroll position can be read at once.
    QWheelEvent wheel(
        at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    const int y = m_timeline->GetTracksView()->GetYScrollPosition();
    EXPECT_GT(y, 0);
    EXPECT_EQ(m_timeline->GetLayersView()->GetYScrollPosition(), y);
    EXPECT_EQ(m_timeline->GetExtraTracksView()->GetYScrollPosition(), y);
}

TEST_F(BoundTimeline, WithoutSoundPlaybackPlayingBuildsNoPlayer)
{
    // The whole test rests on sound playback being off, so that is asserted first. Playing then
    // starts with nothing pending, and neither a frame change nor a drag of the current frame
    // builds a player.
    ASSERT_FALSE(m_timeline->GetSoundPlayback());
    m_timeline->OnPlayForward();
    EXPECT_TRUE(m_timeline->IsPlaying());
    EXPECT_FALSE(m_timeline->IsPlaybackPending());
    m_timeline->SetCurrentFrame(2, true);
    EXPECT_FALSE(m_timeline->HasPlaybackPlayer());
    m_timeline->StartDragCurrentFrame();
    EXPECT_FALSE(m_timeline->HasScrubPlayer());
    m_timeline->StopDragCurrentFrame();
    m_timeline->OnStopPlayback();
    EXPECT_FALSE(m_timeline->IsPlaying());
}
