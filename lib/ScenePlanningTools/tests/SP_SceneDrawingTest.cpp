/*
 * Draws levels, pegs and cameras onto a recording canvas and checks the recorded events and the
 * objects registered for picking. A test calls Use to build a view and attach the canvas, then
 * Pick if it wants the picking pass, and then draws through a drawing object, the adapter or the
 * renderer hook. What was drawn is told apart by primitive kind, first colour and line width, and
 * pickables by their type. The last test uses a spy tool to see whether the adapter reaches the
 * current tool. Process-wide pointers that a test swaps are set again at its end, as later tests
 * share them.
 */
#include "SP_TestWorld.h"

#include "AS_DopeSheetRenderData.h"
#include "AS_DopeSheetRenderer.h"
#include "AS_DrawingLevelObj.h"
#include "AS_PegLevelBase.h"
#include "DT_DrawingToolManager.h"
#include "GR_PickingColorTransform.h"
#include "SP_CameraDrawingObj.h"
#include "SP_Cube.h"
#include "SP_ElementDrawingObj.h"
#include "SP_PegDrawingObj.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"
#include "SP_RenderingImpl.h"
#include "SP_SceneCanvasAdapter.h"
#include "UT_Point.h"
#include "VL_CameraView.h"
#include "VL_SideView.h"
#include "VL_TopView.h"
#include "VS_RecordingCanvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Event = VS_RecordingCanvas::Event;

// Compares red, green and blue and leaves alpha out, so a translucent line still matches its
// colour.
bool Same(const VS_RGBA& a, int r, int g, int b)
{
    return a.m_red == r && a.m_green == g && a.m_blue == b;
}

// What the scene views draw on: a recording canvas behind a context that
// shows one view of the test world.
class SP_SceneDrawingTest : public SPC_TestWorld
{
protected:
    SP_SceneDrawingTest()
    {
        SP_TestApplication();
        // Both elements show a drawing at every frame of the peg.
        for (int32_t id : {kElement, kLoose})
            dynamic_cast<AS_DrawingLevelObj&>(*Level(id)).SetCellDrawingId(DopeSheetDrawingId(1), 0, 12);
    }

    // Builds a fresh view on the test camera and points m_draw at it. The view needs its camera,
    // and m_draw its view, window and canvas, before SetupGraphicOps runs. A second call replaces
    // the view, so a pointer taken from m_view earlier is then dangling.
    void Use(VL_ViewType::ViewType type, int frame = 4)
    {
        switch (type) {
        case VL_ViewType::kTopView:
            m_view = std::make_unique<VL_TopView>();
            break;
        case VL_ViewType::kSideView:
            m_view = std::make_unique<VL_SideView>();
            break;
        default:
            m_view = std::make_unique<VL_CameraView>();
            break;
        }
        m_view->SetCamera(&Camera());
        m_draw.SetView(m_view.get(), type, VS_Matrix::CreateIdentity());
        m_draw.SetWindowCoord(0, 0, 200, 200);
        m_draw.SetVisualCanvas(&m_canvas);
        m_view->SetupGraphicOps(m_draw, frame);
        // Whatever the set-up recorded is dropped, so the events a test reads come from its own
        // drawing.
        m_canvas.ClearEvents();
    }
    // From here on a picking pass.
    void Pick()
    {
        // Use does not set these two back. A test that loops over both passes therefore has to run
        // the ordinary pass first, as the loops over {false, true} do.
        m_draw.SetColorTransform(&m_picking);
        m_draw.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
    }

    // Returns copies in the order drawn, so they stay valid after ClearEvents, and front() is the
    // first one drawn.
    std::vector<Event> Primitives(uint32_t kind) const
    {
        std::vector<Event> found;
        for (const Event& e : m_canvas.GetEvents())
            if (e.m_type == VS_RecordingCanvas::kPrimitive && e.m_kind == kind)
                found.push_back(e);
        return found;
    }
    // Judges a primitive by the colour of its first vertex and skips one recorded without colours.
    // In a picking pass the colours carry ids, so this is of use for the ordinary pass.
    std::vector<Event> Coloured(uint32_t kind, int r, int g, int b) const
    {
        std::vector<Event> found;
        for (const Event& e : Primitives(kind))
            if (!e.m_colours.empty() && Same(e.m_colours.front(), r, g, b))
                found.push_back(e);
        return found;
    }
    // Ids start at 1 and are looked up in the form of a colour, hence the loop from 1 up to and
    // including GetCount(). The cast also accepts classes derived from T, so counting a base class
    // counts those too.
    template <class T> int CountPicked() const
    {
        int n = 0;
        for (std::size_t i = 1; i <= m_picking.GetCount(); ++i)
            n += dynamic_cast<T*>(m_picking.At(VS_RGBA(uint32_t(i)))) != nullptr;
        return n;
    }
    // The count includes the first run: with 3 cycles the path is drawn once and then repeated
    // twice.
    void MakeLooping(int cycles)
    {
        AS_PegLevelBase& peg = Peg();
        peg.SetLoopFlag(true);
        peg.SetLoopType(AS_PegLevelBase::kLoopCycles);
        peg.SetLoopValue(cycles);
    }

