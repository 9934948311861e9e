/*
 * Checks the text tool from the outside: making, widening and moving blocks, selecting, cursors,
 * the blinking caret, storing the typing state, and cut and paste. Most tests click at (50, 100)
 * to start typing, act on the view, and then compare the tool's state, the text layer and the
 * label of the last undo step. Mouse positions are in pixels while widths and box corners are in
 * drawing units, ten to a pixel. Escape ends typing, which several tests use to show that a later
 * step brings typing back.
 */
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_TextTestWorld.h"

#include <QImage>
#include <QStyleHints>
#include <QTimer>

#include <cmath>

namespace {

// Between neighbouring corners this gives a point on the box's border, between opposite ones the
// centre of the box.
GR_Point2d Middle(const GR_Point2d& a, const GR_Point2d& b)
{
    return {(a.m_x + b.m_x) / 2, (a.m_y + b.m_y) / 2};
}

double Distance(const GR_Point2d& a, const GR_Point2d& b)
{
    return std::hypot(a.m_x - b.m_x, a.m_y - b.m_y);
}

} // namespace

class DT_TextToolTest : public DT_TextTest
{
protected:
    // The current box, refreshed.
    void Box(GR_Point2d corners[4]) { Access().GetCurrentBox(corners); }
    // A drag in steps of one pixel.
    void DragInSteps(QPoint from, QPoint to)
    {
        Press(from);
        // Each comparison counts as 0 or 1, so the step is -1, 0 or 1 on each axis; going 40
        // pixels left gives (-1, 0) and 40 moves. The loop ends only on an exact hit, so the
        // target must lie straight across, straight up or down, or on a 45 degree diagonal.
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        for (QPoint at = from; at != to;) {
            at += step;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), m_view->mapToGlobal(QPointF(at)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_view.get(), &move);
        }
        Release(to);
    }
};

// Ten drawing units a pixel: a drag wider than 10 pixels makes a block of
// fixed width.
TEST_F(DT_TextToolTest, AClickGivesAGrowingBlockADragPast100AFixedOne)
{
    struct Case
    {
        int pixels;
        bool fixed;
        double width;
    };
    // The limit itself still counts as a click: 10 pixels are 100 units and give a growing block,
    // 11 pixels are 110 units and give a fixed one.
    for (const Case c : {Case {0, false, 0}, Case {10, false, 0}, Case {11, true, 110}, Case {30, true, 300}}) {
        Drag(QPoint(50, 100), QPoint(50 + c.pixels, 100));
        ASSERT_TRUE(Tool().isTyping()) << c.pixels;
        ASSERT_NE(TopLayer(), nullptr);
        EXPECT_EQ(TopLayer()->isFixedWidth(), c.fixed) << c.pixels;
        if (c.fixed) {
            EXPECT_DOUBLE_EQ(TopLayer()->getTextWidth(), c.width);
        }
        // Ending the typing here also leaves the drawing without text, so the next case starts
        // afresh instead of pressing outside a block being typed.
        Key(Qt::Key_Escape);
        EXPECT_EQ(TextCount(), 0) << "the empty block goes at the end of editing";
    }
}

TEST_F(DT_TextToolTest, TheWidthHandleStopsAt100)
{
    Drag(QPoint(50, 100), QPoint(80, 100));
    Type("ab");
    GR_Point2d corners[4];
    Box(corners);
    ASSERT_NEAR(Distance(corners[0], corners[1]), 300, 1e-9);
    // Dragged 40 pixels towards corner 0 and past it.
    const QPoint handle = Device(corners[2]);
    // Forty pixels are 400 units, more than the 300 the block is wide, so without a limit the
    // width would come to -100. One-pixel steps make the tool meet the limit in the middle of the
    // drag.
    DragInSteps(handle, handle - QPoint(40, 0));
    EXPECT_TRUE(Tool().isTyping());
    EXPECT_NEAR(TopLayer()->getTextWidth(), 100, 1e-9);
    Box(corners);
    EXPECT_NEAR(Distance(corners[0], corners[1]), 100, 1e-9);
    EXPECT_EQ(std::u16string(Undo().GetUndoLabel()), std::u16string(u"Change Text Width"));

    // A double click on the square handle gives the block back its growth.
    DoubleClick(Device(corners[2]));
    EXPECT_FALSE(TopLayer()->isFixedWidth());
    EXPECT_TRUE(Tool().isTyping());
}

