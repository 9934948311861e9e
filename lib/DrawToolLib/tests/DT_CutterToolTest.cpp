/*
 * Drives the scissor tool through mouse and key events on a real view and checks its state, the
 * drawing's layers and the undo list after them. A marquee or a Ctrl lasso first cuts a working
 * copy and leaves the drawing alone; a drag of the pieces, or a delete, then writes the result
 * into the drawing as one undo step. Copy, paste and the stored selection state go through the
 * same persistent stores the tool reads. The last part bypasses the view and cuts drawings built
 * in memory, comparing a hash of the result with recorded values, so any change in geometry, fills
 * or layer order shows up there.
 */
#include "DT_FreehandTestWorld.h"

#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_CutterTool.h"
#include "DT_SelectToolClipboard.h"
#include "DT_Selection.h"
#include "DT_StreamForms.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_Matrix2x3.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "PL_Clipboard.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using State = DT_CutterTool::State;

// The real scissor on the 400 x 300 view: one pixel one drawing unit, y
// upward, the origin at the centre. A palette holds a solid red and a
// linear gradient.
class CutterTool : public DT_FreehandWorld
{
protected:
    static constexpr int kRed = 100, kLinear = 102;

    // The scissor is selected before a test body runs, so events sent to the view reach it without
    // further set-up. A test in this fixture starts without strokes and adds its own squares.
    CutterTool()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        palette->AddColor(new CM_Color(style, UT_String(u"red"), CM_Color::kSolid, kRed, true));
        palette->AddColor(new CM_Color(style, UT_String(u"linear"), CM_Color::kLinearGradient, kLinear, true));
        // release() gives the palette up to the list, so nothing here deletes it.
        m_set.GetMainPaletteList()->Insert(palette.release(), 0);
        m_application.m_toolManager = m_manager.get();
        m_manager->SelectTool(DT_DrawingToolManager::kScissorTool);
        // The view's undo and redo shortcuts are wired to the undo manager here; the tests that
        // send Ctrl+Z to the view rely on it.
        m_view->SetEditShortcuts(
            [this] { m_set.GetUndoRedoManager()->Undo(); }, [this] { m_set.GetUndoRedoManager()->Redo(); });
        m_view->show();
    }
    // Ctrl is let go even if a test ended with the key down, so it does not carry over into the
    // next test. This destructor body runs before the base class is destroyed, so m_view still
    // exists.
    ~CutterTool() override { QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier); }

    DT_CutterTool& Tool() { return Get<DT_CutterTool>(DT_DrawingToolManager::kScissorTool); }
    // Turns a model point into a view pixel by moving the origin to (200, 150) and flipping y:
    // Q(25, 20) is pixel (225, 130). Fractions are rounded to the nearest pixel, so a drag between
    // whole model points has an exact offset.
    static QPoint Q(double x, double y) { return QPoint(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }

    static GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& points)
    {
        GR_BezierPath2d path;
        for (const GR_Point2d& p : points)
            path.Append(p, true);
        return path;
    }
    // Five points for four corners: the first is repeated at the end so that the path closes and
    // encloses a zone.
    static GR_BezierPath2d Square(double x, double y, double size)
    {
        return Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
    }

    // A square of thick lines from (x, y), its zone filled with `fill`.
    GR_Layer* AddSquare(double x, double y, double size, UT_SharedPtr<GR_Color> fill)
    {
        // The flag is not used afterwards: a second call simply adds its square to the same
        // drawing, which the lasso test uses to get two layers.
        bool existed = false;
        Context().LoadDrawingObj(&existed);
        auto* data = new GR_StrokeData;
        data->m_path = Square(x, y, size);
        data->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(kRed), 2.0f);
        std::vector<GR_StrokeData*> strokes {data};
        GR_DrawingAccess& access = SafeCurrentDrawingAccess(Context());
        // With no reference layer given, the new layer ends on top of those already there. The
        // stroke data is handed over with the call and is not deleted here.
        GR_Layer* layer = access.CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
        // A null fill leaves the zone uncoloured. The zone is looked up at the square's centre,
        // (0, 0) for a square of size 100 from (-50, -50).
        if (fill) {
            access.BeginOperations(GR_DrawingAccess::kTopological);
            access.SetContourAndChildrenColor(ZoneAt(*layer, x + size / 2, y + size / 2), fill);
            access.EndOperations(true);
        }
        // Forgets the steps made by the set-up, so that UndoSteps and IsUndoListEmpty in the tests
        // tell of the tool's own edits alone.
        Undo().ClearAll();
        return layer;
    }

    // The zone of the layer around the model point (not an outline).
    static GR_Contour* ZoneAt(const GR_Layer& layer, double x, double y)
    {
        // Outline contours are skipped because they also surround the point but do not carry the
        // zone's fill. The first match in the layer's own order wins.
        for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero, nullptr))
                return *it;
        return nullptr;
    }
    // The fill of the layer's zone around the point: its colour id, -1
    // without one.
    static int FillAt(const GR_Layer& layer, double x, double y)
    {
        // Gives -1 both where the layer has no zone and where the zone has no fill, so a test that
        // expects -1 does not tell the two apart.
        const GR_Contour* zone = ZoneAt(layer, x, y);
        const UT_SharedPtr<GR_Color> fill = zone ? zone->GetInsideColor() : UT_SharedPtr<GR_Color>();
        return fill ? int(fill->GetColorID().GetValue()) : -1;
    }
    static std::vector<GR_Layer*> LayersOf(const GR_VectorDrawingObj& drawing)
    {
        // Bottom first: index 0 is the lowest layer, and a cut piece is expected at a higher index
        // than the layer it came from.
        std::vector<GR_Layer*> layers;
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            layers.push_back(node->m_layer);
        return layers;
    }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(m_view.get(), Qt::LeftButton, mods, p); }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // Qt wants no button named as the cause of a move, with the held one in the buttons
        // argument; without the left button there, this would be a hover and not a drag. sendEvent
        // returns after the event is handled, so the tool's state can be checked on the next line.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, mods, p);
    }
    void Drag(QPoint from, QPoint to)
    {
        // Passes through the middle so the tool sees a move on the way as well as one at the end.
        // From Q(25, 0) to Q(55, 20) the pixels are (225, 150), (240, 140) and (255, 130).
        Press(from);
        Move(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        Move(to);
        Release(to);
    }
    // A lasso through the points with Ctrl held, back to the first.
    void Lasso(const std::vector<GR_Point2d>& points)
    {
        // Ctrl is sent as a key and also as a modifier on the mouse events. The key goes up after
        // the mouse button, so the whole stroke is made with Ctrl down.
        QTest::keyPress(m_view.get(), Qt::Key_Control, Qt::ControlModifier);
        Press(Q(points[0].m_x, points[0].m_y), Qt::ControlModifier);
        for (size_t i = 1; i < points.size(); ++i)
            Move(Q(points[i].m_x, points[i].m_y), Qt::ControlModifier);
        Release(Q(points[0].m_x, points[0].m_y), Qt::ControlModifier);
        QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    }
    int UndoSteps()
    {
        // There is no count to ask for, so the list is undone until empty and then redone by the
        // same number of steps, which puts the drawing back where it was. The tool lives through
        // these undos and redos too.
        int steps = 0;
        UT_UndoRedoManager& undo = Undo();
        while (!undo.IsUndoListEmpty()) {
            undo.Undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            undo.Redo();
        return steps;
    }
};

// The right half of a red square [-50, 50] is cut out by a rectangle.
class CutterSquare : public CutterTool
{
protected:
    // The marquee below covers x 0 to 80 and y -80 to 80. It overshoots the square on three sides,
    // so just its left edge at x = 0 crosses the fill, and the piece is x 0 to 50, y -50 to 50.
    CutterSquare() { AddSquare(-50, -50, 100, GR_Color::CreateWith(CM_ColorId_t(kRed))); }
    void CutRightHalf() { Drag(Q(0, -80), Q(80, 80)); }
};

TEST_F(CutterSquare, ACutKeepsBothFillsOnTheCopyAndAfterADragInTheDrawing)
{
    CutRightHalf();
    ASSERT_EQ(Tool().GetState(), State::kPiecesCut);
    ASSERT_EQ(Tool().GetPieces().size(), 1u);
    // The drawing itself is unchanged until the pieces move.
    EXPECT_EQ(Layers().size(), 1u);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_FALSE(Tool().GetOutlinePaths().empty());

    // The cut exists in the working copy alone at this point, so the layers are read from there
    // and not from the drawing.
    const std::vector<GR_Layer*> copy = LayersOf(*Tool().GetWorkingCopy());
    ASSERT_EQ(copy.size(), 2u) << "the outside part and the piece just above it";
    EXPECT_EQ(FillAt(*copy[0], -25, 0), kRed);
    EXPECT_EQ(FillAt(*copy[0], 25, 0), -1);
    EXPECT_EQ(FillAt(*copy[1], 25, 0), kRed);
    EXPECT_EQ(FillAt(*copy[1], -25, 0), -1);

    // Grabs the piece inside and moves it by (30, 20), so it then covers x 30 to 80 and y -30 to
    // 70. The point (25, -35) was in the piece before and lies outside it now.
    Drag(Q(25, 0), Q(55, 20));
    EXPECT_EQ(Tool().GetState(), State::kPiecesMoved);
    const std::vector<GR_Layer*> layers = Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(FillAt(*layers[0], -25, 0), kRed);
    EXPECT_EQ(FillAt(*layers[0], 25, 0), -1);
    EXPECT_EQ(FillAt(*layers[1], 55, 20), kRed);
    EXPECT_EQ(FillAt(*layers[1], 25, -35), -1) << "moved up by 20";
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Cutter"));
    // The outline follows the pieces.
    EXPECT_NEAR(Tool().GetCuttingPath().GetBox().m_min.m_x, 30.0, 1.0);

    // One undo takes back both the cut and the move: the square is a single layer again with its
    // right half filled.
    Undo().Undo();
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(FillAt(*Layers()[0], 25, 0), kRed);
}

// The tool has to follow an undo that it did not start: the drawing changes under it, and its
// pieces must match the step that was returned to.
TEST_F(CutterSquare, UndoingAMoveBringsBackTheCutPiecesReadyToDragAgain)
{
    CutRightHalf();
    Drag(Q(25, 0), Q(55, 20));
    Drag(Q(55, 20), Q(55, -20));
    ASSERT_EQ(UndoSteps(), 2);
    QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
    // Back to the state the second move started from: moved once.
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(FillAt(*Layers()[1], 55, 20), kRed);
    EXPECT_EQ(Tool().GetState(), State::kPiecesMoved);
    QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut) << "cut again along the path";
    // After both moves are undone the drawing is one layer, so this drag works only if the tool
    // has cut its copy anew. It moves the piece by (0, -30).
    Drag(Q(25, 0), Q(25, -30));
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(FillAt(*Layers()[1], 25, -30), kRed);
}