    // Owns the view whose raw pointer m_draw is given. Being declared before m_draw, it is
    // destroyed after it.
    std::unique_ptr<VL_View> m_view;
    CGraphicOps m_draw;
    // The size matches the 200 by 200 window that Use sets.
    VS_RecordingCanvas m_canvas {200, 200};
    GR_PickingColorTransform m_picking;
};

// A camera is drawn either as its frame or in another form. The table varies whose camera it is,
// its depth against the view camera, the selection and the frame number, and expects a handle just
// where the selected view camera shows its frame.
TEST_F(SP_SceneDrawingTest, CameraShownByFrameOrEyePointWithHandleOnlyOnTheSelectedViewCamera)
{
    // This camera is not added to the scene, so the test owns it.
    std::unique_ptr<AS_CameraLevelObj> other(AS_CameraLevelObj::BuildCamera(UT_String("Other"), 3900, 10, 640, 480));
    const double viewZ = Camera().GetZ();
    struct Case
    {
        const char* name;
        bool view;
        double dz;
        bool selected;
        int frame;
        bool constant;
        bool byFrame;
        int handles;
    };
    // The depth limit lies between the fifth and sixth rows: one unit in front (-1.0) still gives
    // the frame, one and a half (-1.5) does not. Frame 20 hides the view camera's frame unless its
    // field of view is constant.
    const Case cases[] = {
        {"the view camera, selected", true, 0.0, true, 4, false, true, 1},
        {"the view camera, not selected", true, 0.0, false, 4, false, true, 0},
        {"the view camera outside its frames", true, 0.0, true, 20, false, true, 0},
        {"constant field of view outside its frames", true, 0.0, true, 20, true, true, 1},
        {"another camera one unit in front", false, -1.0, true, 4, false, true, 0},
        {"another camera further in front", false, -1.5, true, 4, false, false, 0},
        {"another camera behind", false, 30.0, false, 4, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(VL_ViewType::kCameraView);
        Pick();
        // The cases share m_picking, and without this the handle of an earlier case would be
        // counted again.
        m_picking.ClearPickingObjCol();
        AS_CameraLevelObj* camera = c.view ? &Camera() : other.get();
        camera->SetConstantFOV(c.constant);
        // The depth is taken from viewZ, read before the loop, and x and y are the view camera's,
        // so dz is the sole offset between the two.
        if (!c.view)
            camera->SetPosition(Camera().GetX(), Camera().GetY(), viewZ + c.dz);
        SP_CameraDrawingObj drawing(camera, &Camera());
        drawing.SetPicking(true);
        drawing.DrawCamera(m_draw, short(c.frame), c.selected, c.view, false, true);
        const std::vector<Event> lines = Primitives(VS_CanvasObjBuilder::kPolyline);
        // The frame is recognised as a first polyline of five vertices, 4 wide. A camera shown in
        // the other form fails this check even when it draws lines.
        const bool frameDrawn
            = !lines.empty() && lines.front().m_vertices.size() == 5 && lines.front().m_lineWidth == 4.0f;
        EXPECT_EQ(frameDrawn, c.byFrame);
        EXPECT_EQ(CountPicked<SP_PickableHandle>(), c.handles);
        // The fourth case makes the view camera's field of view constant. Later cases set the flag
        // on the other camera, so it has to be cleared here.
        Camera().SetConstantFOV(false);
    }
}

// An angle of 400 degrees must give the same frame width as 150, the upper limit, and a NaN must
// still give a finite one.
TEST_F(SP_SceneDrawingTest, FieldOfViewOutsideItsRangeIsDrawnClipped)
{
    Use(VL_ViewType::kCameraView);
    Camera().SetConstantFOV(true);
    double widths[3] = {};
    const double fovs[3] = {400.0, 150.0, std::nan("")};
    for (int i = 0; i < 3; ++i) {
        Camera().SetConstantFOVValue(fovs[i]);
        m_canvas.ClearEvents();
        SP_CameraDrawingObj(&Camera(), &Camera()).DrawCamera(m_draw, 4, false, true, false, false);
        const std::vector<Event> lines = Primitives(VS_CanvasObjBuilder::kPolyline);
        ASSERT_FALSE(lines.empty());
        // Vertices 0 and 2 are opposite corners of the outline, so their distance in x is its
        // width, with a sign that depends on the drawing direction.
        widths[i] = lines.front().m_vertices[0].m_x - lines.front().m_vertices[2].m_x;
        EXPECT_TRUE(std::isfinite(widths[i]));
    }
    EXPECT_FLOAT_EQ(widths[0], widths[1]);
}

// The handle's place runs linearly from -0.9 to 0.9 of the half width seen at a distance of 4000,
// while the angle runs from 10 to 150 degrees. For 80 degrees, (80 - 10) / 140 is 0.5, the middle,
// hence 0. The half width itself depends on the angle, so the two ends are not symmetric: about
// -315 at 10 degrees and 13435 at 150.
TEST_F(SP_SceneDrawingTest, HandleTrackRunsFromTenToOneHundredFiftyDegrees)
{
    Use(VL_ViewType::kCameraView);
    SP_CameraDrawingObj drawing(&Camera(), &Camera());
    // Half the width seen at 60 degrees: 4000 * tan(30 degrees), about 2309.4. The track then ends
    // about 2078.5 to either side of the camera.
    const double half = [](double fov) { return 4000.0 * std::tan(fov * 0.5 * std::numbers::pi / 180.0); }(60.0);
    EXPECT_NEAR(drawing.HandleWorldPosFromFOV(10.0), -0.9 * 4000.0 * std::tan(5.0 * std::numbers::pi / 180.0), 1e-9);
    EXPECT_NEAR(drawing.HandleWorldPosFromFOV(150.0), 0.9 * 4000.0 * std::tan(75.0 * std::numbers::pi / 180.0), 1e-6);
    EXPECT_NEAR(drawing.HandleWorldPosFromFOV(80.0), 0.0, 1e-9);

    // The ends of the track on screen for a field of view of 60 degrees.
    const double e = 0.9 * half;
    // The track lies below the camera's centre by half of e, scaled by the frame's height over its
    // width.
    const double y = Camera().GetY() - 0.5 * e / (Camera().GetWidth() / Camera().GetHeight());
    VS_Vector left;
    VS_Vector right;
    m_draw.WorldToDevice(VS_Vector(float(Camera().GetX() - e), float(y), float(Camera().GetZ() - 4000.0)), left);
    m_draw.WorldToDevice(VS_Vector(float(Camera().GetX() + e), float(y), float(Camera().GetZ() - 4000.0)), right);
    // The pointer's x can be turned into an angle just when the two ends fall on different pixel
    // columns, so the cases below mean nothing without this.
    ASSERT_NE(std::lround(left.m_x), std::lround(right.m_x));
    struct Case
    {
        int x;
        double low;
        double high;
    };
    // The exact middle stands for 80 degrees. Rounding to a whole pixel shifts it a little, so the
    // table accepts 75 to 85.
    const int middle = int(std::lround((left.m_x + right.m_x) / 2.0));
    // A pointer 1000 pixels beyond an end must give exactly the limit at that end, so low and high
    // are equal there.
    const Case cases[] = {
        {int(std::floor(left.m_x)) - 1000, 10.0, 10.0},
        {int(std::ceil(right.m_x)) + 1000, 150.0, 150.0},
        {middle, 75.0, 85.0},
    };
    for (const Case& c : cases) {
        UT_Point point(c.x, 100);
        const double fov = drawing.FOVFromHandleScreenPos(&m_draw, 60.0, &point);
        EXPECT_GE(fov, c.low) << c.x;
        EXPECT_LE(fov, c.high) << c.x;
    }

    // A projection that shows the track as one point keeps the angle.
    VS_Matrix flat;
    // Scaling by 0 puts both ends of the track on the same pixel. There is then no length to
    // divide by, and the angle passed in, 60, has to come back unchanged.
    flat.ScaleMatrix(0.0f);
    m_canvas.SetModelMatrix(flat);
    UT_Point point(middle + 10, 100);
    EXPECT_EQ(drawing.FOVFromHandleScreenPos(&m_draw, 60.0, &point), 60.0);
}

// The camera view fills the cube, while the top and side views empty it, even one that came in
// filled. The drawing view leaves the caller's cube as it was.
TEST_F(SP_SceneDrawingTest, BoundingCubePerViewType)
{
    SP_CameraDrawingObj drawing(&Camera(), nullptr);
    SP_Cube cube;
    drawing.GetBoundingCube(cube, 4, VL_ViewType::kCameraView);
    EXPECT_FALSE(cube.IsEmpty());
    for (VL_ViewType::ViewType type : {VL_ViewType::kTopView, VL_ViewType::kSideView}) {
        // Filled beforehand, since a cube that started empty would pass without GetBoundingCube
        // having done anything.
        SP_Cube plan;
        plan.SetFromCorners(VS_Vector(0, 0, 0), VS_Vector(1, 1, 1));
        drawing.GetBoundingCube(plan, 4, type);
        EXPECT_TRUE(plan.IsEmpty());
    }
    SP_Cube kept;
    kept.SetFromCorners(VS_Vector(0, 0, 0), VS_Vector(1, 1, 1));
    drawing.GetBoundingCube(kept, 4, VL_ViewType::kDrawingView);
    EXPECT_FALSE(kept.IsEmpty());
}

// One call draws the outline and the other the selection box, so two polylines are expected within
// the element's frames and none outside.
TEST_F(SP_SceneDrawingTest, ElementOutlineAndSelectionBoxOnlyWithinItsFrames)
{
    for (bool picking : {false, true}) {
        Use(VL_ViewType::kTopView);
        if (picking)
            Pick();
        GR_Rect2d box(-10.0, -10.0, 10.0, 10.0);
        SP_ElementDrawingObj drawing(&Element(), box);
        drawing.SetPicking(picking);
        drawing.DrawOnTopView(&m_set, m_draw, 4);
        drawing.DrawSelectionBox(m_draw, 4, false);
        const std::vector<Event> lines = Primitives(VS_CanvasObjBuilder::kPolyline);
        ASSERT_EQ(lines.size(), 2u);
        // The outline is widened from 3 to 4 for picking, while the selection box stays 2 wide in
        // both passes.
        EXPECT_EQ(lines[0].m_lineWidth, picking ? 4.0f : 3.0f);
        EXPECT_EQ(lines[1].m_lineWidth, 2.0f);
        // The colour is compared in the ordinary pass alone, because the picking pass puts ids in
        // its place.
        if (!picking)
            EXPECT_TRUE(Same(lines[1].m_colours.front(), 64, 64, 220));
        m_canvas.ClearEvents();
        // The two calls test opposite ends: the outline one frame after the last, the box one
        // frame before the first.
        drawing.DrawOnTopView(&m_set, m_draw, Element().LastFrame() + 1);
        drawing.DrawSelectionBox(m_draw, Element().FirstFrame() - 1, true);
        EXPECT_TRUE(Primitives(VS_CanvasObjBuilder::kPolyline).empty());
    }
}

// The first run and its repeats have different colours, which is how they are told apart here.
TEST_F(SP_SceneDrawingTest, LoopingPegDrawsFurtherCyclesShiftedByTheLoop)
{
    for (int loops : {1, 3}) {
        SCOPED_TRACE(loops);
        if (loops > 1)
            MakeLooping(loops);
        Use(VL_ViewType::kTopView);
        SP_PegDrawingObj peg(Level(kPeg));
        peg.DrawCatmullCurve(m_draw, false, false, false, 4, false, false);
        const std::vector<Event> first = Coloured(VS_CanvasObjBuilder::kPolyline, 100, 75, 40);
        const std::vector<Event> further = Coloured(VS_CanvasObjBuilder::kPolyline, 0, 0, 64);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(further.size(), std::size_t(loops - 1));
        for (std::size_t k = 0; k < further.size(); ++k) {
            // Repeats come in order, each moved on by one more loop of (40, 20). With 3 cycles the
            // first repeat starts at (40, 20) and the second at (80, 40) from the start of the
            // path.
            const VS_Vector shift = further[k].m_vertices.front() - first.front().m_vertices.front();
            EXPECT_NEAR(shift.m_x, 40.0f * float(k + 1), 1e-3);
            EXPECT_NEAR(shift.m_y, 20.0f * float(k + 1), 1e-3);
        }
    }
}

// The sum stays at 12: either 12 ticks, or 10 ticks and 2 markers, as the marker of a key takes
// the place of the tick at its frame.
TEST_F(SP_SceneDrawingTest, KeyMarkersReplaceTicksWhileMotionPointsAreDrawn)
{
    for (bool motionPoints : {false, true}) {
        Use(VL_ViewType::kTopView);
        SP_PegDrawingObj peg(Level(kPeg));
        peg.DrawCatmullCurve(m_draw, false, false, true, 4, motionPoints, false);
        const std::size_t ticks = Coloured(VS_CanvasObjBuilder::kPolyline, 0, 0, 128).size();
        // A marker is a strip of four vertices; strips of other lengths are not counted.
        std::size_t markers = 0;
        for (const Event& e : Primitives(VS_CanvasObjBuilder::kTriangleStrip))
            markers += e.m_vertices.size() == 4;
        EXPECT_EQ(ticks, motionPoints ? 10u : 12u);
        EXPECT_EQ(markers, motionPoints ? 2u : 0u);
    }
}

// The three points coincide, so there is no direction of travel to normalise, and the tick has to
// fall back on a fixed one.
TEST_F(SP_SceneDrawingTest, TickOfAPathStandingStillOnScreenIsStillDrawn)
{
    Use(VL_ViewType::kTopView);
    SP_PegDrawingObj peg(Level(kPeg));
    VS_Matrix model = VS_Matrix::CreateIdentity();
    C3DPoint at(5, 5, 0);
    C3DPoint same(5, 5, 0);
    peg.DrawFramePoint(&m_canvas, m_draw, model, at, same, same, 3, false);
    const std::vector<Event> lines = Primitives(VS_CanvasObjBuilder::kPolyline);
    ASSERT_EQ(lines.size(), 1u);
    VS_Vector a;
    VS_Vector b;
    // The tick has its length in pixels, so its ends are brought to device coordinates before they
    // are measured.
    m_draw.WorldToDevice(lines[0].m_vertices[0], a);
    m_draw.WorldToDevice(lines[0].m_vertices[1], b);
    // Across the direction (0, 1): 14 pixels along the screen's x.
    EXPECT_NEAR(std::fabs(a.m_x - b.m_x), 14.0, 1.0);
    EXPECT_NEAR(a.m_y, b.m_y, 0.5);
}

// Clamping applies to what is drawn and picked. The element's own third point must stay as set, or
// merely drawing the scene would change the user's data.
TEST_F(SP_SceneDrawingTest, GhostOutsideItsBoxIsDrawnClampedAndTheStoredPointStays)
{
    Element().SetThirdPoint(C3DPoint(100.0f, 3.0f, 0.0f));
    const C3DPoint ghost = SP_PegDrawingObj::GhostPoint(Element(), 4);
    VS_Matrix e = VS_Matrix::CreateIdentity();
    Element().GetMatrix(e, 4);
    const GR_Box2d box = Element().GetTransformedBBox(4, e);
    // GhostPoint answers in the element's own coordinates, while the box is already transformed.
    // Both go through the matrix of frame 4, so they can be compared.
    const VS_Vector shown = e.TransformVector(VS_Vector(ghost.GetX(), ghost.GetY(), ghost.GetZ()));
    EXPECT_NEAR(shown.m_x, box.m_max.m_x, 1e-3);

    for (bool picking : {false, true}) {
        Use(VL_ViewType::kTopView);
        if (picking)
            Pick();
        SP_PegDrawingObj peg(Level(kPeg));
        peg.SetPicking(picking);
        peg.DrawCatmullCurve(m_draw, false, true, false, 4, false, false);
        // The condition can fail in the ordinary pass alone; in the picking pass the colour is an
        // id, and the pickable is counted below instead.
        EXPECT_FALSE(Coloured(VS_CanvasObjBuilder::kPolyline, 160, 120, 65).empty() && !picking);
        EXPECT_EQ(Element().GetThirdPoint().GetX(), 100.0f);
        EXPECT_EQ(Element().GetThirdPoint().GetY(), 3.0f);
        if (picking)
            EXPECT_EQ(CountPicked<SP_PickableGhostSpline>(), 1);
    }
}

// With motion points and ticks both on, the path, the pivot path, the two keys and the frame
// points must register separately, so that a click can tell them apart.
TEST_F(SP_SceneDrawingTest, PickingPassRegistersEachPieceOfThePeg)
{
    Use(VL_ViewType::kTopView);
    Pick();
    SP_PegDrawingObj peg(Level(kPeg));
    peg.SetPicking(true);
    peg.DrawCatmullCurve(m_draw, true, false, true, 4, true, false);
    EXPECT_EQ(CountPicked<SP_PickablePegLevelObj>(), 2); // the path and the pivot path
    EXPECT_EQ(CountPicked<SP_PickableSplinePointObj>(), 2);
    EXPECT_EQ(CountPicked<SP_PickableFramePointObj>(), 10 + 1);
    for (std::size_t i = 1; i <= m_picking.GetCount(); ++i) {
        auto* picked = dynamic_cast<SP_PickableObject*>(m_picking.At(VS_RGBA(uint32_t(i))));
        ASSERT_NE(picked, nullptr);
        // The two paths have priority 2, and the points that lie on them 3.
        const int expected = dynamic_cast<SP_PickablePegLevelObj*>(picked) ? 2 : 3;
        EXPECT_EQ(picked->GetPickingPriority(), expected);
    }
    // The path is drawn thick enough to hit.
    EXPECT_GE(Primitives(VS_CanvasObjBuilder::kPolyline).front().m_lineWidth, 3.0f);
}

// Mode 0 needs the camera view, current drawing tools with a tool chosen, the on-top setting and
// no playback. If just the setting or playback stands in the way the mode is 2; if one of the
// others is missing it is 1.
TEST_F(SP_SceneDrawingTest, CurrentDrawingModes)
{
    DT_DrawingToolManager drawingTools(&m_set);
    struct Case
    {
        const char* name;
        VL_ViewType::ViewType view;
        bool manager;
        bool current;
        bool tool;
        bool onTop;
        bool playing;
        int mode;
    };
    const Case cases[] = {
        {"top view", VL_ViewType::kTopView, true, true, true, true, false, 1},
        {"no drawing tools", VL_ViewType::kCameraView, false, true, true, true, false, 1},
        {"drawing tools not current", VL_ViewType::kCameraView, true, false, true, true, false, 1},
        {"no drawing tool chosen", VL_ViewType::kCameraView, true, true, false, true, false, 1},
        {"draw on top", VL_ViewType::kCameraView, true, true, true, true, false, 0},
        {"not on top", VL_ViewType::kCameraView, true, true, true, false, false, 2},
        {"on top in playback", VL_ViewType::kCameraView, true, true, true, true, true, 2},
    };
    SP_TestApplicationInterface application;
    struct Playing : SP_TestApplicationInterface
    {
        bool InPlayback() override { return true; }
    } playing;
    KVOAppCommandInterface* previous = KVOAppCommandInterface::_instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVOAppCommandInterface::_instance = c.playing ? static_cast<KVOAppCommandInterface*>(&playing) : &application;
        // Tool 7 stands for a chosen drawing tool and 0 for none.
        drawingTools.SelectTool(c.tool ? DT_DrawingToolManager::ToolEnum(7) : DT_DrawingToolManager::ToolEnum(0));
        drawingTools.SetCurrentToolManager(c.current);
        SP_SceneCanvasAdapter adapter(nullptr, c.manager ? &drawingTools : nullptr, &m_settings, nullptr, nullptr);
        adapter.SetCurrentDrawingOnTop(c.onTop);
        Use(c.view);
        EXPECT_EQ(adapter.CurrentDrawingMode(m_draw), c.mode);
    }
    KVOAppCommandInterface::_instance = previous;
}

