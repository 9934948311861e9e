/*
 * Clicks and drags with the paint, unpaint, paint-unpainted, close-gap and dropper tools over
 * outlines built in model units, then checks fills, lines, layers and undo steps. Picking, centre
 * lines, the stroke display and the deletion of a shared anchor are covered too. A typical test
 * adds a layer of outlines, sets the colour, clicks, and reads the fill back at a model point.
 * Colour and gap setting live in shared state and stay in force for later clicks until they are
 * set again. Undo steps are compared with a count taken after the setup.
 */
#include "DT_FreehandTestWorld.h"

#include "BM_PixelMap.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "DT_CloseGapTool.h"
#include "DT_PaintTool.h"
#include "DT_PaintUnpaintedTool.h"
#include "DT_PickTool.h"
#include "DT_Picking.h"
#include "DT_Selection.h"
#include "DT_ShowStroke.h"
#include "DT_ToolsSettings.h"
#include "DirectionPointSort.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_PenStyleObservable.h"
#include "GR_SolidContourData.h"
#include "GR_StrokeData.h"
#include "GR_StyledStrokeData.h"
#include "GUT_CmdUI.h"
#include "GUT_WaitCursorInterface.h"
#include "VS_PickingCanvas.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Flags = PL_Keyboard::Flags;

// The world of the paint tools: a palette with one colour of each kind and
// helpers that draw outlines in model units (one unit a device pixel, the
// origin at the view's centre, y upward).
class PaintTools : public DT_FreehandWorld
{
protected:
    // The last two are both textures without usable pixels, but in different ways: kNoBitmap has a
    // null pixel map, kEmptyBitmap one of 0 by 0 pixels.
    static constexpr int kRed = 100, kBlue = 101, kLinear = 102, kRadial = 103, kTiled = 104, kStretched = 105,
                         kNoBitmap = 106, kEmptyBitmap = 107;

    PaintTools()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        palette->AddColor(new CM_Color(style, UT_String(u"red"), CM_Color::kSolid, kRed, true));
        palette->AddColor(new CM_Color(style, UT_String(u"blue"), CM_Color::kSolid, kBlue, true));
        palette->AddColor(new CM_Color(style, UT_String(u"linear"), CM_Color::kLinearGradient, kLinear, true));
        palette->AddColor(new CM_Color(style, UT_String(u"radial"), CM_Color::kRadialGradient, kRadial, true));
        // The bitmaps are 8 by 2 pixels, so a matrix with width and height swapped would show. The
        // flag before the id makes the texture tiled or, when false, stretched.
        palette->AddColor(new CM_Texture(style, UT_String(u"tiles"), new BM_PixelMapBgra32(8, 2), true, kTiled));
        palette->AddColor(new CM_Texture(style, UT_String(u"photo"), new BM_PixelMapBgra32(8, 2), false, kStretched));
        palette->AddColor(new CM_Texture(style, UT_String(u"missing"), nullptr, true, kNoBitmap));
        palette->AddColor(new CM_Texture(style, UT_String(u"empty"), new BM_PixelMapBgra32(0, 0), true, kEmptyBitmap));
        // The unique_ptr gives the palette up here; from now on it belongs to the list.
        m_set.GetMainPaletteList()->Insert(palette.release(), 0);
        // With gap closing off, a click fills closed regions only. Tests about gaps turn it on
        // themselves.
        m_manager->GrabToolSettings()->m_gapValue = DT_ToolsSettings::kGapDisabled;
        SetColour(kRed);
    }

    // Takes effect from the next click on and leaves fills already made as they are.
    void SetColour(int id) { Context().m_penStyle.m_colorId = CM_ColorId_t(id); }

    // Converts model units to view pixels: (200, 150) is the view's centre and y is turned over,
    // so Device(-60, -60) is (140, 210). Fractions are cut off towards the centre.
    static UT_Point Device(double x, double y) { return UT_Point(200 + int(x), 150 - int(y)); }

    // The path is closed only if the last point repeats the first.
    static GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& points)
    {
        GR_BezierPath2d path;
        for (const GR_Point2d& p : points)
            path.Append(p, true);
        return path;
    }
    // Grows right and up from its lower left corner and ends where it began. Square(-50, -50, 100)
    // therefore surrounds the origin at a distance of 50.
    static GR_BezierPath2d Square(double x, double y, double size)
    {
        return Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
    }

    // A new layer on top holding the paths as lines of the given style.
    GR_Layer* AddLayer(const std::vector<GR_BezierPath2d>& paths, int lineColour = kBlue,
        GR_LineStyle::LineType type = GR_LineStyle::kThickLine)
    {
        // The drawing is loaded before access to it is asked for. Whether it existed already does
        // not matter here, so the flag is not read.
        bool existed = false;
        Context().LoadDrawingObj(&existed);
        std::vector<GR_StrokeData*> data;
        for (const GR_BezierPath2d& path : paths) {
            auto* stroke = new GR_StrokeData;
            stroke->m_path = path;
            // The thickness of 2 is the half-width that the gap cases reckon with; changing it
            // would move their limits for thick lines.
            stroke->m_lineStyle = GR_LineStyle(type, CM_ColorId_t(lineColour), 2.0f);
            data.push_back(stroke);
        }
        return SafeCurrentDrawingAccess(Context()).CreateLayerAbove(data, GR_Layer::kPen, nullptr);
    }

    // The zone of the layer around the model point (not an outline).
    static GR_Contour* ZoneAt(const GR_Layer& layer, double x, double y)
    {
        // Returns the first match in the layer's own order, which for nested zones need not be the
        // innermost.
        for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero, nullptr))
                return *it;
        return nullptr;
    }
    // The fill's colour id of the zone around the point; -1 without fill or zone.
    static int FillAt(const GR_Layer& layer, double x, double y)
    {
        const GR_Contour* zone = ZoneAt(layer, x, y);
        const UT_SharedPtr<GR_Color> fill = zone ? zone->GetInsideColor() : UT_SharedPtr<GR_Color>();
        return fill ? int(fill->GetColorID().GetValue()) : -1;
    }

    // The fill seen at the point: that of the topmost zone with a fill
    // around it, in any layer; -1 for none.
    int Fill(double x, double y)
    {
        // Layers run from bottom to top, so they are walked backwards. Zones without a fill are
        // passed over, which lets a colour below show through an unpainted zone above it.
        const std::vector<GR_Layer*> layers = Layers();
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
            for (auto it = (*layer)->GetContourBegin(); it != (*layer)->GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor()
                    && (*it)->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero, nullptr))
                    return int((*it)->GetInsideColor()->GetColorID().GetValue());
        return -1;
    }

    // Sends one point at full pressure. The pointers refer to this call's own variables, so they
    // are good only until the handler returns.
    void Send(DT_ToolManager::DrawingViewToolMessage message, Flags flags, UT_Point point)
    {
        float pressure = 1.0f;
        m_manager->HandleToolMessage(message, flags, &point, &pressure, 1, m_view->GetWindow());
    }
    // Press and release fall on the same pixel with the same modifier keys, so no tool sees a
    // drag.
    void Click(Tool tool, double x, double y, Flags flags = Flags(false))
    {
        m_manager->SelectTool(tool);
        Send(DT_ToolManager::kLButtonDown, flags, Device(x, y));
        Send(DT_ToolManager::kLButtonUp, flags, Device(x, y));
    }
    // Counts by undoing everything, then redoes it all to restore the drawing. Steps undone before
    // the call would be redone as well, so call it only when nothing is waiting to be redone. It
    // also disturbs the selection, which one test below relies on.
    int UndoSteps()
    {
        int n = 0;
        while (Undo().Undo())
            ++n;
        while (Undo().Redo()) { }
        return n;
    }
};

} // namespace

