/*
 * Checks how selected painted zones and lines are copied out as loose strokes, transformed,
 * deleted from their layer and moved into another one. The fixture builds one layer from a few
 * strokes, paints the zones they enclose and files the contours by colour id. Select turns ids and
 * strokes into a selection, which the tests hand to DT_SelectionManipulator or, for a complete
 * move, to DT_SelectionUtil. Contours are held by raw pointer, so a test that changes the layer
 * refills the map before it selects by id again.
 */
#include "DT_DrawingFixture.h"

#include "CGraphicOps.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_SelectionUtil.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_SolidContourData.h"
#include "GR_StyledStrokeData.h"
#include "GR_VectorStroke.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using Map = DT_SelectionManipulator::StrokeDataMap;

GR_BezierPath2d Path(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& [x, y] : points)
        path.Append(GR_Point2d(x, y), true);
    return path;
}

// Copies freed at the end of a test.
struct Copies
{
    Map m_map;
    ~Copies() { DT_SelectionManipulator::ClearContainer(m_map); }
    // Reads the first entry unchecked, so the map must not be empty; with a one-layer selection
    // that entry is the whole result.
    const DT_DrawingSelection::StrokeDataContainer& Only() const { return m_map.begin()->second; }
};

// One layer of the Ink drawing at frame 0: a square ring (0..30) around a
// square hole (10..20), painted 5 with the hole unpainted; right of it two
// squares sharing their middle stroke, painted 7 (left) and 8 (right), the
// middle stroke being a visible line; and a loose line.
class DTSelectionManipulator : public DT_ManagerTest
{
protected:
    DTSelectionManipulator()
    {
        auto* node = new GR_LayerNode(new GR_Layer(&Drawing(), GR_Layer::kPen));
        Drawing().InsertNodeAt({0, 0}, *node);
        m_layer = node->m_layer;
        // Each square of the ring goes in as two open halves that meet at opposite corners, here
        // (0,0) and (30,30). Ring and hole are thus bounded by four strokes, the four copies that
        // the first copy test counts for id 5.
        Insert(Path({{0, 0}, {30, 0}, {30, 30}}), false);
        Insert(Path({{30, 30}, {0, 30}, {0, 0}}), false);
        Insert(Path({{10, 10}, {20, 10}, {20, 20}}), false);
        Insert(Path({{20, 20}, {10, 20}, {10, 10}}), false);
        // Three sides only, from (60,0) round to (60,10). The middle stroke closes this square and
        // the one to its right, so each of the two zones has exactly two bounding strokes.
        Insert(Path({{60, 0}, {50, 0}, {50, 10}, {60, 10}}), false);
        m_middle = Insert(kMiddle, true);
        Insert(Path({{60, 0}, {70, 0}, {70, 10}, {60, 10}}), false);
        Insert(Path({{100, 0}, {110, 0}}), true);
        for (auto it = m_layer->GetContourBegin(); it != m_layer->GetContourEnd(); ++it) {
            GR_Contour* zone = *it;
            if (zone->IsOutlineContour())
                continue;
            const GR_Box2d box = zone->GetBox();
            int id = 0;
            // The ring is known by its child contour, the squares by their boxes with one unit of
            // slack: 50..60 fits 49..61 and gets 7, while 60..70 ends past 61 and falls through to
            // 8. The hole at 10..20 matches nothing and keeps 0, so it stays unpainted.
            if (!zone->GetChildren().empty())
                id = 5;
            else if (box.m_min.m_x >= 49 && box.m_max.m_x <= 61)
                id = 7;
            else if (box.m_min.m_x >= 59)
                id = 8;
            if (!id)
                continue;
            // Each zone gets its own colour object with a shift of (1, 2). The transform test
            // needs a matrix other than the identity to see that the zone's matrix is kept and
            // applied before the move.
            UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(id), GR_Matrix2x3::CreateTranslate({1.0, 2.0}));
            zone->SetContourColor(fill);
            m_zones[id] = zone;
        }
    }

    GR_VectorDrawingObj& Drawing()
    {
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(0u)->GetDrawingObj());
    }
    DT_VectorToolContext& Context() { return *m_manager->GetVectorContext(); }

    GR_VectorStroke* Insert(const GR_BezierPath2d& path, bool line)
    {
        // Only a line takes its style from LineData; a plain edge keeps the GR_StrokeData
        // defaults. The path is then set for both, and the last stroke in the layer is returned as
        // the new one.
        GR_StrokeData data = line ? dttest::LineData(path) : GR_StrokeData();
        data.m_path = path;
        m_layer->Insert(data);
        return m_layer->GetStrokes().back();
    }
    GR_VectorStroke* Loose()
    {
        for (GR_VectorStroke* stroke : m_layer->GetStrokes())
            if (stroke->GetPath().GetPoint(0).m_x == 100.0)
                return stroke;
        return nullptr;
    }
    // The chosen zones (by colour id) and lines of the layer.
    DT_DrawingSelection Select(std::initializer_list<int> zones, std::initializer_list<GR_VectorStroke*> lines)
    {
        DT_DrawingSelection selection;
        GR_DrawingAccess& access = Context().GetCurrentDrawingAccess();
        for (int id : zones) {
            // at() throws for an id that is not filed, so a zone lost in an earlier step stops the
            // test here instead of giving a smaller selection.
            GR_SolidContourData zone(m_zones.at(id), m_layer);
            selection.AddToSelection(access, &zone);
        }
        for (GR_VectorStroke* line : lines) {
            GR_StyledStrokeData data(line, m_layer);
            selection.AddToSelection(access, &data);
        }
        return selection;
    }

    const GR_BezierPath2d kMiddle = Path({{60, 0}, {60, 10}});
    GR_Layer* m_layer = nullptr;
    GR_VectorStroke* m_middle = nullptr;
    std::map<int, GR_Contour*> m_zones;
};

