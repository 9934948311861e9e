/*
 * Exercises the tool that edits the placement matrix of a textured or gradient fill, first through
 * bare manipulators and then through real mouse and key events on a test view. The fixture
 * installs a palette, selects the tool and paints square zones. Tests drag handles or paste
 * clipboard records, then read the matrix back from the zone's fill instead of trusting the tool's
 * own state. AddZone empties the undo history, so the steps counted afterwards come from the tool
 * alone. Clicks must pick a zone before its handles can be dragged.
 */
#include "DT_FreehandTestWorld.h"

#include "BM_PixelMap.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_EditTransformTool.h"
#include "DT_TransformManipulator.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_StrokeData.h"
#include "GUT_CmdUI.h"
#include "PL_Clipboard.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Id = DT_TransformManipulator::Id;
using Pickable = DT_TransformManipulator::Pickable;

// Compares all six matrix components by absolute difference, so the same tolerance applies to the
// unit-sized axes and to origins of a hundred units.
bool Near(const GR_Matrix2x3& a, const GR_Matrix2x3& b, double tolerance = 1e-9)
{
    const double d[] = {a.m_xAxis.m_x - b.m_xAxis.m_x, a.m_xAxis.m_y - b.m_xAxis.m_y, a.m_yAxis.m_x - b.m_yAxis.m_x,
        a.m_yAxis.m_y - b.m_yAxis.m_y, a.m_origin.m_x - b.m_origin.m_x, a.m_origin.m_y - b.m_origin.m_y};
    // The negated <= matters for NaN: every comparison with NaN is false, so a NaN component makes
    // the matrices differ, where a plain > test would let it pass.
    for (double v : d)
        if (!(std::abs(v) <= tolerance))
            return false;
    return true;
}

// The texture tool on the 400 x 300 test view (one pixel one drawing unit,
// y upward, the origin at the centre), with a palette holding a colour of
// each kind and square zones painted with them.
class TextureTool : public DT_FreehandWorld
{
protected:
    // Style ids shared by the palette entries below and the zones. kSolid also colours the outline
    // of the zones AddZone draws.
    static constexpr int kSolid = 100, kLinear = 102, kRadial = 103, kTexture = 104;