TEST_F(CutterSquare, MovingToAnotherDrawingDropsThePieces)
{
    CutRightHalf();
    ASSERT_TRUE(Tool().SelectionExist());
    MoveTo(2, kInk);
    Notice();
    EXPECT_FALSE(Tool().SelectionExist());
    // False means the tool no longer takes over the drawing of this frame, as it does while it
    // holds pieces.
    EXPECT_FALSE(m_manager->DrawCurrentDrawing(Ops()));
}

TEST_F(CutterSquare, ReleasingOnThePiecesAgainCommitsOneStepEvenWithoutMoving)
{
    CutRightHalf();
    Drag(Q(25, 0), Q(35, 0));
    ASSERT_EQ(Tool().GetState(), State::kPiecesMoved);
    ASSERT_EQ(UndoSteps(), 1);
    // A click on pieces that were already moved still writes a step, although nothing shifts.
    // Before the first move, the same click writes none; the next test covers that case.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, Q(35, 0));
    EXPECT_EQ(Tool().GetState(), State::kPiecesMoved);
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Cutter"));
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(FillAt(*Layers()[1], 35, 0), kRed);
    // A second drag moves on from there.
    Drag(Q(35, 0), Q(35, -30));
    EXPECT_EQ(FillAt(*Layers()[1], 35, -30), kRed);
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(CutterSquare, PressAndReleaseWithoutDragKeepsThePiecesAndTheNextPressMarquees)
{
    CutRightHalf();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, Q(25, 0));
    // The release does not bring back kPiecesCut: the tool stays in the pressed state with its
    // pieces kept and the drawing untouched.
    EXPECT_EQ(Tool().GetState(), State::kPressedOnPieces);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    // A marquee that crosses nothing leaves no pieces and resets the tool.
    Drag(Q(100, 100), Q(150, 130));
    EXPECT_EQ(Tool().GetState(), State::kNone);
    EXPECT_FALSE(Tool().SelectionExist());
    EXPECT_EQ(Tool().GetWorkingCopy(), nullptr);
    EXPECT_EQ(Layers().size(), 1u);
}