// The frame range includes the current frame and is cut off at 0. Frame 3 with 2 previous gives
// frames 1, 2 and 3; frame 0 with 1 previous and 2 next gives 0, 1 and 2. When the current frame
// alone would remain, the map stays empty.
TEST_F(SP_SceneDrawingTest, OnionFramesAndAspectRatio)
{
    int control = 0;
    // Behind this pointer is just an int. It serves to be non-null, and the test holds as long as
    // the adapter does not read through it.
    auto* onion = reinterpret_cast<COnionSkinControl*>(&control);
    struct Case
    {
        int frame;
        int previous;
        int next;
        std::size_t frames;
    };
    const Case cases[] = {{0, 2, 0, 0}, {3, 2, 0, 3}, {0, 1, 2, 3}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame * 100 + c.previous * 10 + c.next);
        Use(VL_ViewType::kCameraView, c.frame);
        SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), onion);
        adapter.SetOnionSkinFrames(c.previous, c.next);
        AS_DopeSheetRenderData data;
        std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo> frames;
        DopeSheetLevelId current(kPeg);
        adapter.MatrixSetup(m_draw, c.frame, current, data, frames);
        EXPECT_EQ(frames.size(), c.frames);
        if (c.frames)
            EXPECT_EQ(frames.begin()->first, unsigned(std::max(c.frame - c.previous, 0)));
    }

    // A window of no height keeps the aspect ratio it had.
    Use(VL_ViewType::kCameraView);
    SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), nullptr);
    // 300 / 150 gives the ratio 2.0, which the window of height 0 below must leave in place, as it
    // has no ratio of its own.
    m_draw.SetWindowCoord(0, 0, 300, 150);
    AS_DopeSheetRenderData data;
    std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    DopeSheetLevelId current(kPeg);
    adapter.MatrixSetup(m_draw, 4, current, data, frames);
    EXPECT_DOUBLE_EQ(m_view->GetAspectRatio(), 2.0);
    m_draw.SetWindowCoord(0, 0, 300, 0);
    AS_DopeSheetRenderData again;
    adapter.MatrixSetup(m_draw, 4, current, again, frames);
    EXPECT_DOUBLE_EQ(m_view->GetAspectRatio(), 2.0);
}