TEST_F(PaintTools, TheColourMatrixFollowsTheColourKindAndNeverCannotBeInverted)
{
    AddLayer({Square(0, 0, 100)});
    const GR_Contour* zone = ZoneAt(*Layers().back(), 50, 50);
    ASSERT_NE(zone, nullptr);
    // The expected values are worked out from the zone's real box, so they hold even if it differs
    // slightly from the square drawn.
    const GR_Box2d box = zone->GetBox();
    struct Case
    {
        const char* name;
        int colour;
        GR_Point2d start, end;
        GR_Matrix2x3 expected;
    };
    // The point lies off centre, so that one corner is clearly the farthest: for a box from 0 to
    // 100 it is (100, 100), which is 90 and 80 away, a radius of about 120.4.
    const GR_Point2d c(10, 20);
    // Equal start and end points stand for a click. The linear drag of (0, 30) becomes the x axis,
    // and its quarter turn (-30, 0) the y axis. The tiled click makes 8 by 2 pixels into 80 by 20
    // units, and centring that on (10, 20) puts the origin at (-30, 10).
    const Case cases[] = {
        {"linear click: the default", kLinear, c, c, GR_Color::GetDefaultMatrix(box, CM_Color::kLinearGradient)},
        {"linear drag", kLinear, c, {c.m_x, c.m_y + 30}, GR_Matrix2x3({0, 30}, {-30, 0}, c)},
        {"radial click: centre and farthest corner", kRadial, c, c,
            GR_Matrix2x3::CreateScale({std::hypot(box.m_max.m_x - 10, box.m_max.m_y - 20),
                std::hypot(box.m_max.m_x - 10, box.m_max.m_y - 20)})
                * GR_Matrix2x3::CreateRotate(std::atan2(box.m_max.m_y - 20, box.m_max.m_x - 10))
                * GR_Matrix2x3::CreateTranslate({10, 20})},
        {"tiled drag of 100: square tiles", kTiled, c, {c.m_x + 100, c.m_y}, GR_Matrix2x3({100, 0}, {0, 100}, c)},
        {"tiled click: ten units a pixel, centred", kTiled, c, c, GR_Matrix2x3({80, 0}, {0, 20}, {-30, 10})},
        {"untiled click: stretched over the box", kStretched, c, c,
            GR_Matrix2x3({box.GetWidth(), 0}, {0, box.GetHeight()}, box.m_min)},
        {"missing bitmap: the default", kNoBitmap, c, c, GR_Color::GetDefaultMatrix(box, CM_Color::kSolid)},
        {"empty bitmap: the default", kEmptyBitmap, c, c, GR_Color::GetDefaultMatrix(box, CM_Color::kSolid)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetColour(k.colour);
        const GR_Matrix2x3 m = DT_BasePaintTool::ComputeGradientMatrix(Context(), zone, k.start, k.end);
        EXPECT_NEAR(m.m_xAxis.m_x, k.expected.m_xAxis.m_x, 1e-9);
        EXPECT_NEAR(m.m_xAxis.m_y, k.expected.m_xAxis.m_y, 1e-9);
        EXPECT_NEAR(m.m_yAxis.m_x, k.expected.m_yAxis.m_x, 1e-9);
        EXPECT_NEAR(m.m_yAxis.m_y, k.expected.m_yAxis.m_y, 1e-9);
        EXPECT_NEAR(m.m_origin.m_x, k.expected.m_origin.m_x, 1e-9);
        EXPECT_NEAR(m.m_origin.m_y, k.expected.m_origin.m_y, 1e-9);
        // A click has a drag length of zero, and axes built from that length alone would both be
        // zero. The determinant shows that each case found a usable size elsewhere.
        EXPECT_NE(m.Determinant(), 0.0);
    }
}

TEST_F(PaintTools, AClickFillsAZoneOnceAndUnpaintTakesTheFillAway)
{
    AddLayer({Square(-50, -50, 100)});
    // Counted after the layer is added, so a step recorded by the setup would not spoil the
    // comparison.
    const int before = UndoSteps();
    Click(Tool::kPaintTool, 0, 0);
    EXPECT_EQ(Fill(0, 0), kRed);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Paint"));

    // Painting with the colour already there must leave no step that would undo nothing.
    Click(Tool::kPaintTool, 0, 0);
    EXPECT_EQ(UndoSteps(), before + 1) << "the same solid colour changes nothing";

    // A missing bitmap in a click never leaves a matrix that cannot be
    // inverted in the drawing.
    SetColour(kNoBitmap);
    Click(Tool::kPaintTool, 0, 0);
    ASSERT_EQ(Fill(0, 0), kNoBitmap);
    // All layers are searched, so the check does not depend on which of them holds the fill.
    for (const GR_Layer* each : Layers()) {
        if (const GR_Contour* zone = ZoneAt(*each, 0, 0); zone && zone->GetInsideColor()) {
            EXPECT_NE(zone->GetInsideColor()->GetMatrix().Determinant(), 0.0);
        }
    }

    Click(Tool::kUnpaintTool, 0, 0);
    EXPECT_EQ(Fill(0, 0), -1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Unpaint"));
    const int steps = UndoSteps();
    // This point is within the view but outside the square, so neither tool finds a region to work
    // on.
    Click(Tool::kUnpaintTool, 150, 120);
    EXPECT_EQ(UndoSteps(), steps) << "unpaint on empty canvas changes nothing";
    Click(Tool::kPaintTool, 150, 120);
    EXPECT_EQ(UndoSteps(), steps) << "no closed region around the point";
}

TEST_F(PaintTools, AnUnfilledZoneOverAFilledOneRepaintsTheLowerZone)
{
    AddLayer({Square(-50, -50, 100)});
    Click(Tool::kPaintTool, 0, 0);
    ASSERT_EQ(Fill(0, 0), kRed);
    GR_Layer* upper = AddLayer({Square(-30, -30, 60)});
    SetColour(kBlue);
    Click(Tool::kPaintTool, 0, 0);
    // The region is bounded by the picked zone's layer and those above it.
    bool blueBelow = false;
    // The bottom layer is searched directly because Fill would report blue without telling which
    // layer holds it. The three layers expected below are the two added here and the one that the
    // first fill made.
    for (auto it = Layers().front()->GetContourBegin(); it != Layers().front()->GetContourEnd(); ++it)
        blueBelow = blueBelow
            || (!(*it)->IsOutlineContour() && (*it)->GetInsideColor()
                && (*it)->GetInsideColor()->GetColorID() == CM_ColorId_t(kBlue)
                && (*it)->IsContaining(GR_Point2d(0, 0), GR_Constants::NonZero, nullptr));
    EXPECT_TRUE(blueBelow);
    EXPECT_EQ(FillAt(*upper, 0, 0), -1);
    EXPECT_EQ(Layers().size(), 3u) << "no new zone was made";
}

TEST_F(PaintTools, PaintingALineRecoloursAndUnpaintingHidesItsWholeChain)
{
    // Two joined lines of one style, and a third apart.
    GR_Layer* layer
        = AddLayer({Polyline({{-80, 0}, {-20, 0}}), Polyline({{-20, 0}, {-20, 60}}), Polyline({{40, 0}, {90, 0}})});
    // The click touches the first line only. The second must follow because it starts where the
    // first ends, at (-20, 0), in the same style.
    Click(Tool::kPaintTool, -50, 0);
    std::vector<std::string> seen;
    for (const GR_VectorStroke* stroke : *layer)
        seen.push_back(std::to_string(int(stroke->GetLineStyle().GetColorID().GetValue())) + "/"
            + std::to_string(int(stroke->GetLineStyle().GetLineType())));
    // Sorted so that the order of strokes in the layer does not matter. Each entry is colour id
    // and line type: two lines are now red (100), and the one apart is still blue (101).
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string> {"100/4", "100/4", "101/4"}));

    // The hidden chain, bounding no colour, is cleaned away; the line apart
    // stays.
    Click(Tool::kUnpaintTool, -20, 30);
    int visible = 0;
    // A hidden line is left out whether it was removed from the layer or merely turned into
    // kType0.
    for (const GR_VectorStroke* stroke : *layer)
        visible += stroke->GetLineStyle().GetLineType() != GR_LineStyle::kType0;
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Unpaint"));
}