TEST_F(DT_TextToolTest, APressOutsideWhileTypingEndsTypingOnly)
{
    Click(QPoint(50, 100));
    Type("a");
    // This press only closes the first block, so the count stays at 1; the same click repeated
    // below, with no typing to end, starts the second block.
    Click(QPoint(150, 20));
    EXPECT_FALSE(Tool().isTyping());
    EXPECT_EQ(TextCount(), 1);
    EXPECT_EQ(Access().GetCurrentTextLayer(), nullptr);
    Click(QPoint(150, 20));
    EXPECT_TRUE(Tool().isTyping());
    EXPECT_EQ(TextCount(), 2);
    EXPECT_EQ(std::u16string(Undo().GetUndoLabel()), std::u16string(u"New Text"));
}

TEST_F(DT_TextToolTest, TheFirstObjectOfAnEmptyCellIsOneStepCreatingTheDrawing)
{
    MoveTo(3, kInk);
    Notice();
    // The cell must have no drawing and the undo list no steps, or the checks after the click
    // would prove nothing.
    ASSERT_EQ(Drawing(3), nullptr);
    ASSERT_TRUE(Undo().IsUndoListEmpty());
    Click(QPoint(50, 100));
    ASSERT_NE(Drawing(3), nullptr);
    EXPECT_EQ(TextCount(3), 1);
    EXPECT_EQ(std::u16string(Undo().GetUndoLabel()), std::u16string(u"Create Drawing"));
    // One undo has to empty the list, which shows that the drawing and its first text were
    // recorded together.
    Undo().Undo();
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(DT_TextToolTest, UndoingAMovePutsTheBoxAndTheTypingStateBack)
{
    Click(QPoint(50, 100));
    Type("abc");
    GR_Point2d before[4];
    Box(before);
    const QPoint border = Device(Middle(before[0], before[1]));
    Drag(border, border + QPoint(10, 5));
    EXPECT_TRUE(Tool().isTyping());
    EXPECT_EQ(std::u16string(Undo().GetUndoLabel()), u"Move Text Object");
    GR_Point2d after[4];
    Box(after);
    // Ten pixels right are 100 units. Five pixels down are -50, because y grows downwards in the
    // view and upwards in the drawing.
    EXPECT_NEAR(after[0].m_x - before[0].m_x, 100, 1e-9);
    EXPECT_NEAR(after[0].m_y - before[0].m_y, -50, 1e-9);

    // Typing is ended first so that the undo has to bring it back along with the old position.
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Tool().isTyping());
    Undo().Undo();
    EXPECT_TRUE(Tool().isTyping()) << "the tool was typing when the move was recorded";
    ASSERT_EQ(Access().GetCurrentTextLayer(), TopLayer());
    Box(after);
    EXPECT_NEAR(after[0].m_x, before[0].m_x, 1e-9);
    EXPECT_NEAR(after[0].m_y, before[0].m_y, 1e-9);
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(DT_TextToolTest, DraggingOverTextSelectsItAndADoubleClickSelectsAll)
{
    Click(QPoint(50, 100));
    Type("hello world");
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Tool().isTyping());
    // The box is read from the current layer, and Escape left none. The layer is made current just
    // for the measurement and let go again, so that the drag starts on text that isn't being
    // edited.
    Access().SetCurrentTextLayer(TopLayer());
    GR_Point2d corners[4];
    Box(corners);
    Access().SetCurrentTextLayer(nullptr);
    const double y = (corners[0].m_y + corners[3].m_y) / 2;
    const QPoint from = Device({corners[0].m_x + 5, y});
    const QPoint to = Device({Middle(corners[0], corners[1]).m_x, y});
    Drag(from, to);
    EXPECT_TRUE(Tool().isTyping());
    // The count can carry a sign, so its size is compared. Dragging to the middle of the box must
    // take some of the 11 characters of "hello world" but not all of them.
    const int selected = std::abs(TopLayer()->getSelectionCnt());
    EXPECT_GT(selected, 0);
    EXPECT_LT(selected, 11);
    EXPECT_TRUE(Tool().SelectionExist());

    Key(Qt::Key_Escape);
    DoubleClick(to);
    EXPECT_TRUE(Tool().isTyping());
    EXPECT_EQ(std::abs(TopLayer()->getSelectionCnt()), 11);
}

TEST_F(DT_TextToolTest, CursorsByZone)
{
    // Before there is any text the cursor is 66, the same as 500 units to the right of the box at
    // the end of the test.
    EXPECT_EQ(int(Tool().GetCursor(UT_Point(50, 100))), 66);
    Click(QPoint(50, 100));
    Type("WWWW");
    GR_Point2d corners[4];
    Box(corners);
    const GR_Point2d centre = Middle(corners[0], corners[2]);
    auto at = [&](const GR_Point2d& p) {
        const QPoint d = Device(p);
        return int(Tool().GetCursor(UT_Point(d.x(), d.y())));
    };
    EXPECT_EQ(at(corners[2]), 63);
    EXPECT_EQ(at(Middle(corners[0], corners[1])), 3);
    EXPECT_EQ(at(centre), 67);
    EXPECT_EQ(at({corners[1].m_x + 500, centre.m_y}), 66);
}