TEST_F(CutterSquare, EscapeChangesNothingAndPiecesDrawWashedAndMoved)
{
    CutRightHalf();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut);
    EXPECT_EQ(Layers().size(), 1u);

    // Press, move and release are sent one by one here, so that the state can be looked at in the
    // middle of the drag. The offset is (45, 10) less (25, 0), which is (20, 10).
    Press(Q(25, 0));
    Move(Q(45, 10));
    EXPECT_EQ(Tool().GetState(), State::kDraggingPieces);
    EXPECT_NEAR(Tool().GetOffset().m_x, 20.0, 1e-9);
    EXPECT_NEAR(Tool().GetOffset().m_y, 10.0, 1e-9);
    EXPECT_EQ(Layers().size(), 1u) << "nothing changes during the drag";
    // The tool draws the drawing while it holds pieces.
    EXPECT_TRUE(m_manager->DrawCurrentDrawing(Ops()));
    // Grabbing the view runs the paint code while pieces are being dragged. The test asks for an
    // image, not for particular pixels.
    QImage shot = m_view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    Release(Q(45, 10));
    EXPECT_EQ(Tool().GetState(), State::kPiecesMoved);
}

// Deleting straight after the cut has to write the cut into the drawing and drop the piece
// together, so that one undo brings the whole square back.
TEST_F(CutterSquare, DeleteRemovesThePiecesInOneStepAndResets)
{
    CutRightHalf();
    m_manager->OnClear();
    EXPECT_EQ(Tool().GetState(), State::kNone);
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(FillAt(*Layers()[0], -25, 0), kRed);
    EXPECT_EQ(FillAt(*Layers()[0], 25, 0), -1);
    EXPECT_EQ(UndoSteps(), 1);
    Undo().Undo();
    EXPECT_EQ(FillAt(*Layers()[0], 25, 0), kRed);
}