TEST_F(PaintTools, TheLargestGapIsCappedAtOneHundredUnits)
{
    // At twenty units a pixel, 8 pixels would be 160 units.
    Ops().SetProjectionMatrix(VS_Matrix::CreateScale(VS_Vector(1.0f / 4000.0f, 1.0f / 3000.0f, 1.0f)));
    m_manager->GrabToolSettings()->m_gapValue = DT_ToolsSettings::kGapLarge;
    // There is nothing here to fill. The click only makes the tool work out its gap values, which
    // are static members and can be read afterwards.
    Click(Tool::kPaintTool, 5, 5);
    EXPECT_DOUBLE_EQ(DT_BasePaintTool::m_epsilon, 100.0);
    EXPECT_TRUE(DT_BasePaintTool::m_useLineThickness);
    EXPECT_DOUBLE_EQ(DT_BasePaintTool::m_minGapArea, 100.0);
}

// A square of side 100 open by a gap in its top side, filled by a click
// inside with each gap setting (one unit a pixel). Thin lines close gaps of
// up to 2, 4 and 8 pixels; thick lines (half-width 2) also close the width
// of their ink on both sides.
struct GapCase
{
    // The combination to try: how the square's line is drawn, how wide its opening is, which
    // setting is active, and whether the click should fill.
    GR_LineStyle::LineType line;
    double gap;
    DT_ToolsSettings::enGapValues setting;
    bool fills;
};
// Pairs of cases sit on both sides of a limit. For thick lines the small setting allows 2 + 2 * 2
// = 6 units, so 6 fills and 7 does not; the large one allows 8 + 4 = 12. With gap closing off the
// ink's width is not counted either, so a thick line's gap of 3 stays open.
const GapCase kGapCases[] = {
    {GR_LineStyle::kColoredLine, 3, DT_ToolsSettings::kGapDisabled, false},
    {GR_LineStyle::kColoredLine, 3, DT_ToolsSettings::kGapSmall, false},
    {GR_LineStyle::kColoredLine, 2, DT_ToolsSettings::kGapSmall, true},
    {GR_LineStyle::kColoredLine, 5, DT_ToolsSettings::kGapMedium, false},
    {GR_LineStyle::kColoredLine, 4, DT_ToolsSettings::kGapMedium, true},
    {GR_LineStyle::kColoredLine, 9, DT_ToolsSettings::kGapLarge, false},
    {GR_LineStyle::kColoredLine, 8, DT_ToolsSettings::kGapLarge, true},
    {GR_LineStyle::kThickLine, 3, DT_ToolsSettings::kGapDisabled, false},
    {GR_LineStyle::kThickLine, 6, DT_ToolsSettings::kGapSmall, true},
    {GR_LineStyle::kThickLine, 7, DT_ToolsSettings::kGapSmall, false},
    {GR_LineStyle::kThickLine, 12, DT_ToolsSettings::kGapLarge, true},
    {GR_LineStyle::kThickLine, 13, DT_ToolsSettings::kGapLarge, false},
};

class GapClosing : public PaintTools, public testing::WithParamInterface<GapCase>
{
};

TEST_P(GapClosing, FillsASquareOpenByAGapOnlyUpToTheGapSize)
{
    const GapCase& c = GetParam();
    // The opening is centred on x = 0 in the top side: a gap of 6 leaves line ends at -3 and 3.
    const double half = c.gap / 2;
    AddLayer({Polyline({{-half, 50}, {-50, 50}, {-50, -50}, {50, -50}, {50, 50}, {half, 50}})}, kBlue, c.line);
    m_manager->GrabToolSettings()->m_gapValue = c.setting;
    Click(Tool::kPaintTool, 0, 0);
    EXPECT_EQ(Fill(0, 0), c.fills ? kRed : -1);
    // This point is 20 units above the opening, where colour would appear if the fill ran out
    // through it.
    EXPECT_EQ(Fill(0, 70), -1) << "nothing outside the square";
}

INSTANTIATE_TEST_SUITE_P(TwoFourAndEightPixels, GapClosing, testing::ValuesIn(kGapCases));

// Counts the wait cursors shown and those still showing.
class CountingCursors : public RM_CursorManagerInterface
{
public:
    // Makes this object the cursor manager in use. The destructor clears that pointer without
    // restoring an earlier one, so two of these must not overlap.
    CountingCursors() { m_instance = this; }
    ~CountingCursors() override { m_instance = nullptr; }
    void ChangeCursor(Cursor, const PL_Window&) override { }
    void ChangeCursor(Cursor, QWidget*) override { }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override
    {
        // The total of cursors shown only grows, while the guard returned here raises the other
        // counter and lowers it again when destroyed.
        ++m_shown;
        return std::make_unique<Wait>(m_showing);
    }
    int m_shown = 0;
    int m_showing = 0;

private:
    struct Wait : GUT_WaitCursorInterface
    {
        // The guard keeps a reference to the counter, so it must not outlive the CountingCursors
        // object that made it.
        explicit Wait(int& showing)
            : m_showing(++showing)
        { }
        ~Wait() override { --m_showing; }
        void Disable() override { }
        void Enable() override { }
        int& m_showing;
    };
};