// The order of the recorded events shows the drawing order: the unselected outline, then depth
// writing off, then the selected outline.
TEST_F(SP_SceneDrawingTest, SelectedLevelsAreDrawnLastInThePlanViews)
{
    Element(kLoose).SetElementOffsetEW(50.0);
    Select(kElement, 4);
    for (VL_ViewType::ViewType type : {VL_ViewType::kTopView, VL_ViewType::kSideView}) {
        Use(type);
        SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), nullptr);
        adapter.Draw(m_draw);
        // The outlines (3 wide) in the order drawn: the selected element's,
        // highlighted, comes last, after depth writing was turned off.
        std::vector<std::size_t> outlines;
        // Index of the first event that turns depth writing off, with 0 for none found. If none is
        // found the test fails below, as 0 is not greater than an index.
        std::size_t depthOff = 0;
        const std::vector<Event>& events = m_canvas.GetEvents();
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].m_type == VS_RecordingCanvas::kPrimitive && events[i].m_kind == VS_CanvasObjBuilder::kPolyline
                && events[i].m_lineWidth == 3.0f)
                outlines.push_back(i);
            if (events[i].m_type == VS_RecordingCanvas::kDepthMode && !events[i].m_flag)
                depthOff = depthOff ? depthOff : i;
        }
        ASSERT_EQ(outlines.size(), 2u);
        const VS_RGBA loose = events[outlines.front()].m_colours.front();
        const VS_RGBA selected = events[outlines.back()].m_colours.front();
        EXPECT_FALSE(Same(selected, loose.m_red, loose.m_green, loose.m_blue));
        EXPECT_GT(depthOff, outlines.front());
        EXPECT_LT(depthOff, outlines.back());
    }
}