TEST_F(CutterSquare, SelectAllCutsTheWholeDrawing)
{
    m_manager->selectAll();
    ASSERT_EQ(Tool().GetState(), State::kPiecesCut);
    // The drag by (20, 10) takes the square to x -30 to 70 and y -40 to 60. The point (55, 55)
    // lies in the new place alone and (-45, -45) in the old one alone. All layers are searched, so
    // the test does not depend on which of them holds the moved fill.
    Drag(Q(0, 0), Q(20, 10));
    ASSERT_FALSE(Layers().empty());
    bool moved = false;
    for (GR_Layer* layer : Layers())
        moved = moved || FillAt(*layer, 55, 55) == kRed;
    EXPECT_TRUE(moved);
    for (GR_Layer* layer : Layers())
        EXPECT_EQ(FillAt(*layer, -45, -45), -1) << "nothing left behind";
}

TEST_F(CutterTool, ALassoCutsWhatItEnclosesWhicheverWayItTurns)
{
    // Holding Ctrl is enough to change the cursor, before any mouse button is pressed.
    QTest::keyPress(m_view.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Tool().GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::Cursor(48));
    QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Tool().GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::Cursor(27));
    // A triangle over the top right corner of the red square only, drawn
    // clockwise and counter-clockwise.
    const std::vector<GR_Point2d> clockwise {{0, 90}, {90, 90}, {90, 0}};
    const std::vector<GR_Point2d> counter {{0, 90}, {90, 0}, {90, 90}};
    for (const auto& lasso : {clockwise, counter}) {
        SCOPED_TRACE(lasso[1].m_y);
        // The tool still holds the pieces of the first pass, so it is reset before the drawing
        // under it is emptied. Erasing position {0, 0} over and over works because the remaining
        // layers move down into it.
        Tool().ResetTool();
        while (!Layers().empty())
            SafeCurrentDrawingAccess(Context()).EraseNodeAt(UT_NodePosition {0, 0});
        AddSquare(-50, -50, 100, GR_Color::CreateWith(CM_ColorId_t(kRed)));
        // This second square lies outside the lasso and on top. It must stay in one piece, and it
        // shows that the cut piece goes directly above its source and not to the top of the
        // drawing.
        AddSquare(60, -100, 40, nullptr);
        Lasso(lasso);
        ASSERT_EQ(Tool().GetState(), State::kPiecesCut);
        ASSERT_EQ(Tool().GetPieces().size(), 1u);
        // The lasso's slanted side runs along x + y = 90, so it takes the corner where x + y is
        // larger, up to 100 at (50, 50). The grabbed point (47, 47) has a sum of 94 and is inside
        // that small triangle, which then moves up by 50.
        Drag(Q(47, 47), Q(47, 97));
        const std::vector<GR_Layer*> layers = Layers();
        ASSERT_EQ(layers.size(), 3u) << "the square, its piece above it, the other square";
        EXPECT_EQ(FillAt(*layers[0], -25, 0), kRed);
        EXPECT_EQ(FillAt(*layers[0], 47, 47), -1);
        EXPECT_EQ(FillAt(*layers[1], 47, 97), kRed);
        EXPECT_EQ(layers[2]->GetBox().m_min.m_x, 60.0);
    }
}

TEST_F(CutterTool, ADragMovesAGradientWithItsPiece)
{
    const GR_Matrix2x3 placed = GR_Color::CalculateMatrixFrom2Point(GR_Point2d(-40, 0), GR_Point2d(40, 0));
    AddSquare(-50, -50, 100, GR_Color::CreateWith(CM_ColorId_t(kLinear), placed));
    Drag(Q(0, -80), Q(80, 80));
    Drag(Q(25, 0), Q(55, 20));
    const std::vector<GR_Layer*> layers = Layers();
    ASSERT_EQ(layers.size(), 2u);
    const GR_Contour* left = ZoneAt(*layers[0], -25, 0);
    const GR_Contour* right = ZoneAt(*layers[1], 55, 20);
    ASSERT_TRUE(left && left->GetInsideColor());
    ASSERT_TRUE(right && right->GetInsideColor());
    EXPECT_EQ(right->GetInsideColor()->GetColorID(), CM_ColorId_t(kLinear));
    // A shift changes the origin of the gradient's matrix but not its axes, so comparing m_xAxis
    // as well catches a gradient that was scaled or turned with the piece. The half left behind
    // must keep the first placement.
    const GR_Matrix2x3 expected = placed * GR_Matrix2x3::CreateTranslate(GR_Vector2d(30, 20));
    const GR_Matrix2x3& got = right->GetInsideColor()->GetMatrix();
    EXPECT_NEAR(got.m_origin.m_x, expected.m_origin.m_x, 1e-9);
    EXPECT_NEAR(got.m_origin.m_y, expected.m_origin.m_y, 1e-9);
    EXPECT_NEAR(got.m_xAxis.m_x, expected.m_xAxis.m_x, 1e-9);
    EXPECT_NEAR(left->GetInsideColor()->GetMatrix().m_origin.m_x, placed.m_origin.m_x, 1e-9) << "the rest stays";
}