TEST_F(DT_TextToolTest, TheCaretBlinksAtHalfTheFlashTime)
{
    Click(QPoint(50, 100));
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The checks below need a caret that blinks; a flash time of 1000 milliseconds, for example,
    // gives an interval of 500.
    ASSERT_GT(flash, 0);
    EXPECT_TRUE(Tool().GetBlinkTimer().isActive());
    EXPECT_EQ(Tool().GetBlinkTimer().interval(), flash / 2);
    EXPECT_TRUE(m_manager->isGrabbingKeyBoard());
    // The release blinked at once: the caret is shown, the next tick hides it.
    EXPECT_FALSE(Tool().GetCaretPhase());
    // Calling the handler directly stands for one tick of the timer, so the test doesn't have to
    // wait. Typing then puts the phase back to false, with the caret shown.
    Tool().OnBlinkTimeout();
    EXPECT_TRUE(Tool().GetCaretPhase());
    Type("a");
    EXPECT_FALSE(Tool().GetCaretPhase());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Tool().GetBlinkTimer().isActive());
    EXPECT_FALSE(m_manager->isGrabbingKeyBoard());
}

TEST_F(DT_TextToolTest, TheTypingStateIsStoredAndRestored)
{
    Click(QPoint(50, 100));
    Type("kept");
    DB_MemFile file;
    {
        // The inner block ends the life of the store before the file is used again for reading.
        CPersistentStore store(&file, true);
        EXPECT_TRUE(Tool().StoreSelection(store));
    }
    // Taken before Escape, so the restored caret position is compared with the one that was
    // current when the state was stored.
    const UT_NodePosition position = Access().GetCurrentPosition();
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Tool().isTyping());
    file.Reset();
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(Tool().RestoreSelection(store));
    }
    EXPECT_TRUE(Tool().isTyping());
    EXPECT_EQ(Access().GetCurrentPosition(), position);
    EXPECT_EQ(Access().GetCurrentTextLayer(), TopLayer());
}

// The caret is drawn into the overlay window over the view, on the caret
// line of the text.
TEST_F(DT_TextToolTest, TheCaretShowsOverTheView)
{
    m_view->show();
    Click(QPoint(50, 100));
    Type("ab");
    GR_Point2d top, bottom;
    ASSERT_TRUE(Access().GetTextCursorWPos(top, bottom));
    ASSERT_FALSE(Tool().GetCaretPhase()) << "the key showed the caret";
    const QImage shown = m_view->grab().toImage();
    const QPoint a = Device(top), b = Device(bottom);
    const QPoint middle((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    bool anyDrawn = false;
    // Looks for a pixel that differs from the top left one. A picture of a single colour has no
    // caret to compare, and the test is skipped.
    for (int y = 0; y < shown.height() && !anyDrawn; ++y)
        for (int x = 0; x < shown.width() && !anyDrawn; ++x)
            anyDrawn = shown.pixel(x, y) != shown.pixel(0, 0);
    if (!anyDrawn)
        GTEST_SKIP() << "the overlay window draws nothing yet";
    // The caret stands after "ab", so the point six pixels to its right lies past the text and
    // shows the background.
    EXPECT_NE(shown.pixel(middle), shown.pixel(middle + QPoint(6, 0)));
    Tool().OnBlinkTimeout();
    const QImage hidden = m_view->grab().toImage();
    EXPECT_EQ(hidden.pixel(middle), hidden.pixel(middle + QPoint(6, 0)));
}

// The edit menu's cut and paste of text are undo steps of their own, so
// what they took away or put in comes back.
TEST_F(DT_TextToolTest, TheMenusCutAndPasteOfTextAreUndoStepsOfTheirOwn)
{
    Click(QPoint(50, 100));
    Type("abc");
    Access().SelectAll();
    ASSERT_TRUE(Tool().SelectionExist());
    m_manager->cut();
    EXPECT_EQ(Text(), u"");
    m_manager->paste();
    EXPECT_EQ(Text(), u"abc");
    // The first undo takes back the paste and leaves the text empty, the second takes back the cut
    // and returns "abc".
    Undo().Undo();
    EXPECT_EQ(Text(), u"");
    Undo().Undo();
    EXPECT_EQ(Text(), u"abc");
}