TEST_F(PaintTools, TheLongOperationsShowTheWaitCursorWhileTheyRun)
{
    // Has to exist before the first click, or cursors shown earlier would go uncounted.
    CountingCursors cursors;
    AddLayer({Square(-50, -50, 100), Square(60, -20, 30)});
    Click(Tool::kPaintTool, 0, 0);
    Click(Tool::kUnpaintTool, 0, 0);
    // Gap closing is now on. Unpainting must still show no cursor, while painting shows one.
    m_manager->GrabToolSettings()->m_gapValue = DT_ToolsSettings::kGapSmall;
    Click(Tool::kUnpaintTool, 0, 0);
    EXPECT_EQ(cursors.m_shown, 0) << "a fill without gap closing and unpainting are quick";
    Click(Tool::kPaintTool, 0, 0);
    EXPECT_EQ(cursors.m_shown, 1) << "a fill closing gaps";
    Gesture(Tool::kPaintUnpaintedTool, {Device(-100, -80), Device(100, 80)});
    EXPECT_EQ(cursors.m_shown, 2) << "paint unpainted";
    m_manager->OnCommandExtractCenterline();
    EXPECT_EQ(cursors.m_shown, 3) << "the centre line";
    // The expected totals rise by one from check to check, so each long operation shows exactly
    // one cursor, not one for each of its stages.
    DT_ShowStroke().Build(Ops());
    EXPECT_EQ(cursors.m_shown, 4) << "the stroke display";
    // A guard that was still alive would leave the user with a wait cursor after the work is done.
    EXPECT_EQ(cursors.m_showing, 0);
}

TEST_F(PaintTools, ADragPlacesAGradientAndShiftTurnsItToFifteenDegrees)
{
    AddLayer({Square(-50, -50, 100)});
    SetColour(kLinear);
    m_manager->SelectTool(Tool::kPaintTool);
    // Press, move and release are sent separately so that the state between them can be checked.
    Send(DT_ToolManager::kLButtonDown, Flags(false), Device(0, 0));
    EXPECT_TRUE(Get<DT_BasePaintTool>(Tool::kPaintTool).IsDragging());
    EXPECT_EQ(Fill(0, 0), -1) << "nothing before the button is up";
    // The drag of (40, 3) rises by about 4.3 degrees, and the nearest multiple of fifteen is 0.
    // Shift is held at the release too.
    Send(DT_ToolManager::kMouseMove, Flags(int(Qt::ShiftModifier)), Device(40, 3));
    Send(DT_ToolManager::kLButtonUp, Flags(int(Qt::ShiftModifier)), Device(40, 3));
    ASSERT_EQ(Fill(0, 0), kLinear);
    const GR_Matrix2x3 m = ZoneAt(*Layers().front(), 0, 0)->GetInsideColor()->GetMatrix();
    EXPECT_NEAR(m.m_xAxis.m_y, 0.0, 1e-9) << "snapped to the horizontal";
    // The snapping turns the axis about the press, so the origin stays where the button went down.
    EXPECT_NEAR(m.m_origin.m_x, 0.0, 1e-9);
}

TEST_F(PaintTools, PaintUnpaintedFillsTheUnpaintedZonesInsideTheMarqueeInOneStep)
{
    // A ring around a hole, and a square apart.
    AddLayer({Square(-80, -60, 120), Square(-50, -30, 60)});
    AddLayer({Square(60, -20, 30)});
    // Three points tell the zones apart from here on: (-20, 0) lies in the hole, (-70, -50) in the
    // ring and (75, -5) in the square apart.
    const int before = UndoSteps();
    // A marquee inside the hole fills the hole's zone, not the ring.
    Gesture(Tool::kPaintUnpaintedTool, {Device(-30, -10), Device(-10, 10)});
    EXPECT_EQ(Fill(-20, 0), kRed);
    EXPECT_EQ(Fill(-70, -50), -1);
    EXPECT_EQ(Fill(75, -5), -1);
    EXPECT_EQ(UndoSteps(), before + 1);

    SetColour(kBlue);
    // This marquee surrounds all three zones, which lie in two layers. The two without a fill turn
    // blue in a single undo step.
    Gesture(Tool::kPaintUnpaintedTool, {Device(-100, -80), Device(100, 80)});
    EXPECT_EQ(Fill(-70, -50), kBlue);
    EXPECT_EQ(Fill(75, -5), kBlue);
    EXPECT_EQ(Fill(-20, 0), kRed) << "a zone with fill is left alone";
    EXPECT_EQ(UndoSteps(), before + 2);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Paint Unpainted"));
}