TEST_F(CutterSquare, CopyWritesASelectToolRecordAndPasteMakesDraggablePieces)
{
    CutRightHalf();
    QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(PL_Clipboard::IsDataAvailable(UT_String(u"Doodlet Vector 1.0")));
    DB_MemFile clip;
    ASSERT_TRUE(PL_Clipboard::GetData(clip, UT_String(u"Doodlet Vector 1.0")));
    EXPECT_EQ(Layers().size(), 1u) << "copying changes nothing";
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut);

    // The select tool's paste takes it: the right half, filled, on top.
    {
        // The file has just been filled, so it goes back to its start before the store reads from
        // it.
        clip.Reset();
        CPersistentStore store(clip, true);
        store.SetColorContext(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        ASSERT_TRUE(DT_SelectToolClipboard::Paste(
            *m_manager->GetVectorContext(), store, UT_Rect(-100000, -100000, 100000, 100000)));
    }
    // The pasted half is found at (25, 0), its place in the drawing it was copied from. The undo
    // that follows brings the count back to one layer, so the scissor's own paste is checked from
    // the same start.
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(FillAt(*Layers()[1], 25, 0), kRed);
    EXPECT_EQ(FillAt(*Layers()[1], -25, 0), -1);
    Undo().Undo();
    ASSERT_EQ(Layers().size(), 1u);

    // The scissor's own paste: the pasted layer is the piece to drag.
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut);
    EXPECT_EQ(Tool().GetPieces().size(), 1u);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Paste Object"));
    // Pasted pieces copy again, though no path cut them.
    QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
    {
        DB_MemFile again;
        ASSERT_TRUE(PL_Clipboard::GetData(again, UT_String(u"Doodlet Vector 1.0")));
        again.Reset();
        CPersistentStore store(again, true);
        DT_SelectToolClipboard::Record record;
        ASSERT_TRUE(DT_SelectToolClipboard::ReadRecord(record, store));
        EXPECT_EQ(record.m_layers.size(), 1u);
    }
    // The place of the pasted layer is not assumed: the middle of its box is where it gets
    // grabbed, and the drag then takes it 100 to the left.
    const GR_Box2d pasted = Layers()[1]->GetBox();
    const double x = (pasted.m_min.m_x + pasted.m_max.m_x) / 2;
    const double y = (pasted.m_min.m_y + pasted.m_max.m_y) / 2;
    Drag(Q(x, y), Q(x - 100, y));
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(FillAt(*Layers()[1], x - 100, y), kRed);
    EXPECT_EQ(FillAt(*Layers()[0], -25, 0), kRed) << "the square under it is whole";
    EXPECT_EQ(FillAt(*Layers()[0], 25, 0), kRed);
}

// A select-tool record whose colour map brings a palette, and then the
// blocks given.
void WriteRecord(DB_MemFile& file, std::function<void(CPersistentStore&)> blocks)
{
    CPersistentStore store(file, true);
    // The fields go out in the order the reader takes them, with the colour map ahead of the layer
    // blocks.
    store << UT_Id(42) << UT_String(u"DT_SelectTool");
    store << int32_t(1) << int32_t(3001) << int32_t(1);
    CM_ColorRecoveryMap colours;
    auto* c = new CM_Color(CM_StyleId(), UT_String(u"c"), CM_Color::kSolid, 77, true);
    c->AddColorMarker(CM_StyleId(), CM_GradientData(0.0, CM_Rgba()));
    colours[UT_Id(77)] = CM_ColorRecoveryInfo(UT_String(u"Pasted"), c, c->GetFirstStyle(), UT_String(u"t"));
    DT_StoreColorRecoveryMap(store, colours);
    // The map holds a plain pointer to the colour made above, so the colours are deleted here,
    // after they have been stored.
    CM_DeleteRecoveryColors(colours);
    blocks(store);
}