    TextureTool()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        palette->AddColor(new CM_Color(style, UT_String(u"red"), CM_Color::kSolid, kSolid, true));
        palette->AddColor(new CM_Color(style, UT_String(u"linear"), CM_Color::kLinearGradient, kLinear, true));
        palette->AddColor(new CM_Color(style, UT_String(u"radial"), CM_Color::kRadialGradient, kRadial, true));
        palette->AddColor(new CM_Texture(style, UT_String(u"tiles"), new BM_PixelMapBgra32(8, 2), true, kTexture));
        // release() gives up the unique_ptr's hold, so the local must not be used for the palette
        // after this line.
        m_set.GetMainPaletteList()->Insert(palette.release(), 0);
        m_application.m_toolManager = m_manager.get();
        // Undo and redo go straight to the manager behind Undo(), the same one the tests count
        // steps on.
        m_view->SetEditShortcuts([this] { Undo().Undo(); }, [this] { Undo().Redo(); });
        m_manager->SelectTool(DT_DrawingToolManager::kEditTextureTool);
        m_view->show();
    }
    // An ASSERT that fails while Shift is held leaves the test at once, and the toolkit's modifier
    // state outlives the fixture. Releasing the keys here keeps the next test from starting with
    // one down. The view still exists, because a derived destructor runs before the base members
    // are destroyed.
    ~TextureTool() override
    {
        for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Control})
            QTest::keyRelease(m_view.get(), key, Qt::NoModifier);
    }

    DT_EditTransformTool& Tool() { return Get<DT_EditTransformTool>(DT_DrawingToolManager::kEditTextureTool); }
    // Turns drawing units into view pixels: x moves by 200 and y is flipped about 150, so Q(-60,
    // -40) is pixel (140, 190). Values are rounded to whole pixels first.
    static QPoint Q(double x, double y) { return QPoint(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }

    // A square zone from (x, y), `size` across, painted with the colour
    // placed by the matrix; the history is emptied.
    GR_Contour* AddZone(double x, double y, double size, int colour, const GR_Matrix2x3& matrix)
    {
        bool existed = false;
        Context().LoadDrawingObj(&existed);
        auto* stroke = new GR_StrokeData;
        // Five points for four corners: the first is repeated at the end to close the outline,
        // without which there is no inside to paint.
        for (const GR_Point2d& p :
            {GR_Point2d(x, y), {x + size, y}, {x + size, y + size}, {x, y + size}, GR_Point2d(x, y)})
            stroke->m_path.Append(p, true);
        stroke->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(kSolid), 2.0f);
        std::vector<GR_StrokeData*> data {stroke};
        GR_DrawingAccess& access = SafeCurrentDrawingAccess(Context());
        GR_Layer* layer = access.CreateLayerAbove(data, GR_Layer::kPen, nullptr);
        // A point in the middle of the square identifies the zone that the closed stroke encloses.
        GR_Contour* zone = ZoneIn(*layer, x + size / 2, y + size / 2);
        UT_SharedPtr<GR_Color> paint(new GR_Color(CM_ColorId_t(colour), matrix));
        access.BeginOperations(GR_DrawingAccess::kTopological);
        // The colour change has to stand between BeginOperations and EndOperations, and carries
        // the matrix inside the GR_Color.
        access.SetContourAndChildrenColor(zone, paint);
        access.EndOperations(true);
        Undo().ClearAll();
        // The zone is searched for again instead of returning the pointer found before the
        // topological operation, so the caller gets the contour the layer holds now.
        return ZoneIn(*layer, x + size / 2, y + size / 2);
    }
    static GR_Contour* ZoneIn(const GR_Layer& layer, double x, double y)
    {
        // The first contour in layer order that contains the point under the nonzero rule wins.
        // Outline contours are skipped, since they belong to the drawn line and not to the
        // enclosed area. The result is null when nothing matches.
        for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero, nullptr))
                return *it;
        return nullptr;
    }
    // The matrix of the fill at the point; identity without one.
    GR_Matrix2x3 FillMatrix(double x, double y)
    {
        // Layers are visited from the bottom up, so where zones overlap the lowest painted one
        // answers. An unpainted zone is passed over, not taken as identity.
        for (GR_Layer* layer : Layers())
            if (const GR_Contour* zone = ZoneIn(*layer, x, y); zone && zone->GetInsideColor())
                return zone->GetInsideColor()->GetMatrix();
        return GR_Matrix2x3();
    }
    int UndoSteps()
    {
        // Counts by undoing everything, then redoes everything, so the drawing ends at its newest
        // state. Steps that were already undone before the call are redone as well.
        int n = 0;
        while (Undo().Undo())
            ++n;
        while (Undo().Redo()) { }
        return n;
    }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(m_view.get(), Qt::LeftButton, mods, p); }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // Built by hand to look like a move in the middle of a drag: no button changed, while the
        // left one is reported as still held.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, mods);
        // sendEvent delivers synchronously, so the tool has handled the move on return and the
        // event may live on the stack.
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, mods, p);
    }
    void Click(QPoint p) { QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, p); }
    // Goes to the end in a single move, so the threshold and the final matrix both depend on that
    // one jump.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        Press(from, mods);
        Move(to, mods);
        Release(to, mods);
    }
    // Changes the keyboard state itself. Modifiers on mouse events are not enough for the tests
    // that call MoveManipulator directly, as that call receives no modifiers.
    void HoldShift(bool on)
    {
        if (on)
            QTest::keyPress(m_view.get(), Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    }

    // A clipboard body in the tool's record.
    static void PutRecord(const UT_String& tag, int32_t present, const std::vector<double>& numbers)
    {
        // The flag and the numbers are written just as given, so a caller can produce a flag
        // without a matrix or too few numbers. A full record holds the x axis, the y axis and then
        // the origin, two doubles each.
        DB_MemFile file;
        {
            CPersistentStore store(file, true);
            store << tag << present;
            for (double v : numbers)
                store << v;
        }
        // The store has gone out of scope by now. The file is rewound so that it is handed over
        // from its start.
        file.Reset();
        PL_Clipboard::SetData(file, DT_EditTransformTool::GetTextureClipboardFormat());
    }
};