TEST_F(PaintTools, AnAlternateDragOnTheViewIsALassoForPaintUnpainted)
{
    AddLayer({Square(-50, -50, 100)});
    m_manager->SelectTool(Tool::kPaintUnpaintedTool);
    // The start is the model point (-60, -60). With the three moves it goes round the square at a
    // distance of 10, so the zone lies wholly inside the lasso.
    const QPoint start(200 - 60, 150 + 60);
    // Real mouse events go to the view here, since it is the view's handling of the Alt key that
    // is under test.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::AltModifier, start);
    for (const QPoint p : {QPoint(400 - 140, 210), QPoint(260, 90), QPoint(140, 90)}) {
        // QTest::mouseMove takes no modifier keys, so the moves are built by hand. As in a real
        // drag, the event's own button is none and the left one is listed as held.
        QMouseEvent move(QEvent::MouseMove, p, m_view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    // Asked before the release, while the gesture is still under way.
    EXPECT_TRUE(Get<DT_PaintUnpaintedTool>(Tool::kPaintUnpaintedTool).IsLasso());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::AltModifier, start);
    EXPECT_EQ(Fill(0, 0), kRed);
}

TEST_F(PaintTools, CloseGapJoinsTwoStrokesOnceAndAClosedStrokeSweptPastItsEndIsOneRun)
{
    // Hidden strokes are what makes the tool send the message counted further down.
    m_manager->GrabToolSettings()->SetShowStrokes(false);
    AddLayer({Polyline({{-100, 0}, {-60, 0}, {-20, 0}}), Polyline({{-10, 0}, {30, 0}, {70, 0}})});
    const size_t layers = Layers().size();
    const int before = UndoSteps();
    m_messages.m_texts.clear();
    // The sweep runs 3 units above both lines and across the opening between x = -20 and x = -10.
    std::vector<UT_Point> sweep;
    for (int x = -90; x <= 60; x += 5)
        sweep.push_back(Device(x, 3));
    Gesture(Tool::kCloseGapTool, sweep);
    ASSERT_EQ(Layers().size(), layers + 1);
    const GR_Layer& gaps = *Layers().back();
    EXPECT_EQ(gaps.GetLayerType(), GR_Layer::kGapClosing);
    ASSERT_EQ(gaps.GetNumStrokes(), 1u);
    const GR_VectorStroke& gap = **gaps.begin();
    EXPECT_EQ(gap.GetLineStyle().GetLineType(), GR_LineStyle::kType2);
    // The new stroke may run either way, so its ends are compared as the smaller and the larger x.
    const double a = gap.GetPath().GetPoint(0).m_x;
    const double b = gap.GetPath().GetPoint(gap.GetPath().GetNumPoints() - 1).m_x;
    EXPECT_NEAR(std::min(a, b), -20.0, 3.0);
    EXPECT_NEAR(std::max(a, b), -10.0, 3.0);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(m_messages.m_texts.size(), 1u) << "strokes are hidden";

    // Around a closed square and past its closing point: one run.
    AddLayer({Polyline({{-50, 80}, {50, 80}, {50, 120}, {-50, 120}, {-50, 80}})});
    const size_t now = Layers().size();
    // The sweep goes left along the top, down the left side and right along the bottom, passing
    // the corner (-50, 80) where the path both starts and ends. Taken as two runs, the square
    // would be joined to itself and a layer added.
    std::vector<UT_Point> round;
    for (int x = -40; x >= -50; x -= 2)
        round.push_back(Device(x, 120));
    for (int y = 118; y >= 80; y -= 4)
        round.push_back(Device(-50, y));
    for (int x = -48; x <= -20; x += 4)
        round.push_back(Device(x, 80));
    Gesture(Tool::kCloseGapTool, round);
    EXPECT_EQ(Layers().size(), now);

    // A sweep near at most one point changes nothing.
    const int steps = UndoSteps();
    Gesture(Tool::kCloseGapTool, {Device(150, -100), Device(160, -100)});
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(Layers().size(), now);
}

TEST_F(PaintTools, TheDropperTakesTheTopmostColourAndLeavesTexturesAlone)
{
    // The dropper's result is read from this pen, while painting takes its colour from the
    // context. That is why the two are set separately.
    CPenStyle pen;
    pen.m_colorId = CM_ColorId_t(kLinear);
    GR_GlobalPenStyleObservable.SetCurrentPen(&pen);
    // Clears the global pointer on any way out, a failed assertion included, because the pen is a
    // local variable. Declared after the pen, this object is destroyed first.
    struct Unset
    {
        ~Unset() { GR_GlobalPenStyleObservable.SetCurrentPen(nullptr); }
    } unset;
    AddLayer({Square(-50, -50, 100)});
    SetColour(kLinear);
    Click(Tool::kPaintTool, 0, 0);
    AddLayer({Polyline({{-40, 10}, {40, 10}})}, kBlue);
    ASSERT_EQ(Fill(0, 0), kLinear);

    struct Case
    {
        double x, y;
        int expected;
    };
    // The cases build on one another: the line on top gives blue, the zone beneath gives the
    // gradient, and the empty spot must leave the gradient from the case before.
    for (const Case c : {Case {0, 10, kBlue}, Case {0, -20, kLinear}, Case {150, 120, kLinear}}) {
        Click(Tool::kDropperTool, c.x, c.y);
        EXPECT_EQ(int(pen.m_colorId.GetValue()), c.expected) << c.x << "," << c.y;
    }
    pen.m_colorId = CM_ColorId_t(kTiled);
    SetColour(kTiled);
    Click(Tool::kPaintTool, 0, -20);
    ASSERT_EQ(Fill(0, -20), kTiled);
    Click(Tool::kDropperTool, 0, -20);
    EXPECT_EQ(int(pen.m_colorId.GetValue()), kTiled) << "a texture is not taken";
    EXPECT_TRUE(Get<DT_PickTool>(Tool::kDropperTool).LockedDrawingAware());
}

TEST_F(PaintTools, PickingFindsALineWithinFivePixels)
{
    AddLayer({Polyline({{-40, 0}, {40, 0}})});
    // The order is fixed: begin, draw and end the pass, then pick from it as often as needed, and
    // terminate last.
    DT_Picking picking;
    ASSERT_TRUE(picking.Begin(Context()));
    picking.Draw(Context());
    picking.End();
    // Four pixels off the line, the default rings still reach it, while with no ring the same spot
    // misses. Twelve pixels is beyond the default rings too.
    EXPECT_NE(dynamic_cast<GR_StyledStrokeData*>(picking.PickAt(Device(0, 4))), nullptr);
    EXPECT_EQ(picking.PickAt(Device(0, 4), 0), nullptr);
    EXPECT_EQ(picking.PickAt(Device(0, 12)), nullptr);
    picking.Terminate(Context());
}

// The zone or line behind a pick, which stays the same from pass to pass.
const void* Picked(GR_ManipulableObj* hit)
{
    // A null hit fails both casts and comes back as null, so a miss compares equal to another
    // miss.
    if (auto* zone = dynamic_cast<GR_SolidContourData*>(hit))
        return zone->m_contour;
    if (auto* line = dynamic_cast<GR_StyledStrokeData*>(hit))
        return line->m_stroke;
    return hit;
}

// The views' software picking canvas as the tools' picking canvas, as the
// application has it, and passes limited to the pixels a pick reads.
class LimitedPicking : public PaintTools
{
protected:
    LimitedPicking()
    {
        // The old canvas is remembered because the context is changed for the length of the test.
        m_saved = Context().m_pickingCanvas;
        Context().m_pickingCanvas = &m_software;
        // A press every 9 pixels over the view and past its edges.
        for (int y = -4; y < 304; y += 9)
            for (int x = -4; x < 404; x += 9)
                m_presses.emplace_back(x, y);
    }
    // The context must stop pointing to m_software before that member is destroyed, which happens
    // right after this body.
    ~LimitedPicking() override { Context().m_pickingCanvas = m_saved; }

    // What one pass limited to the pixels PickAt(p, rings) reads picks.
    const void* PickLimited(const UT_Point& p, int rings)
    {
        DT_Picking limited;
        const UT_Rect area = DT_Picking::AreaAround(p, rings);
        // A pass that cannot begin counts as a miss, to be compared with the whole pass like any
        // other result.
        if (!limited.Begin(Context(), &area))
            return nullptr;
        limited.Draw(Context());
        limited.End();
        // The hit is turned into its contour or stroke before the pass is terminated, since the
        // caller uses the result after that.
        const void* found = Picked(limited.PickAt(p, rings));
        // Nothing is read outside the area.
        EXPECT_EQ(limited.PickAt(UT_Point(p.x + rings + 1, p.y), 0), nullptr);
        limited.Terminate(Context());
        return found;
    }

    // Every press, with no ring and with the five rings, picks in a pass
    // of its own what one whole pass picks there; returns the hits.
    size_t ExpectLimitedPassesPickAsAWholePass(const char* when)
    {
        // One whole pass supplies all the expected picks. It is terminated before the limited
        // passes start, as they use the same canvas.
        DT_Picking whole;
        EXPECT_TRUE(whole.Begin(Context()));
        whole.Draw(Context());
        whole.End();
        std::vector<const void*> expected;
        for (const int rings : {0, DT_Picking::kRings})
            for (const UT_Point& p : m_presses)
                expected.push_back(Picked(whole.PickAt(p, rings)));
        whole.Terminate(Context());

        // These loops must run in the same order as those above, because i steps through the
        // expected picks in parallel.
        size_t i = 0, hits = 0, differing = 0;
        for (const int rings : {0, DT_Picking::kRings})
            for (const UT_Point& p : m_presses) {
                const void* found = PickLimited(p, rings);
                hits += found != nullptr;
                // The index moves on for each press, whatever the outcome. Details are given for
                // the first ten differences only, while the total is still counted in full.
                if (found != expected[i++] && ++differing <= 10)
                    ADD_FAILURE() << when << ": press " << p.x << "," << p.y << " rings " << rings;
            }
        EXPECT_EQ(differing, 0u) << when;
        return hits;
    }

    // As large as the view, 400 by 300, so device points mean the same pixels in both.
    VS_PickingCanvas m_software {400, 300, false};
    VS_Canvas* m_saved = nullptr;
    std::vector<UT_Point> m_presses;
};

TEST_F(LimitedPicking, APassLimitedToThePixelsReadPicksWhatAWholePassPicks)
{
    // Overlapping filled zones in two layers, lines over them, one line along
    // the view's left edge.
    AddLayer({Square(-60, -60, 100), Polyline({{-200, 150}, {-200, -150}})});
    Click(Tool::kPaintTool, 0, 0);
    AddLayer({Square(-20, -20, 100)});
    SetColour(kBlue);
    Click(Tool::kPaintTool, 30, 30);
    AddLayer({Polyline({{-100, 5}, {120, 5}}), Polyline({{-80, -90}, {90, 100}})});
    ASSERT_EQ(Fill(30, 30), kBlue);
    ASSERT_EQ(Fill(-30, -30), kRed);

    // Around the horizontal line (row 145): 5 and 6 pixels away, and the
    // view's corners and edges.
    for (const UT_Point p :
        {Device(0, 0), Device(0, 10), Device(0, 11), Device(0, -1), Device(130, 5), Device(125, 5), Device(126, 5),
            UT_Point(0, 0), UT_Point(399, 299), UT_Point(5, 40), UT_Point(6, 40), UT_Point(399, 0), UT_Point(0, 299)})
        m_presses.push_back(p);

    // Beyond the grid, the added presses try the exact limit along the line as well: it ends at x
    // = 120, so 125 is 5 pixels past the end and 126 is 6. The left edge is tried in the same way
    // with x = 5 and x = 6.
    const size_t hits = ExpectLimitedPassesPickAsAWholePass("first");
    // The table must hit zones and lines, and miss too.
    EXPECT_GT(hits, m_presses.size() / 5);
    // The grid of 46 by 35 presses and the 13 added ones make 1623, each tried twice. Hits must
    // therefore lie between 324 and 2922, or the comparison would be nearly all misses or nearly
    // all hits.
    EXPECT_LT(hits, m_presses.size() * 2 - m_presses.size() / 5);
}

// The line of the layer whose path starts at the point, or null.
GR_VectorStroke* LineFrom(const GR_Layer& layer, double x, double y)
{
    // Compares coordinates exactly, which suits the whole numbers used here, and returns the first
    // match.
    for (GR_VectorStroke* stroke : layer)
        if (stroke->GetPath().GetPoint(0) == GR_Point2d(x, y))
            return stroke;
    return nullptr;
}

TEST_F(LimitedPicking, ALimitedPassPicksALineWhereAnEditLeftIt)
{
    // A filled square, lines apart from it; the passes limited to a press
    // keep what they learnt of the drawing from pass to pass, and every
    // edit must reach them.
    AddLayer({Square(-150, -120, 60)});
    Click(Tool::kPaintTool, -120, -90);
    GR_Layer* layer = AddLayer({Polyline({{-100, 60}, {-100, 120}}), Polyline({{40, 60}, {120, 60}})});
    ASSERT_EQ(Fill(-120, -90), kRed);
    // Looks the pick up among this layer's strokes and never follows the untyped pointer. A zone,
    // or a line of another layer, comes back as null.
    const auto lineAt = [&](double x, double y, int rings = DT_Picking::kRings) {
        const void* found = PickLimited(Device(x, y), rings);
        for (GR_VectorStroke* stroke : *layer)
            if (stroke == found)
                return stroke;
        return static_cast<GR_VectorStroke*>(nullptr);
    };
    GR_VectorStroke* vertical = LineFrom(*layer, -100, 60);
    ASSERT_NE(vertical, nullptr);
    ASSERT_EQ(lineAt(-100, 90), vertical);
    // The return value is not needed, as differences are reported inside. The call also gives the
    // limited passes a picture of the drawing that the edits below make out of date.
    ExpectLimitedPassesPickAsAWholePass("before the edits");

    GR_DrawingAccess& access = SafeCurrentDrawingAccess(Context());
    // Runs a change between the begin and end calls, so an erase and an insert arrive as one edit.
    const auto edit = [&](auto&& change) {
        access.BeginOperations(GR_DrawingAccess::kTopological);
        change();
        access.EndOperations(true);
    };
    GR_StrokeData data;
    // The style is copied before the line is erased. The same data serves both insertions below,
    // with a new path each time.
    data.m_lineStyle = vertical->GetLineStyle();

    // Moved 150 units right: picked at its new place only.
    data.m_path = Polyline({{50, 80}, {50, 140}});
    edit([&] {
        access.Erase(vertical);
        access.Insert(data, layer);
    });
    // The insertion's result is not used, so the new stroke is found by its start point. The old
    // pointer must not be used any more.
    GR_VectorStroke* moved = LineFrom(*layer, 50, 80);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(lineAt(50, 110), moved);
    // A stale record of the old place would show up here, with the rings and also on the very
    // pixel the line used to cross.
    EXPECT_EQ(lineAt(-100, 90), nullptr);
    EXPECT_EQ(lineAt(-100, 90, 0), nullptr);
    ExpectLimitedPassesPickAsAWholePass("after a move");

    // Painted: a line of another style, still picked where it runs.
    SetColour(kRed);
    Click(Tool::kPaintTool, 50, 110);
    ASSERT_EQ(int(moved->GetLineStyle().GetColorID().GetValue()), kRed);
    // Painting changes the style of the existing stroke, so the same pointer is expected as
    // before.
    EXPECT_EQ(lineAt(50, 110), moved);
    ExpectLimitedPassesPickAsAWholePass("after painting a line");

    // Added inside the filled square: it covers the zone where it runs.
    data.m_path = Polyline({{-140, -100}, {-100, -100}});
    edit([&] { access.Insert(data, layer); });
    GR_VectorStroke* added = LineFrom(*layer, -140, -100);
    ASSERT_NE(added, nullptr);
    // With no ring only the line's own pixel counts, so this shows that the line lies over the
    // filled zone and not merely near it.
    EXPECT_EQ(lineAt(-120, -100, 0), added);
    ExpectLimitedPassesPickAsAWholePass("after an addition");

    // Deleted: the zone under it is picked again, the line nowhere.
    GR_VectorStroke* horizontal = LineFrom(*layer, 40, 60);
    ASSERT_NE(horizontal, nullptr);
    edit([&] {
        access.Erase(added);
        access.Erase(horizontal);
    });
    EXPECT_EQ(PickLimited(Device(80, 60), DT_Picking::kRings), nullptr);
    // The layer that holds the fill is not assumed. As the search does not stop at a match, the
    // one in the highest layer wins.
    const GR_Contour* filled = nullptr;
    for (const GR_Layer* each : Layers())
        for (auto it = each->GetContourBegin(); it != each->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor()
                && (*it)->IsContaining(GR_Point2d(-120, -100), GR_Constants::NonZero, nullptr))
                filled = *it;
    ASSERT_NE(filled, nullptr);
    // The deleted line ran through this pixel, so the zone has to come back there.
    EXPECT_EQ(PickLimited(Device(-120, -100), 0), filled);
    ExpectLimitedPassesPickAsAWholePass("after a deletion");
}

TEST(DirectionPointSort, TheFirstInsidePointIsTheMiddleOfTheFirstTwoCrossings)
{
    // Fills in just the first point of the intersection; the expected results depend on nothing
    // else.
    auto crossing = [](double x, double y) {
        GR_Segment2d::Intersection i;
        i.m_first.m_point = GR_Point2d(x, y);
        return i;
    };
    // With false the points are ordered by x: 2, 6, 9, and the middle of the first two is 4. With
    // true they are ordered by y: once the second 2 is dropped, 2 and 8 remain and give 5.
    EXPECT_EQ(DirectionPointSort<false>::GetFirstInsidePoint({crossing(6, 1), crossing(2, 1), crossing(9, 1)}),
        GR_Point2d(4, 1));
    EXPECT_EQ(DirectionPointSort<true>::GetFirstInsidePoint({crossing(3, 8), crossing(3, 2), crossing(3, 2)}),
        GR_Point2d(3, 5))
        << "duplicates are dropped";
    // The same two points come in opposite orders: (5, 1) has the smaller y, (0, 2) the smaller x.
    EXPECT_TRUE(DirectionPointSort<true>()(GR_Point2d(5, 1), GR_Point2d(0, 2)));
    EXPECT_TRUE(DirectionPointSort<false>()(GR_Point2d(0, 2), GR_Point2d(5, 1)));
}

TEST_F(PaintTools, TheStrokeDisplayMarksLooseEndsAndJunctionsOnly)
{
    // These two lines meet at the origin, which is neither a loose end nor a junction, so it gets
    // no mark. The three lines that meet at (100, 0) in the next layer make a green one.
    AddLayer({Polyline({{-50, 0}, {0, 0}}), Polyline({{0, 0}, {0, 50}})});
    AddLayer({Polyline({{100, 0}, {150, 0}}), Polyline({{100, 0}, {100, 50}}), Polyline({{100, 0}, {60, -40}})});
    DT_ShowStroke display;
    display.Build(Ops());
    EXPECT_EQ(display.GetPaths().size(), 5u);
    // The marks are turned into text so that one comparison covers position, colour and flag. They
    // are not sorted here, so the expected order, by x and then by y, is that of the display
    // itself.
    std::vector<std::string> marks;
    for (const DT_ShowStroke::PointOfInterest& p : display.GetPointsOfInterest())
        marks.push_back(std::to_string(int(std::lround(p.first.m_x))) + ","
            + std::to_string(int(std::lround(p.first.m_y))) + (p.third ? " green" : " red")
            + (p.second ? " coloured" : ""));
    EXPECT_EQ(marks,
        (std::vector<std::string> {"-50,0 red", "0,50 red", "60,-40 red", "100,0 green", "100,50 red", "150,0 red"}));
    display.Draw(Ops(), true, false);
}

TEST_F(PaintTools, CentreLineOfPencilLinesOnlyRecordsNothing)
{
    AddLayer({Polyline({{-80, 60}, {80, 60}})});
    const int before = UndoSteps();
    const size_t layers = Layers().size();
    // With no painted shape to work on, the command must leave neither an empty undo step nor an
    // empty layer.
    m_manager->OnCommandExtractCenterline();
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(Layers().size(), layers);
}

// Of two painted squares, the one selected before an undo put the selection
// aside is the one replaced; a pencil line selected with it stays selected
// beside the new lines. The command is offered only while a painted shape
// is selected.
TEST_F(PaintTools, CentreLineReplacesOnlyTheSelectedPaintedShapes)
{
    AddLayer({Square(-90, -20, 40), Square(50, -20, 40)});
    const GR_Layer* pencil = AddLayer({Polyline({{-80, 80}, {80, 80}})});
    Click(Tool::kPaintTool, -70, 0);
    Click(Tool::kPaintTool, 70, 0);
    // The same state object serves all the queries, so each update has to write its answer anew.
    GUT_CmdUI state;
    m_manager->SelectTool(Tool::kSelectTool);
    m_manager->OnUpdateCommandExtractCenterline(&state);
    EXPECT_FALSE(state.IsEnabled()) << "nothing selected";
    Click(Tool::kSelectTool, 0, 80);
    m_manager->OnUpdateCommandExtractCenterline(&state);
    EXPECT_FALSE(state.IsEnabled()) << "only a pencil line selected";
    // Shift adds the square to the pencil line already selected instead of replacing it.
    Click(Tool::kSelectTool, -70, 0, Flags(int(Qt::ShiftModifier)));
    m_manager->OnUpdateCommandExtractCenterline(&state);
    EXPECT_TRUE(state.IsEnabled());
    // This count undoes and redoes everything, and that is what puts the selection aside. The
    // assertion after it makes sure that the command really starts with an empty current
    // selection.
    const int before = UndoSteps();
    ASSERT_TRUE(SafeSelectionForDrawing(Context()).GetPaintedZoneSelection().IsEmpty());
    m_manager->OnCommandExtractCenterline();
    const DT_DrawingSelection& selected = SafeSelectionForDrawing(Context()).GetPaintedZoneSelection();
    EXPECT_EQ(selected.GetLayers().size(), 2u) << "the pencil line and the new lines";
    for (const auto& [layer, entry] : selected.GetLayers())
        EXPECT_TRUE(layer == pencil || layer->GetNumStrokes() > 0);
    // The pencil layer's entry must hold the one line and nothing in its first part, just as it
    // was selected.
    const DT_DrawingSelection::LayerEntry* line = selected.FindLayer(*pencil);
    EXPECT_TRUE(line && line->first.empty() && line->second.size() == 1u);
    m_manager->OnUpdateCommandExtractCenterline(&state);
    EXPECT_FALSE(state.IsEnabled()) << "no painted shape is selected now";
    EXPECT_EQ(UndoSteps(), before + 1);
    // The left square was selected and is gone; the right one was painted as well but not
    // selected, so it keeps its fill.
    EXPECT_EQ(Fill(-70, 0), -1);
    EXPECT_EQ(Fill(70, 0), kRed);
}

// A painted shape outlined by its corners alone (as a rectangle is)
// becomes lines in its fill's colour running along its middle, about half
// as thick as the shape is wide, in one new layer that is selected
// afterwards; the shape and the work layers go, in one undo step.
struct CentreLineCase
{
    const char* name;
    std::vector<std::vector<GR_Point2d>> outline;
    GR_Point2d inside;
    // Tells whether a point lies on the shape's middle line. A plain function pointer is enough
    // because the lambdas in the table capture nothing.
    bool (*onMiddle)(const GR_Point2d&);
};
// All the shapes are 20 units wide, so points may stray less than 4 from a middle that is 10 from
// either side. The ring's middle is where the larger of |x| and |y| is 50, halfway between 40 and
// 60; for the L, the middle of either arm will do.
const CentreLineCase kCentreLineCases[] = {
    {"bar", {{{-80, -10}, {80, -10}, {80, 10}, {-80, 10}, {-80, -10}}}, {0, 0},
        [](const GR_Point2d& p) { return std::abs(p.m_y) < 4; }},
    {"ring",
        {{{-60, -60}, {60, -60}, {60, 60}, {-60, 60}, {-60, -60}},
            {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}}},
        {50, 0}, [](const GR_Point2d& p) { return std::abs(std::max(std::abs(p.m_x), std::abs(p.m_y)) - 50) < 4; }},
    {"L", {{{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}, {0, 0}}}, {10, 10},
        [](const GR_Point2d& p) { return std::abs(p.m_y - 10) < 4 || std::abs(p.m_x - 10) < 4; }},
};