TEST_F(CutterSquare, ARefusedRecordRecoversNoPaletteAndChangesNothing)
{
    // Writes one layer block. At most two strokes follow whatever count is stated, so a count of
    // 100000 yields a record that ends long before its strokes do.
    const auto block = [](CPersistentStore& store, std::vector<unsigned int> position, int16_t type, uint32_t strokes) {
        store << position << type << strokes;
        for (uint32_t i = 0; i < std::min<uint32_t>(strokes, 2); ++i) {
            GR_StrokeData data;
            data.m_path = Square(100, 100, 10);
            data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(77), 1.0f);
            data.Store(store, true);
        }
    };
    struct Case
    {
        const char* name;
        std::function<void(CPersistentStore&)> blocks;
    };
    const Case cases[] = {
        {"no layers", [](CPersistentStore& store) { store << uint32_t(0) << uint32_t(0); }},
        {"first not at the bottom",
            [&](CPersistentStore& store) {
                // One layer, but its position has 3 as the last index instead of 0.
                store << uint32_t(1);
                block(store, {0, 3}, GR_Layer::kPen, 1);
                store << uint32_t(0);
            }},
        {"stroke count past the end",
            [&](CPersistentStore& store) {
                // Nothing is written after the block, so reading on past the two real strokes
                // meets the end of the file.
                store << uint32_t(1);
                block(store, {0, 0}, GR_Layer::kPen, 100000);
            }},
        {"unknown layer type",
            [&](CPersistentStore& store) {
                store << uint32_t(1);
                block(store, {0, 0}, 999, 1);
                store << uint32_t(0);
            }},
    };
    const CM_PaletteList& palettes = *m_set.GetMainPaletteList();
    // The colour map comes before the layers in the record, so a reader that restored colours as
    // it went would leave a new palette behind when it refuses the layers later. The count must
    // stay the same for each refused case.
    const size_t paletteCount = palettes.GetPaletteCount();
    // A cut is made first, to show that a refused record leaves pieces already held as they were.
    CutRightHalf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DB_MemFile file;
        WriteRecord(file, c.blocks);
        file.Reset();
        CPersistentStore store(file, true);
        store.SetColorContext(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        EXPECT_FALSE(Tool().AddFromStore(store));
        EXPECT_EQ(palettes.GetPaletteCount(), paletteCount);
        EXPECT_EQ(Layers().size(), 1u);
        EXPECT_TRUE(Undo().IsUndoListEmpty());
        EXPECT_EQ(Tool().GetState(), State::kPiecesCut) << "the cut is kept";
    }
    // The same header and colours with a sound block are accepted. That shows the refusals above
    // come from the one bad part in each record and not from what they share.
    DB_MemFile file;
    WriteRecord(file, [&](CPersistentStore& store) {
        store << uint32_t(1);
        block(store, {0, 0}, GR_Layer::kPen, 1);
        store << uint32_t(0);
    });
    file.Reset();
    CPersistentStore store(file, true);
    store.SetColorContext(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
    EXPECT_TRUE(Tool().AddFromStore(store));
    EXPECT_EQ(palettes.GetPaletteCount(), paletteCount + 1);
    EXPECT_EQ(Layers().size(), 2u);
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut);
}