// Pickables get their ids in the order drawn, so the highest id of an element shows which element
// was drawn last.
TEST_F(SP_SceneDrawingTest, PlanViewPickingDrawsTheCurrentLevelLastAndRegistersPickables)
{
    Select(kElement, 4);
    Use(VL_ViewType::kTopView);
    Pick();
    SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), nullptr);
    adapter.Draw(m_draw);
    EXPECT_GE(CountPicked<SP_PickableBaseLevelObj>(), 2);
    EXPECT_GE(CountPicked<SP_PickablePegLevelObj>(), 1);
    EXPECT_GE(CountPicked<SP_PickableCameraLevelObj>(), 1);
    // The last element pickable is the current level's.
    SP_PickableBaseLevelObj* last = nullptr;
    for (std::size_t i = 1; i <= m_picking.GetCount(); ++i)
        if (auto* element = dynamic_cast<SP_PickableBaseLevelObj*>(m_picking.At(VS_RGBA(uint32_t(i)))))
            last = element;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetElement(), &Element());
}

// Draws the same peg twice, directly through the adapter and through the hook, and compares the
// transforms recorded with the two paths.
TEST_F(SP_SceneDrawingTest, PegDepthOffsetComesOnlyThroughTheRendererHook)
{
    Use(VL_ViewType::kCameraView);
    SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), nullptr);
    adapter.DrawPeg(m_draw, Level(kPeg), false, VS_Matrix::CreateIdentity());
    const std::vector<Event> plain = Coloured(VS_CanvasObjBuilder::kPolyline, 100, 75, 40);
    ASSERT_EQ(plain.size(), 1u);
    const VS_Matrix plainTransform = m_canvas.GetTransform(plain.front());

    m_canvas.ClearEvents();
    AS_DopeSheetRenderer renderer;
    AS_DopeSheetRenderData empty;
    // The hook is handed the renderer and no CGraphicOps, so this draw of empty data comes first
    // to give the renderer m_draw.
    renderer.Draw(m_draw, empty, nullptr);
    SP_RenderingImpl hook;
    AS_DopeSheetRenderData::LevelInfo entry;
    entry.m_level = Level(kPeg);
    entry.m_pegMatrix = VS_Matrix::CreateIdentity();
    entry.m_frame = 4;
    hook.DrawPeg(renderer, entry);
    const std::vector<Event> hooked = Coloured(VS_CanvasObjBuilder::kPolyline, 100, 75, 40);
    ASSERT_EQ(hooked.size(), 1u);
    const VS_Matrix hookTransform = m_canvas.GetTransform(hooked.front());
    for (int row = 0; row < 4; ++row) {
        EXPECT_FLOAT_EQ(hookTransform.m[row][0], plainTransform.m[row][0]);
        // The depth column moves by -1/8192 times the w column. After the division by w this is
        // the same small step towards one side at whatever distance, z/w - 1/8192, while x,
        // checked above, stays the same.
        EXPECT_NEAR(hookTransform.m[row][2] - plainTransform.m[row][2], -0.0001220703125 * plainTransform.m[row][3],
            1e-6 * std::fabs(plainTransform.m[row][2]) + 1e-9);
    }
}