class CentreLine : public PaintTools, public testing::WithParamInterface<CentreLineCase>
{
};

TEST_P(CentreLine, OfAPaintedShapeRunsAlongItsMiddle)
{
    const CentreLineCase& c = GetParam();
    std::vector<GR_BezierPath2d> outline;
    for (const auto& corners : c.outline)
        outline.push_back(Polyline(corners));
    const GR_Layer* pen = AddLayer(outline);
    Click(Tool::kPaintTool, c.inside.m_x, c.inside.m_y);
    ASSERT_EQ(Fill(c.inside.m_x, c.inside.m_y), kRed);
    const int before = UndoSteps();
    // The lines take the colours of the fills, the pen only its size.
    SetColour(kBlue);
    m_manager->OnCommandExtractCenterline();
    // Gathers whatever is there besides the outline, so a work layer left behind, or the old
    // fill's layer, would raise the count above one.
    std::vector<GR_Layer*> made;
    for (GR_Layer* layer : Layers())
        if (layer != pen)
            made.push_back(layer);
    ASSERT_EQ(made.size(), 1u) << "one layer of lines; no work layer is left";
    const DT_DrawingSelection& selected = SafeSelectionForDrawing(Context()).GetPaintedZoneSelection();
    EXPECT_EQ(selected.GetLayers().size(), 1u);
    EXPECT_NE(selected.FindLayer(*made.front()), nullptr);
    EXPECT_EQ(Fill(c.inside.m_x, c.inside.m_y), -1) << "the painted shape is replaced";
    // Counts the points examined over all strokes. Without it, a layer with no strokes would pass
    // the loop unchecked.
    size_t points = 0;
    for (GR_VectorStroke* stroke : *made.front()) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        EXPECT_EQ(style.GetLineType(), GR_LineStyle::kThickLine);
        EXPECT_EQ(style.GetColorID(), CM_ColorId_t(kRed));
        EXPECT_NEAR(style.GetThickness(), 10.0, 3.0) << "half the shape's width";
        const GR_BezierPath2d& path = stroke->GetPath();
        // Samples the path at whole parameters only, so the stretches between them are not
        // checked.
        for (unsigned i = 0; i < path.GetNumPointsOnCurve(); ++i, ++points)
            EXPECT_TRUE(c.onMiddle(path.Evaluate(i))) << path.Evaluate(i).m_x << "," << path.Evaluate(i).m_y;
    }
    EXPECT_GE(points, 2u);

    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Extract Centre Line"));
    // One undo must bring the painted shape back, which also shows that removing it belonged to
    // the same step.
    Undo().Undo();
    EXPECT_EQ(Fill(c.inside.m_x, c.inside.m_y), kRed);
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, CentreLine, testing::ValuesIn(kCentreLineCases),
    [](const testing::TestParamInfo<CentreLineCase>& info) { return std::string(info.param.name); });