TEST_F(CutterSquare, TheStoredStateComesBackAndADamagedOneRestoresNothing)
{
    const auto store = [this](DB_MemFile& file) {
        CPersistentStore out(file, true);
        EXPECT_TRUE(Tool().StoreSelection(out));
    };
    const auto restore = [this](DB_MemFile& file) {
        // Going back to the start here lets the same file be restored again after it was written
        // or read.
        file.Reset();
        CPersistentStore in(file, true);
        return Tool().RestoreSelection(in);
    };
    // Cut, not moved: cut again from the path.
    CutRightHalf();
    DB_MemFile cut;
    store(cut);
    // Clears the tool first, so what is seen after the restore comes from the record and not from
    // what the tool still held.
    Tool().ResetTool();
    EXPECT_TRUE(restore(cut));
    EXPECT_EQ(Tool().GetState(), State::kPiecesCut);
    EXPECT_EQ(Tool().GetPieces().size(), 1u);

    // Moved: the pieces and outlines as they were, on a copy of the drawing.
    Drag(Q(25, 0), Q(55, 20));
    // Both values are copied before the reset, as the tool gives them up there.
    const std::set<UT_NodePosition> pieces = Tool().GetPieces();
    const size_t outlines = Tool().GetOutlinePaths().size();
    DB_MemFile moved;
    store(moved);
    Tool().ResetTool();
    EXPECT_TRUE(restore(moved));
    EXPECT_EQ(Tool().GetState(), State::kPiecesMoved);
    EXPECT_EQ(Tool().GetPieces(), pieces);
    EXPECT_EQ(Tool().GetOutlinePaths().size(), outlines);
    ASSERT_NE(Tool().GetWorkingCopy(), nullptr);
    // The restored pieces must also still be movable. The piece sits at x 30 to 80, y -30 to 70
    // and goes down by 20.
    Drag(Q(55, 20), Q(55, 0));
    EXPECT_EQ(FillAt(*Layers()[1], 55, 0), kRed);

    // Every shortened record is refused and leaves the tool reset.
    DB_MemFile again;
    store(again);
    const std::vector<unsigned char> bytes(again.GetBuffer(), again.GetBuffer() + again.GetLength());
    // Cuts the record at nothing, within its first bytes, halfway and three bytes short, so that
    // reading fails at different depths. The last case is almost whole and fails only at its very
    // end.
    for (size_t size : {size_t(0), size_t(5), bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(size);
        DB_MemFile damaged;
        damaged.Write(bytes.data(), uint32_t(size));
        EXPECT_FALSE(restore(damaged));
        EXPECT_EQ(Tool().GetState(), State::kNone);
    }
    // A record of another drawing resets the tool.
    MoveTo(2, kInk);
    Notice();
    // True says that the record could be read, not that pieces came back: it belongs to a drawing
    // that is no longer the current one, so the tool ends up empty. The shortened records above
    // return false.
    EXPECT_TRUE(restore(again));
    EXPECT_EQ(Tool().GetState(), State::kNone);
}

// The cut's result, bit for bit ----------------------------------------------

// FNV-1a over the cut drawing: every layer bottom first with its strokes
// (points, line type, side fills) and its zones (kind, fill, sides), and the
// positions of the pieces.
class CutDigest
{
public:
    // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
    // order: 0x0102 goes in as 2, then 1, then six zeros. Callers cast their counts to uint64_t
    // because a plain int would be ambiguous between this overload and the one for double.
    void Mix(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            m_hash ^= (v >> (8 * i)) & 0xff;
            m_hash *= 1099511628211ull;
        }
    }
    // Mixes the bits themselves, so a difference in the last place of a coordinate changes the
    // digest, and 0.0 and -0.0 count as different. Copying with memcpy is the defined way to read
    // a double's bits.
    void Mix(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Mix(bits);
    }
    void Mix(const UT_SharedPtr<GR_Color>& color)
    {
        // The shift by 2 keeps a missing colour apart from small ids: none gives 0, id -1 gives 1,
        // id 0 gives 2 and id 5 gives 7.
        Mix(uint64_t(color ? int64_t(color->GetColorID().GetValue()) + 2 : 0));
    }
    // The recorded digests depend on the order and choice of what is mixed here, so adding,
    // dropping or moving a field means recording them anew. Stroke, point and index counts go in
    // ahead of their items, so the same numbers split up differently give another digest.
    void Mix(const GR_VectorDrawingObj& drawing, const std::set<UT_NodePosition>& pieces)
    {
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            const GR_Layer& layer = *node->m_layer;
            Mix(uint64_t(layer.GetLayerType()));
            Mix(uint64_t(layer.GetNumStrokes()));
            for (const GR_VectorStroke* stroke : layer) {
                const GR_BezierPath2d& path = stroke->GetPath();
                Mix(uint64_t(path.GetNumPoints()));
                for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
                    Mix(path.GetPoint(i).m_x);
                    Mix(path.GetPoint(i).m_y);
                }
                Mix(uint64_t(stroke->GetLineStyle().GetLineType()));
                Mix(stroke->GetColor(GR_VectorStroke::Side0));
                Mix(stroke->GetColor(GR_VectorStroke::Side1));
            }
            for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
                Mix(uint64_t((*it)->IsOutlineContour()));
                Mix((*it)->GetInsideColor());
                // Sides are counted and not identified: which strokes bound a zone does not enter
                // the digest, just how many sides it has.
                uint64_t sides = 0;
                (*it)->ForEachArrival([&sides](const GR_StrokeAccess&) {
                    ++sides;
                    return true;
                });
                Mix(sides);
                Mix(uint64_t((*it)->GetChildren().size()));
            }
        }
        // The set is sorted, so the positions are mixed in a fixed order, however the cut produced
        // them.
        for (const UT_NodePosition& piece : pieces) {
            Mix(uint64_t(piece.size()));
            for (const uint32_t index : piece.GetIndexes())
                Mix(uint64_t(index));
        }
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = 1469598103934665603ull;
};