// A 40 by 30 tile with its origin at (-60, -40). Its x axis ends at (-20, -40), its y axis at
// (-60, -10) and its far corner lies at (-20, -10), which are the grab points used below.
const GR_Matrix2x3 kTextureMatrix({40, 0}, {0, 30}, {-60, -40});

} // namespace

// ---------------------------------------------------------------------------
// The handles

TEST_F(TextureTool, HandleDragsFollowTheirAxesAndRefuseADegenerateResult)
{
    // One manipulator serves all the cases: each expectation starts from kTextureMatrix, so
    // MoveManipulator must return a new matrix and leave its own as it was.
    DT_TextureManipulator texture(kTextureMatrix);
    struct Case
    {
        const char* what;
        Id handle;
        GR_Point2d from;
        GR_Point2d to;
        GR_Matrix2x3 expected;
    };
    // Axis handles scale by the pointer's projection on the axis: moving x from 40 to -40 units
    // off the origin gives factor -1, and a projection of 0 is refused. The corner sits (80, 90)
    // from the origin, hence 80 / 40 = 2 and 90 / 30 = 3. A side middle subtracts half the other
    // axis: (30, 60) minus (20, 0) leaves the new y axis (10, 60).
    const Case cases[] = {
        {"move", 1, {-60, -40}, {-50, -30}, GR_Matrix2x3({40, 0}, {0, 30}, {-50, -30})},
        {"x axis across the origin mirrors", 3, {-20, -40}, {-100, -40}, GR_Matrix2x3({-40, 0}, {0, 30}, {-60, -40})},
        {"x axis onto the origin's perpendicular", 3, {-20, -40}, {-60, 0}, kTextureMatrix},
        {"y axis doubled", 4, {-60, -10}, {-60, 20}, GR_Matrix2x3({40, 0}, {0, 60}, {-60, -40})},
        {"corner to (2, 3) of its own space", 5, {-20, -10}, {20, 50}, GR_Matrix2x3({80, 0}, {0, 90}, {-60, -40})},
        {"y middle onto the pointer", 6, {-40, -10}, {-30, 20}, GR_Matrix2x3({40, 0}, {10, 60}, {-60, -40})},
        {"x middle onto the pointer", 7, {-20, -25}, {0, -25}, GR_Matrix2x3({60, 0}, {0, 30}, {-60, -40})},
        {"no handle", 0, {-20, -25}, {0, -25}, kTextureMatrix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Near(texture.MoveManipulator(Pickable(c.handle), c.from, c.to), c.expected));
    }
    // The gradient's length handle keeps the y axis square to the x axis,
    // taking the shear away.
    DT_LinearGradientManipulator linear(GR_Matrix2x3({40, 0}, {15, 20}, {0, 0}));
    // The pointer's 5 units off the axis are dropped and the length becomes 80. The new y axis
    // takes that same length, at a right angle, in place of the sheared (15, 20).
    EXPECT_TRUE(Near(linear.MoveManipulator(Pickable(3), {40, 0}, {80, 5}), GR_Matrix2x3({80, 0}, {0, 80}, {0, 0})));
    // (0, 30) projects to zero on the x axis, so the drag is refused and the matrix stays.
    EXPECT_TRUE(Near(linear.MoveManipulator(Pickable(3), {40, 0}, {0, 30}), linear.GetMatrix()));
}