// Sg_InitSP has to install the hook; the renderer's pointer is process-wide, so the previous one
// is saved first and put back at the end.
TEST_F(SP_SceneDrawingTest, HookInstalledExplicitlyAndRegistersLevelPickables)
{
    AS_DopeSheetRenderer::SPRendering* previous = AS_DopeSheetRenderer::m_spRendering;
    EXPECT_TRUE(Sg_InitSP());
    ASSERT_NE(dynamic_cast<SP_RenderingImpl*>(AS_DopeSheetRenderer::GetSPRenderingImplementation()), nullptr);
    SP_Cube cube;
    Camera().GetBoundingCube(cube, 4, VL_ViewType::kCameraView);
    EXPECT_FALSE(cube.IsEmpty());

    Use(VL_ViewType::kCameraView);
    Pick();
    SP_RenderingImpl hook;
    // Four levels go in and three pickables come out: the element, the camera and the effect
    // register, while the peg adds none through this call. Each context that is opened is closed
    // again before the next level.
    for (AS_DopeSheetLevelObj* level : {Level(kElement), Level(kCamera), Level(kShadow), Level(kPeg)}) {
        GR_PickingColorTransform::Context context = hook.CreatePickingObject(m_draw, level);
        m_picking.EndPickableObj(context);
    }
    EXPECT_EQ(CountPicked<SP_PickableBaseLevelObj>(), 1);
    EXPECT_EQ(CountPicked<SP_PickableCameraLevelObj>(), 1);
    EXPECT_EQ(CountPicked<SP_PickableEffectLevelObj>(), 1);
    EXPECT_EQ(m_picking.GetCount(), 3u);
    AS_DopeSheetRenderer::m_spRendering = previous;
    // The provider is process-wide as well, and is cleared so that later tests start without it.
    AS_CameraLevelObj::SetBoundingCubeProvider(nullptr);
}