// Layers of filled squares on a grid, each layer shifted a little and every
// other one holding a second, crossing grid, cut along a polygon.
uint64_t CutSquaresDigest(int layers, int perSide, const std::vector<GR_Point2d>& lasso, size_t& pieceCount)
{
    // The drawing lives on the stack and is reached through an access of its own, with no view,
    // tool or undo list involved.
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    const auto square = [](double x, double y, double size) {
        GR_BezierPath2d path;
        for (const GR_Point2d& p : {GR_Point2d(x, y), GR_Point2d(x + size, y), GR_Point2d(x + size, y + size),
                 GR_Point2d(x, y + size), GR_Point2d(x, y)})
            path.Append(p, true);
        return path;
    };
    for (int k = 0; k < layers; ++k) {
        std::vector<GR_StrokeData*> data;
        // Squares of side 30 stand 40 apart, so those of one grid never touch. In layer k = 1 the
        // shift is 3.25, and the square for i = 2, j = 0 starts at (83.25, 3.25).
        const double shift = 3.0 * k + 0.25;
        for (int i = 0; i < perSide; ++i)
            for (int j = 0; j < perSide; ++j) {
                auto* stroke = new GR_StrokeData;
                stroke->m_path = square(i * 40.0 + shift, j * 40.0 + shift, 30.0);
                stroke->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(4), 1.0f);
                data.push_back(stroke);
                // The extra square spans 17.5 to 37.5 across and 11 to 31 up from the corner of
                // the first. It therefore crosses that square's right and top edges, at 30, but
                // stays clear of the next one at 40. The crossings give zones bounded by parts of
                // several strokes.
                if (k % 2 == 1 && (i + j) % 3 == 0) {
                    auto* over = new GR_StrokeData(*stroke);
                    over->m_path = square(i * 40.0 + shift + 17.5, j * 40.0 + shift + 11.0, 20.0);
                    data.push_back(over);
                }
            }
        GR_Layer* layer = access.CreateLayerAbove(data, GR_Layer::kPen, nullptr);
        // The zones are gathered before any colour is set, so the layer's contour list is not
        // walked while it is being edited.
        std::vector<GR_Contour*> zones;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour())
                zones.push_back(*it);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (size_t z = 0; z < zones.size(); ++z) {
            // Fills take ids 5, 6 and 7 in turn along the layer's own contour order, so a change
            // in that order reaches the digest as well.
            UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(int(5 + z % 3)));
            access.SetContourColor(zones[z], fill);
        }
        access.EndOperations(true);
    }
    // Added after the layers are built, so the new positions it reports are those the cut makes
    // and not those of the set-up.
    GR_DrawingAccess::GR_ChangeListener listener;
    access.AddListener(&listener);
    GR_BezierPath2d path;
    for (const GR_Point2d& p : lasso)
        path.Append(p, true);
    // Closes the polygon by repeating its first point; the lasso must have at least one.
    path.Append(lasso.front(), true);
    std::vector<GR_BezierPath2d> outlines;
    DT_CutterTool::CutDrawingWithPath(access, path, outlines);
    // The listener ends before the access does, as it was declared later, so it is taken off
    // first.
    access.RemoveListener(&listener);
    std::set<UT_NodePosition> pieces;
    listener.GetAllNewLayerPosition(pieces);
    pieceCount = pieces.size();
    CutDigest digest;
    digest.Mix(drawing, pieces);
    digest.Mix(uint64_t(outlines.size()));
    for (const GR_BezierPath2d& outline : outlines)
        for (unsigned i = 0; i < outline.GetNumPoints(); ++i) {
            digest.Mix(outline.GetPoint(i).m_x);
            digest.Mix(outline.GetPoint(i).m_y);
        }
    // The access lets go of the drawing before both are destroyed at the end of the function.
    access.SetCurrentDrawing(nullptr);
    return digest.Get();
}

std::vector<GR_Point2d> RegularPolygon(double cx, double cy, double radius, int sides, double turn)
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i < sides; ++i) {
        // Corners are spaced evenly from the angle `turn`, in radians. With centre (120, 120),
        // radius 75 and turn 0.01, the first is about (194.996, 120.750). The first corner is not
        // repeated, as the caller closes the path. The exact bits of cos and sin reach the
        // recorded digest through these points.
        const double a = 2.0 * 3.14159265358979323846 * i / sides + turn;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
}

TEST(CutterToolCutResult, LayersZonesAndPiecesStayBitForBitAsRecorded)
{
    // The polygons are chosen for different trouble: many short sides, few long ones, a path that
    // crosses itself, and sides that lie exactly on strokes. For the last, 40.25 is where the
    // bottom layer's second row and column start (1 * 40 + 0.25), so the left and lower sides run
    // along those edges.
    const struct
    {
        const char* name;
        int layers;
        int perSide;
        std::vector<GR_Point2d> lasso;
        // Checked apart from the digest, so a wrong number of pieces can be read directly from a
        // failure. In these cases it equals the number of layers, one piece from each.
        size_t pieces;
        uint64_t digest;
    } cases[] = {
        {"a 64-gon over the middle", 4, 6, RegularPolygon(120, 120, 75, 64, 0.01), 4, 0x104674d755de707bull},
        {"a triangle through the corners", 3, 5, {{-10, -10}, {190, 15}, {60, 170}}, 3, 0x77cf59367a76eac2ull},
        {"a star crossing itself", 4, 4, {{10, 10}, {150, 70}, {0, 90}, {150, 20}, {70, 150}}, 4,
            0x8c52a33ebb7d89efull},
        {"a square along the grid lines", 3, 4, {{40.25, 40.25}, {100.25, 40.25}, {100.25, 100.25}, {40.25, 100.25}}, 3,
            0xad3ec6299c4bd3d6ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t pieces = 0;
        const uint64_t digest = CutSquaresDigest(c.layers, c.perSide, c.lasso, pieces);
        EXPECT_EQ(pieces, c.pieces);
        // A failure prints the new digest in hex, in the form the table uses, so an intended
        // change in the cut can be recorded from the output.
        EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
    }
}

} // namespace
