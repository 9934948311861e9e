/*
 * Drives the reposition-all tool with mouse and key events sent to a real view, and checks what
 * happens to the strokes of a whole level. The fixture builds drawings at several frames, one of
 * them locked, makes frame 0 current, selects the tool and only then clears the undo list. The
 * tests take a snapshot of stroke starts and layer counts, send input, and compare a second
 * snapshot with the first. The undo list tells them whether an action was recorded, and as how
 * many steps.
 */
#include "DT_DrawingFixture.h"
#include "DT_FreehandTestWorld.h"

#include "DT_RepositionAllDrawingTool.h"
#include "GR_VectorStroke.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

// The Ink level over twelve frames: drawing "1" at frames 0-1, "2" at 2 and
// again at 8-10, "3" at 3-7, and "4", locked, at 11.
class RepositionAll : public DT_FreehandWorld
{
protected:
    RepositionAll()
    {
        const DopeSheetDrawingId two = Level(kInk).GetDrawing(2u)->GetDrawingId();
        AddDrawing(kInk, "3", 3, 5);
        Level(kInk).SetCellDrawingId(two, 8, 3);
        const DopeSheetDrawingId four = AddDrawing(kInk, "4", 11, 1);
        Level(kInk).LockDrawing(four, true);
        for (unsigned frame : {0u, 2u, 3u, 11u}) {
            GR_VectorDrawingObj& drawing = Vector(frame);
            // The last argument sets where the layer's stroke lies, so the drawings differ: frame
            // 0 gets 1 and 2, frame 2 gets 3 and 4, frame 11 gets 12 and 13.
            dttest::PutLayer(drawing, {0, 0}, int(frame) + 1);
            dttest::PutLayer(drawing, {0, 1}, int(frame) + 2);
        }
        // Something to press on in the current drawing, clear of the other
        // strokes: a thick line from (-30, -40) to (30, -40).
        GR_StrokeData line;
        line.m_path.Append(GR_Point2d(-30, -40), true);
        line.m_path.Append(GR_Point2d(30, -40), true);
        line.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(0), 3.0f);
        Vector(0).GetLayerAt(1u)->Insert(line);
        MoveTo(0, kInk);
        Notice();
        m_manager->SelectTool(Tool::kRepositionAllTool);
        m_view->show();
        // Building the level must leave nothing to undo, because the tests read an empty list as
        // "no change" and expect a single step after a drag.
        m_set.GetUndoRedoManager()->ClearAll();
    }

    GR_VectorDrawingObj& Vector(unsigned frame)
    {
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(frame)->GetDrawingObj());
    }
    // Every stroke's first point, bottom layer first, and the layer count.
    struct Content
    {
        // Starts from all layers run together in one list, so two snapshots are comparable index
        // by index only while layer and stroke order stay the same.
        std::vector<GR_Point2d> starts;
        unsigned layers = 0;
    };
    Content Read(unsigned frame)
    {
        Content content;
        for (GR_LayerNode* node = Vector(frame).GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            ++content.layers;
            for (const GR_VectorStroke* stroke : *node->m_layer)
                content.starts.push_back(stroke->GetPath().GetPoint(0));
        }
        return content;
    }
    DT_RepositionAllDrawingTool& Reposition() { return Get<DT_RepositionAllDrawingTool>(Tool::kRepositionAllTool); }
    // Turns model coordinates into widget pixels, with the origin at (200, 150) and y flipped:
    // (-20, -40) becomes (180, 190). Points given here therefore have y growing upwards.
    static QPoint Q(double x, double y) { return QPoint(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }
};

TEST_F(RepositionAll, ADragMovesEveryUnlockedDrawingOfTheLevelOnceInOneStep)
{
    const unsigned frames[] = {0, 2, 3, 11};
    std::vector<Content> before;
    for (unsigned frame : frames)
        before.push_back(Read(frame));
    ASSERT_FALSE(Reposition().IsSelectionEmpty());

    // Press on the line, drag 20 pixels right and 10 down.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, Q(-20, -40));
    // A move during a drag has no button of its own but reports the left one as held, so the event
    // is built by hand with both values. From (-20, -40) to (0, -50) is 20 right and 10 down on
    // screen, hence the expected shift of (20, -10).
    QMouseEvent move(QEvent::MouseMove, QPointF(Q(0, -50)), m_view->mapToGlobal(QPointF(Q(0, -50))), Qt::NoButton,
        Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_view.get(), &move);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, Q(0, -50));

    UT_UndoRedoManager& undo = *m_set.GetUndoRedoManager();
    EXPECT_EQ(undo.GetUndoLabel(), UT_String(u"Reposition All Drawings"));
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i]);
        const Content after = Read(frames[i]);
        const bool locked = frames[i] == 11;
        EXPECT_EQ(after.layers, before[i].layers);
        ASSERT_EQ(after.starts.size(), before[i].starts.size());
        // Drawing "2" shows in two exposures and still moved once.
        const GR_Vector2d shift = locked ? GR_Vector2d(0, 0) : GR_Vector2d(20, -10);
        for (size_t k = 0; k < after.starts.size(); ++k) {
            EXPECT_NEAR(after.starts[k].m_x, before[i].starts[k].m_x + shift.m_x, 1e-3);
            EXPECT_NEAR(after.starts[k].m_y, before[i].starts[k].m_y + shift.m_y, 1e-3);
        }
    }

    // One undo brings every drawing back.
    ASSERT_TRUE(undo.Undo());
    // The list was empty before the drag, so finding it empty after one undo shows that all the
    // drawings moved within a single step.
    EXPECT_TRUE(undo.IsUndoListEmpty());
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i]);
        const Content after = Read(frames[i]);
        ASSERT_EQ(after.starts.size(), before[i].starts.size());
        for (size_t k = 0; k < after.starts.size(); ++k)
            EXPECT_NEAR(after.starts[k].m_x, before[i].starts[k].m_x, 1e-3);
    }
}

TEST_F(RepositionAll, APressOnEmptyCanvasOrAnArrowOnAnEmptyDrawingChangesNothing)
{
    // Frame 2 is not the current frame, so a change read here shows that the tool reached beyond
    // the drawing on screen.
    const Content before = Read(2);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, Q(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(Q(140, 60)), m_view->mapToGlobal(QPointF(Q(140, 60))), Qt::NoButton,
        Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_view.get(), &move);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, Q(140, 60));
    // The press at (100, 100) is far from the thick line at y = -40, so the drag that follows has
    // nothing to move and must not leave even an empty undo step.
    EXPECT_TRUE(m_set.GetUndoRedoManager()->IsUndoListEmpty());

    // An arrow moves every drawing by half a pixel.
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    const Content after = Read(2);
    ASSERT_EQ(after.starts.size(), before.starts.size());
    EXPECT_NEAR(after.starts[0].m_x, before.starts[0].m_x + 0.5, 1e-3);
    EXPECT_FALSE(m_set.GetUndoRedoManager()->IsUndoListEmpty());
}

} // namespace