// Both manipulators are asked directly, with Shift read from the keyboard state. The nearest
// multiple of 15 is 15 for the 20 degree turn as well as for the 10 degree one, so snapping is
// seen both downward and upward.
TEST_F(TextureTool, ShiftTurnsInFifteenDegreeStepsAndEvensTheCornerFactors)
{
    DT_TextureManipulator texture(kTextureMatrix);
    DT_LinearGradientManipulator linear(GR_Matrix2x3({40, 0}, {0, 40}, {0, 0}));
    // 20 degrees about the texture's origin; 10 about the gradient's middle.
    const double a = 20.0 * std::numbers::pi / 180.0;
    const GR_Point2d from(-20, -40);
    const GR_Point2d to(-60 + 40 * std::cos(a), -40 + 40 * std::sin(a));
    const double b = 10.0 * std::numbers::pi / 180.0;
    // The gradient runs from (0, 0) to (40, 0), so its end circles the middle (20, 0) at radius
    // 20, whereas the texture's x axis circles its origin at radius 40.
    const GR_Point2d end(20 + 20 * std::cos(b), 20 * std::sin(b));
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        HoldShift(shift);
        const double turned = (shift ? 15.0 : 20.0) * std::numbers::pi / 180.0;
        const GR_Matrix2x3 rotated = texture.MoveManipulator(Pickable(2), from, to);
        EXPECT_NEAR(rotated.m_xAxis.GetRadian(), turned, 1e-9);
        EXPECT_NEAR(rotated.m_origin.m_x, -60, 1e-9);
        EXPECT_NEAR(rotated.m_origin.m_y, -40, 1e-9);
        const GR_Matrix2x3 gradient = linear.MoveManipulator(Pickable(2), {40, 0}, end);
        EXPECT_NEAR(gradient.m_xAxis.GetRadian(), (shift ? 15.0 : 10.0) * std::numbers::pi / 180.0, 1e-9);
        // The middle stays where it was.
        const GR_Point2d middle = gradient.Transform(GR_Point2d(0.5, 0));
        EXPECT_NEAR(middle.m_x, 20, 1e-9);
        EXPECT_NEAR(middle.m_y, 0, 1e-9);
        // The corner to (2, 3): Shift gives 3 on both axes.
        const GR_Matrix2x3 corner = texture.MoveManipulator(Pickable(5), {-20, -10}, {20, 50});
        // With Shift the x factor 2 gives way to 3, so the x axis is 40 * 3 = 120, while y is 30 *
        // 3 = 90 either way.
        EXPECT_TRUE(Near(
            corner, shift ? GR_Matrix2x3({120, 0}, {0, 90}, {-60, -40}) : GR_Matrix2x3({80, 0}, {0, 90}, {-60, -40})));
        // Released in each round, so the next one sets its own state from a clean keyboard.
        HoldShift(false);
    }
}