// A square split by a line with a middle anchor, its two halves painted:
// deleting the anchor joins the line's ends once in every layer that bounds
// a zone with it, and both fills stay.
class SharedLineDeletion : public PaintTools, public testing::WithParamInterface<bool>
{
};

TEST_P(SharedLineDeletion, JoinsTheLineOncePerLayerAndKeepsTheFills)
{
    // The dividing line is either two strokes that meet at the origin or one stroke with an anchor
    // there. Deleting the anchor must give the same result for both.
    if (GetParam())
        AddLayer({Square(-50, -50, 100), Polyline({{0, 50}, {0, 0}}), Polyline({{0, 0}, {0, -50}})});
    else
        AddLayer({Square(-50, -50, 100), Polyline({{0, 50}, {0, 0}, {0, -50}})});
    Click(Tool::kPaintTool, -25, 0);
    SetColour(kBlue);
    Click(Tool::kPaintTool, 25, 0);
    // The first click falls on the line and the second on its middle anchor, which the clear
    // command then deletes.
    Click(Tool::kContourEditorTool, 0, 25);
    Click(Tool::kContourEditorTool, 0, 0);
    m_manager->OnClear();
    for (GR_Layer* layer : Layers()) {
        int joining = 0;
        for (GR_VectorStroke* stroke : *layer) {
            const GR_BezierPath2d& path = stroke->GetPath();
            EXPECT_FALSE(path.GetPoint(0) == GR_Point2d(0, 0));
            // Matches a straight line of two points, both on x = 0. The square's sides cannot
            // match, since even a side cut at the middle has at most one end there.
            if (path.GetNumPoints() == 2 && path.GetPoint(0).m_x == 0 && path.GetPoint(1).m_x == 0)
                ++joining;
        }
        EXPECT_EQ(joining, 1);
    }
    EXPECT_EQ(Fill(-25, 0), kRed);
    EXPECT_EQ(Fill(25, 0), kBlue);
    // Two fills and one deletion: joining the line in several layers must not add steps of its
    // own.
    EXPECT_EQ(UndoSteps(), 3);
}

INSTANTIATE_TEST_SUITE_P(LineOfOneOrTwoStrokes, SharedLineDeletion, testing::Bool());