// The colour ids of a copy's two sides (-1 for none).
std::pair<int, int> Sides(const GR_StrokeData& copy)
{
    auto id = [](const UT_SharedPtr<GR_Color>& c) { return c ? int(c->GetColorID().GetValue()) : -1; };
    return {id(copy.m_color0), id(copy.m_color1)};
}

TEST_F(DTSelectionManipulator, CopiesCarryTheZoneColourOnTheirZoneSideOnly)
{
    struct Case
    {
        const char* name;
        std::function<DT_DrawingSelection()> select;
        // Copies with side colour per id (lines give -1), and visible lines.
        std::map<int, int> colouredCopies;
        // The expected region count comes from this and the map: the -1 key is no zone, so it is
        // taken off and the lines are added. For the line bounding a zone that is 2 - 1 + 1 = 2.
        int lines;
    };
    const Case cases[] = {
        // Two outer halves and two hole halves, each coloured once.
        {"ring with a hole", [&] { return Select({5}, {}); }, {{5, 4}}, 0},
        // The middle stroke once for each zone, each copy its own colour.
        {"two zones sharing a stroke",
            [&] {
                return Select({7, 8}, {});
            },
            {{7, 2}, {8, 2}}, 0},
        // The middle line as a colourless line, and as the zone's boundary.
        {"a line bounding a zone", [&] { return Select({7}, {m_middle}); }, {{7, 2}, {-1, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DT_DrawingSelection selection = c.select();
        DT_SelectionManipulator manipulator;
        Copies copies;
        manipulator.GetOriginalStrokes(selection, copies.m_map);
        ASSERT_EQ(copies.m_map.size(), 1u);
        EXPECT_EQ(copies.m_map.begin()->first, (UT_NodePosition {0, 0}));
        std::map<int, int> counted;
        std::map<int, const GR_Color*> shared;
        int lines = 0;
        for (const GR_StrokeData* copy : copies.Only().m_strokes) {
            const auto [first, second] = Sides(*copy);
            // Never both sides.
            EXPECT_TRUE(first == -1 || second == -1);
            // Ids here are positive, so the larger of the two is the coloured side: (-1, 7) gives
            // 7. Two bare sides give -1, the key under which plain lines are counted.
            const int id = std::max(first, second);
            ++counted[id];
            if (id != -1) {
                const GR_Color* colour = copy->m_color0 ? copy->m_color0.Get() : copy->m_color1.Get();
                if (!shared.count(id))
                    shared[id] = colour;
                EXPECT_EQ(shared[id], colour) << "one new colour per zone";
                EXPECT_NE(colour, m_zones.at(id)->GetInsideColor().Get());
                // A zone's copy is a bare edge even where the source stroke is a visible line. The
                // middle stroke shows this: selected through zones 7 and 8 it adds no line, and
                // only selecting the line itself adds one.
                EXPECT_EQ(copy->m_lineStyle.GetLineType(), GR_LineStyle::kType0);
            }
            if (copy->m_lineStyle.IsLine())
                ++lines;
        }
        EXPECT_EQ(counted, c.colouredCopies);
        EXPECT_EQ(lines, c.lines);
        // One region per zone and per line.
        EXPECT_EQ(copies.Only().m_topography.size(), c.colouredCopies.size() - (c.lines ? 1 : 0) + c.lines);
    }
}

TEST_F(DTSelectionManipulator, TransformedCopiesMoveGeometryAndEachColourOnce)
{
    const DT_DrawingSelection selection = Select({7, 8}, {Loose()});
    DT_SelectionManipulator manipulator;
    Copies original;
    manipulator.GetOriginalStrokes(selection, original.m_map);

    // The identity gives the original geometry.
    Copies same;
    manipulator.GetTransformedStrokes(selection, same.m_map, GR_Matrix2x3());
    ASSERT_EQ(same.Only().m_strokes.size(), original.Only().m_strokes.size());
    // Copies are paired by index, here and for the move below, so the calls have to list the
    // strokes in the same order.
    for (size_t i = 0; i < same.Only().m_strokes.size(); ++i)
        EXPECT_EQ(same.Only().m_strokes[i]->m_path, original.Only().m_strokes[i]->m_path);

    // A move: every point moved, each zone colour moved once (its own
    // matrix first) and shared by all the copies of its zone.
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateRotate(0.5) * GR_Matrix2x3::CreateTranslate({3.0, -4.0});
    Copies moved;
    manipulator.GetTransformedStrokes(selection, moved.m_map, move);
    ASSERT_EQ(moved.Only().m_strokes.size(), original.Only().m_strokes.size());
    std::map<int, std::set<const GR_Color*>> colours;
    for (size_t i = 0; i < moved.Only().m_strokes.size(); ++i) {
        const GR_StrokeData& from = *original.Only().m_strokes[i];
        const GR_StrokeData& to = *moved.Only().m_strokes[i];
        GR_BezierPath2d expected = from.m_path;
        expected *= move;
        EXPECT_EQ(to.m_path, expected);
        for (const UT_SharedPtr<GR_Color>& colour : {to.m_color0, to.m_color1}) {
            if (!colour)
                continue;
            colours[int(colour->GetColorID().GetValue())].insert(colour.Get());
            // Each zone has two copies sharing one colour. Were the move applied once per copy,
            // the shared matrix would hold it twice and differ from this product.
            const GR_Matrix2x3 want = GR_Matrix2x3::CreateTranslate({1.0, 2.0}) * move;
            EXPECT_EQ(colour->GetMatrix(), want);
        }
    }
    EXPECT_EQ(colours.size(), 2u);
    for (const auto& [id, objects] : colours)
        EXPECT_EQ(objects.size(), 1u) << id;

    // Singular and non-finite matrices give nothing.
    for (const GR_Matrix2x3& bad : {GR_Matrix2x3::CreateScale({0.0, 1.0}),
             GR_Matrix2x3::CreateTranslate({std::numeric_limits<double>::quiet_NaN(), 0.0})}) {
        // The map still holds the copies of the good move, so the call has to empty it and not
        // merely add nothing.
        manipulator.GetTransformedStrokes(selection, moved.m_map, bad);
        EXPECT_TRUE(moved.m_map.empty());
    }

    // One layer not in the selection adds nothing.
    auto* other = new GR_LayerNode(new GR_Layer(&Drawing(), GR_Layer::kPen));
    Drawing().InsertNodeAt({0, 1}, *other);
    // The map keeps its entry from the first call, so a count still at 1 means that no entry came
    // for the layer at {0, 1}.
    manipulator.GetOriginalStrokes(selection, *other->m_layer, original.m_map);
    EXPECT_EQ(original.m_map.size(), 1u);
}

TEST_F(DTSelectionManipulator, DeletingKeepsTheBoundariesOfWhatStays)
{
    GR_DrawingAccess& access = Context().GetCurrentDrawingAccess();
    auto painted = [&](int id) {
        for (auto it = m_layer->GetContourBegin(); it != m_layer->GetContourEnd(); ++it)
            if ((*it)->GetInsideColor() && int((*it)->GetInsideColor()->GetColorID().GetValue()) == id)
                return true;
        return false;
    };
    // False both when no stroke has this path and when one has it without a visible line. The
    // check on the deleted middle line allows either, since zones 7 and 8 still need an edge
    // between them.
    auto visible = [&](const GR_BezierPath2d& path) {
        for (GR_VectorStroke* stroke : m_layer->GetStrokes())
            if (stroke->GetPath() == path)
                return stroke->GetLineStyle().IsLine();
        return false;
    };

    // The middle line goes; both zones it bounds stay painted.
    access.BeginOperations(GR_DrawingAccess::kTopological);
    DT_SelectionManipulator::DeleteSelection(access, Select({}, {m_middle}));
    access.EndOperations(true);
    EXPECT_TRUE(painted(7));
    EXPECT_TRUE(painted(8));
    EXPECT_FALSE(visible(kMiddle));

    // The ring goes, its hole with it; the loose line stays visible.
    access.BeginOperations(GR_DrawingAccess::kTopological);
    // The contours filed by the constructor date from before the first deletion, so the ring is
    // looked up again before it is selected. Zones 7 and 8 are not selected here and need no
    // entry.
    m_zones.clear();
    for (auto it = m_layer->GetContourBegin(); it != m_layer->GetContourEnd(); ++it)
        if ((*it)->GetInsideColor() && int((*it)->GetInsideColor()->GetColorID().GetValue()) == 5)
            m_zones[5] = *it;
    DT_SelectionManipulator::DeleteSelection(access, Select({5}, {}));
    access.EndOperations(true);
    EXPECT_FALSE(painted(5));
    EXPECT_TRUE(painted(7));
    EXPECT_TRUE(visible(Path({{100, 0}, {110, 0}})));
}

TEST_F(DTSelectionManipulator, TheBoxGrowsToThirtyTwoPixels)
{
    CGraphicOps ops(CGraphicOps::DefaultRenderer());
    const double unitsPerPixel = ops.DeviceToModel(1.0);
    GR_Box2d point;
    // One point makes a box of zero size that is not empty, unlike the default box checked at the
    // end, which must not grow.
    point.AddClosed(GR_Point2d(5.0, 5.0));
    const GR_Box2d grown = DT_SelectionManipulator::GetApropriateBoundingBox(ops, point);
    // The grown width is cut to whole model units: at 0.7 units per pixel, 32 pixels are 22.4
    // units, which gives 22.
    const double width = std::trunc(32.0 * unitsPerPixel);
    EXPECT_DOUBLE_EQ(grown.GetWidth(), width);
    EXPECT_DOUBLE_EQ(grown.GetCenter().m_x, 5.0);
    // A big box stays as it is; an empty one too.
    GR_Box2d big;
    big.AddClosed(GR_Point2d(0.0, 0.0));
    big.AddClosed(GR_Point2d(1000.0, 1000.0));
    EXPECT_DOUBLE_EQ(DT_SelectionManipulator::GetApropriateBoundingBox(ops, big).GetWidth(), 1000.0);
    EXPECT_TRUE(DT_SelectionManipulator::GetApropriateBoundingBox(ops, GR_Box2d()).IsEmpty());
}

TEST_F(DTSelectionManipulator, AMovedZoneKeepsItsPaintInItsNewLayer)
{
    // Both rounds work on the same layer, so the second starts without the ring: after 5 has
    // moved, 7 and 8 are left; after 7, only 8.
    for (const int id : {5, 7}) {
        SCOPED_TRACE(id);
        DT_Selection& selection = Context().GetSelection();
        selection.Clear();
        selection.GetPaintedZoneSelection() = Select({id}, {});
        DT_SelectionUtil::TransformSelection(
            Context(), selection, GR_Matrix2x3::CreateTranslate({0.0, 100.0}), true, UT_String("Move"));
        GR_Layer* moved = Drawing().GetLayerAt(1u);
        ASSERT_NE(moved, nullptr);
        // Painted with the zone's colour, a hole staying a hole.
        int painted = 0;
        for (auto it = moved->GetContourBegin(); it != moved->GetContourEnd(); ++it) {
            if ((*it)->IsOutlineContour())
                continue;
            if (UT_SharedPtr<GR_Color> inside = (*it)->GetInsideColor()) {
                EXPECT_EQ(int(inside->GetColorID().GetValue()), id);
                EXPECT_GE((*it)->GetBox().m_min.m_y, 100.0);
                ++painted;
            }
        }
        EXPECT_EQ(painted, 1);
        // The move is vertical, so the hole is still at 10..20 in x and is found by that range
        // with half a unit of slack. Zone 7 lies at 50..60, outside it.
        for (auto it = moved->GetContourBegin(); it != moved->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->GetBox().m_min.m_x >= 9.5 && (*it)->GetBox().m_max.m_x <= 20.5)
                EXPECT_FALSE((*it)->GetInsideColor()) << "the hole";
        // The source no longer shows the zone; the other zones stay.
        m_zones.clear();
        int left = 0;
        for (auto it = m_layer->GetContourBegin(); it != m_layer->GetContourEnd(); ++it)
            if (UT_SharedPtr<GR_Color> inside = (*it)->IsOutlineContour() ? nullptr : (*it)->GetInsideColor()) {
                EXPECT_NE(int(inside->GetColorID().GetValue()), id);
                // Refilled while counting, because the next round's Select takes its contour from
                // this map.
                m_zones[int(inside->GetColorID().GetValue())] = *it;
                ++left;
            }
        EXPECT_EQ(left, id == 5 ? 2 : 1);
        // The moved layer leaves for the next round.
        Context().GetCurrentDrawingAccess().EraseNodeAt({0, 1});
    }
}

} // namespace