// Looks at real pixels: a looping peg with ticks has to leave visible ink. The limit of 50 pixels
// is loose, so small changes of line style do not break it.
TEST_F(SP_SceneDrawingTest, SelectedPegScreenshot)
{
    MakeLooping(2);
    Peg().SetOffsetFB(-30.0);
    Use(VL_ViewType::kTopView);
    m_view->ZoomByFactor(1000.0);
    // Use has already set up m_draw with the old zoom, so this has to run again for the new zoom
    // to take effect.
    m_view->SetupGraphicOps(m_draw, 4);
    m_canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    m_settings.SetDisplayPegTicks(true);
    SP_SceneCanvasAdapter adapter(nullptr, nullptr, &m_settings, m_view.get(), nullptr);
    adapter.Draw(m_draw);
    const QImage& image = m_canvas.GetImage();
    ASSERT_FALSE(image.isNull());
    // The picture is written just when the variable is set, and its value is the file path.
    if (const char* out = std::getenv("SP_SCREENSHOT"))
        image.save(QString::fromUtf8(out));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += QColor(image.pixel(x, y)) != QColor(Qt::white);
    EXPECT_GT(ink, 50);
}

} // namespace

namespace {

// The adapter over the scene-planning manager, whose default tool is a spy.
class SP_AdapterToolTest : public SP_ManagerWorld
{
protected:
    SP_AdapterToolTest()
        : SP_ManagerWorld({SP_ScenePlanningToolManager::ToolEnum(3)})
    { }
};

// The spy's camera depth serves as the sign that the adapter reached the tool, as Draw sets it to
// the view camera's z.
TEST_F(SP_AdapterToolTest, CurrentToolDrawsLastWithTheViewCamerasDepth)
{
    m_manager->SetCurrentToolManager(true);
    Select(kPeg, 4);
    // 1234.5 is exact as a float, so the comparison below can ask for equality.
    Camera().SetPosition(0.0, 0.0, 1234.5);
    VL_CameraView view;
    view.SetCamera(&Camera());
    VS_RecordingCanvas canvas(200, 200);
    CGraphicOps ops;
    ops.SetView(&view, VL_ViewType::kCameraView, VS_Matrix::CreateIdentity());
    ops.SetWindowCoord(0, 0, 200, 200);
    ops.SetVisualCanvas(&canvas);
    SP_SceneCanvasAdapter adapter(m_manager.get(), nullptr, &m_settings, &view, nullptr);
    SP_SpyTool* tool = Spy(SP_ScenePlanningToolManager::ToolEnum(3));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(m_manager->GetCurrentTool(), tool);
    tool->SetCameraDepth(0.0f);
    adapter.Draw(ops);
    EXPECT_EQ(tool->GetCameraDepth(), 1234.5f);

    // Playback draws no tool.
    struct Playing : SP_TestApplicationInterface
    {
        bool InPlayback() override { return true; }
    } playing;
    KVOAppCommandInterface::_instance = &playing;
    // Set back to 0 so that the value left by the first draw cannot be mistaken for a new one; if
    // it is still 0 after Draw, the tool was passed over.
    tool->SetCameraDepth(0.0f);
    adapter.Draw(ops);
    EXPECT_EQ(tool->GetCameraDepth(), 0.0f);
    KVOAppCommandInterface::_instance = &m_application;
}

} // namespace