// The handles are given in device pixels. Besides the seven kinds of grab point, the cases pin
// down the edge of the reach and the result 0 for a miss.
TEST_F(TextureTool, HandlesAreHitWithinThreePixelsInTheirOrder)
{
    // A short x axis: between the move and x-axis handles both are within
    // reach, and the x axis is tested first.
    DT_TextureManipulator small(GR_Matrix2x3({4, 0}, {0, 40}, {0, 0}));
    EXPECT_EQ(small.IsOverManipulator(UT_Point(202, 150), Ops()), 3u);
    DT_TextureManipulator texture(kTextureMatrix);
    struct Case
    {
        QPoint device;
        Id id;
    };
    // (-57, -37) is 3 pixels off the origin in both directions and still hits, so the reach is a
    // square and not a circle. (-56, -40), at 4 pixels, misses. The turning handle 2 answers at
    // (-5, -40), 15 pixels beyond the end of the x axis.
    for (const Case& c : {Case {Q(-60, -40), 1}, Case {Q(-57, -37), 1}, Case {Q(-56, -40), 0}, Case {Q(-20, -40), 3},
             Case {Q(-60, -10), 4}, Case {Q(-20, -10), 5}, Case {Q(-40, -10), 6}, Case {Q(-20, -25), 7},
             Case {Q(-5, -40), 2}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(texture.IsOverManipulator(UT_Point(c.device.x(), c.device.y()), Ops()), c.id);
    }
    DT_LinearGradientManipulator linear(GR_Matrix2x3({40, 0}, {0, 40}, {0, 0}));
    // A linear gradient is moved by its middle, (20, 0), and has no handle at its origin.
    EXPECT_EQ(linear.IsOverManipulator(UT_Point(Q(20, 0).x(), Q(20, 0).y()), Ops()), 1u);
    EXPECT_EQ(linear.IsOverManipulator(UT_Point(Q(0, 0).x(), Q(0, 0).y()), Ops()), 0u);
    EXPECT_NEAR(texture.GetAngleInDegreeForManipulator(3, Ops()), 0.0, 1e-9);
    // Device y grows downward: the y axis points up the screen, at -90.
    EXPECT_NEAR(texture.GetAngleInDegreeForManipulator(4, Ops()), 90.0, 1e-9);
}

// ---------------------------------------------------------------------------
// The tool

TEST_F(TextureTool, HandlesFollowTheFillKindAndASolidZoneShowsNone)
{
    // One zone in each quarter of the view, all 80 across, so the clicks below cannot reach a
    // neighbouring fill.
    AddZone(-100, -100, 80, kSolid, GR_Matrix2x3());
    AddZone(20, -100, 80, kTexture, GR_Matrix2x3({20, 0}, {0, 20}, {40, -80}));
    AddZone(-100, 20, 80, kLinear, GR_Matrix2x3({20, 0}, {0, 20}, {-80, 60}));
    AddZone(20, 20, 80, kRadial, GR_Matrix2x3({20, 0}, {0, 20}, {60, 60}));
    Click(Q(-60, -60));
    EXPECT_FALSE(Tool().SelectionExist());
    EXPECT_EQ(Tool().GetShownHandles(), nullptr);
    Click(Q(80, -30));
    ASSERT_TRUE(Tool().SelectionExist());
    EXPECT_NE(dynamic_cast<const DT_TextureManipulator*>(Tool().GetShownHandles()), nullptr);
    // A dynamic_cast also succeeds for derived classes, so the radial type is ruled out
    // separately.
    EXPECT_EQ(dynamic_cast<const DT_RadialGradientManipulator*>(Tool().GetShownHandles()), nullptr);
    Click(Q(-30, 90));
    EXPECT_NE(dynamic_cast<const DT_LinearGradientManipulator*>(Tool().GetShownHandles()), nullptr);
    Click(Q(40, 90));
    EXPECT_NE(dynamic_cast<const DT_RadialGradientManipulator*>(Tool().GetShownHandles()), nullptr);
    // Escape drops the handles and the zone.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_FALSE(Tool().SelectionExist());
    EXPECT_EQ(Tool().GetZone(), nullptr);
    // Picking zones and dropping them are not edits, and leave no undo step.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

// Follows one zone through three real drags. Each must start where the handle was left by the one
// before, since the shown handles move together with the fill.
TEST_F(TextureTool, ADragOfAHandleIsOneStepAndUnderThreePixelsNothing)
{
    AddZone(-100, -100, 200, kTexture, kTextureMatrix);
    Click(Q(0, 50));
    ASSERT_TRUE(Tool().SelectionExist());
    // The cursor over the move handle, and over the x axis: the
    // horizontal resize cursor.
    EXPECT_EQ(Tool().GetCursor(UT_Point(Q(-60, -40).x(), Q(-60, -40).y())), RM_CursorManagerInterface::Cursor(3));
    EXPECT_EQ(Tool().GetCursor(UT_Point(Q(-20, -40).x(), Q(-20, -40).y())),
        RM_CursorManagerInterface::GetClosestDirectionnalCursor(0.0));
    // Two pixels each way stays under the drag threshold, so neither the fill nor the history
    // changes.
    Drag(Q(-60, -40), Q(-58, -38));
    EXPECT_TRUE(Near(FillMatrix(0, 50), kTextureMatrix));
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    // The origin moves by (30, 20) and the axes keep their length.
    Drag(Q(-60, -40), Q(-30, -20));
    EXPECT_TRUE(Near(FillMatrix(0, 50), GR_Matrix2x3({40, 0}, {0, 30}, {-30, -20})));
    EXPECT_TRUE(Near(Tool().GetShownHandles()->GetMatrix(), GR_Matrix2x3({40, 0}, {0, 30}, {-30, -20})));
    // A second drag straight on, from where the handle now is.
    Drag(Q(-30, -20), Q(-20, -20));
    EXPECT_TRUE(Near(FillMatrix(0, 50), GR_Matrix2x3({40, 0}, {0, 30}, {-20, -20})));
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Edit Texture"));
    // The corner with Shift held, through the events: equal factors.
    Click(Q(0, 50));
    HoldShift(true);
    // The origin is now (-20, -20), which puts the corner at (20, 10). The target is (80, 90) from
    // the origin, so the factors are 2 and 3, and Shift makes both 3.
    Drag(Q(20, 10), Q(60, 70), Qt::ShiftModifier);
    HoldShift(false);
    EXPECT_TRUE(Near(FillMatrix(0, 50), GR_Matrix2x3({120, 0}, {0, 90}, {-20, -20})));
    EXPECT_EQ(UndoSteps(), 3);
    while (Undo().Undo()) { }
    EXPECT_TRUE(Near(FillMatrix(0, 50), kTextureMatrix));
}

// The zones lie apart, left and right. The matrix must arrive whole, so it is compared with == and
// not with Near.
TEST_F(TextureTool, AMatrixCopiedFromATexturePastesUnchangedOntoAGradient)
{
    AddZone(-150, -100, 120, kTexture, kTextureMatrix);
    AddZone(20, -100, 120, kLinear, GR_Matrix2x3({30, 0}, {0, 30}, {50, -50}));
    Click(Q(-90, 0));
    ASSERT_TRUE(Tool().SelectionExist());
    QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
    // The format name is spelled out instead of asking the tool for it, so that a change of the
    // name shows up here.
    ASSERT_TRUE(PL_Clipboard::IsDataAvailable(UT_String(u"Doodlet Texture Mapping 1.0")));
    Click(Q(80, 0));
    ASSERT_NE(dynamic_cast<const DT_LinearGradientManipulator*>(Tool().GetShownHandles()), nullptr);
    GUT_CmdUI ui;
    m_manager->updatePaste(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetText(), UT_String(u"Paste Texture Mapping"));
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(FillMatrix(80, 0) == kTextureMatrix);
    EXPECT_TRUE(FillMatrix(-90, 0) == kTextureMatrix);
    // Only the paste is a step; copying leaves the history alone.
    EXPECT_EQ(UndoSteps(), 1);
}

// Every record is pasted onto the same selected zone. A refusal must leave fill, history and
// selection as they were, so one case cannot disturb the next.
TEST_F(TextureTool, ABadMappingRecordIsRefusedAndChangesNothing)
{
    const GR_Matrix2x3 start({30, 0}, {0, 30}, {0, 0});
    AddZone(-100, -100, 200, kTexture, start);
    Click(Q(50, 50));
    ASSERT_TRUE(Tool().SelectionExist());
    const UT_String tag(u"kvo/texturematrix");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        UT_String tag;
        int32_t present;
        std::vector<double> numbers;
    };
    // Only the flag value 1 announces a matrix. The last case is finite but has determinant 2 * 2
    // - 4 * 1 = 0, so it would flatten the texture onto a line.
    const Case cases[] = {
        {"wrong tag", UT_String(u"kvo/vector"), 1, {1, 0, 0, 1, 0, 0}},
        {"no matrix", tag, 0, {}},
        {"flag 2", tag, 2, {1, 0, 0, 1, 0, 0}},
        {"short", tag, 1, {1, 0, 0}},
        {"not a number", tag, 1, {1, nan, 0, 1, 0, 0}},
        {"infinite", tag, 1, {1, 0, 0, 1, inf, 0}},
        {"singular", tag, 1, {2, 4, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRecord(c.tag, c.present, c.numbers);
        m_manager->paste();
        EXPECT_TRUE(FillMatrix(50, 50) == start);
        EXPECT_TRUE(Undo().IsUndoListEmpty());
        EXPECT_TRUE(Tool().SelectionExist());
    }
    // The refusals are silent: no message reaches the user.
    EXPECT_TRUE(m_messages.m_texts.empty());
    // A sound record applies.
    PutRecord(tag, 1, {1, 2, -3, 4, 5, 6});
    m_manager->paste();
    EXPECT_TRUE(FillMatrix(50, 50) == GR_Matrix2x3({1, 2}, {-3, 4}, {5, 6}));
}
