/*
 * Exercises line styles, colours, layers of strokes and the reading of stored colour and style
 * records. In the layer tests a polyline becomes stroke data, the layer turns that into a stroke,
 * and the drawing behind the layer keeps one shared path for strokes whose geometry is equal on
 * the grid. A path entry lives as long as some stroke object uses it, so the tests watch the size
 * of the shared table to see whether anything leaked or vanished early. Taking a stroke out by
 * hand needs two steps, erasing it from its layer and then deleting it. The record tests write to
 * a memory file through one store and read it back through another.
 */
#include "CColorList.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using grtest::AddStroke;
using grtest::Data;
using grtest::Polyline;

TEST(GRLineStyle, ThicknessRuleAppliesOnConstructionAndSet)
{
    struct Case
    {
        float in;
        GR_LineStyle::LineType type;
        float thickness;
        GR_LineStyle::LineType expectedType;
    };
    // Small positive values turn into a coloured line of thickness 0, and that also changes the
    // type of a style that was not thick, as the last row shows. A value such as 0.7 is raised to
    // 1, while zero and negative values give 0 and leave the type alone.
    const Case cases[] = {
        {0.3f, GR_LineStyle::kThickLine, 0.0f, GR_LineStyle::kColoredLine},
        {0.5f, GR_LineStyle::kThickLine, 0.0f, GR_LineStyle::kColoredLine},
        {0.7f, GR_LineStyle::kThickLine, 1.0f, GR_LineStyle::kThickLine},
        {-2.0f, GR_LineStyle::kThickLine, 0.0f, GR_LineStyle::kThickLine},
        {0.0f, GR_LineStyle::kThickLine, 0.0f, GR_LineStyle::kThickLine},
        {1.0f, GR_LineStyle::kThickLine, 1.0f, GR_LineStyle::kThickLine},
        {5.5f, GR_LineStyle::kThickLine, 5.5f, GR_LineStyle::kThickLine},
        {0.3f, GR_LineStyle::kType2, 0.0f, GR_LineStyle::kColoredLine},
    };
    for (const Case& c : cases) {
        const GR_LineStyle built(c.type, UT_Id(7), c.in);
        EXPECT_EQ(built.GetLineType(), c.expectedType) << "built with " << c.in;
        EXPECT_EQ(built.GetRawThickness(), c.thickness) << "built with " << c.in;

        // Starting from 3.0, which the rule leaves untouched, makes any change of type or
        // thickness the work of the setter.
        GR_LineStyle set(c.type, UT_Id(7), 3.0f);
        set.SetThickness(c.in);
        EXPECT_EQ(set.GetLineType(), c.expectedType) << "set to " << c.in;
        EXPECT_EQ(set.GetRawThickness(), c.thickness) << "set to " << c.in;
    }
    EXPECT_EQ(GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(7), 5.0f).GetThickness(), 0.0f)
        << "only thick lines report a thickness";
}

TEST(GRLineStyle, EqualityFollowsTheType)
{
    using T = GR_LineStyle;
    struct Case
    {
        T a;
        T b;
        bool equal;
        const char* what;
    };
    // What counts depends on the type: nothing more for types 0 to 2, the colour for type 3,
    // colour and thickness for type 4. Any hash or ordering built on styles has to ignore the same
    // fields.
    const Case cases[] = {
        {T(T::kType0, UT_Id(1), 2.0f), T(T::kType0, UT_Id(2), 3.0f), true, "type 0 ignores colour and thickness"},
        {T(T::kType1, UT_Id(1), 2.0f), T(T::kType1, UT_Id(2), 3.0f), true, "type 1 ignores colour and thickness"},
        {T(T::kType2, UT_Id(1), 2.0f), T(T::kType2, UT_Id(2), 3.0f), true, "type 2 ignores colour and thickness"},
        {T(T::kColoredLine, UT_Id(1), 2.0f), T(T::kColoredLine, UT_Id(1), 3.0f), true, "type 3 ignores thickness"},
        {T(T::kColoredLine, UT_Id(1), 2.0f), T(T::kColoredLine, UT_Id(2), 2.0f), false, "type 3 compares colours"},
        {T(T::kThickLine, UT_Id(1), 2.0f), T(T::kThickLine, UT_Id(1), 2.0f), true, "type 4 same"},
        {T(T::kThickLine, UT_Id(1), 2.0f), T(T::kThickLine, UT_Id(1), 3.0f), false, "type 4 compares thickness"},
        {T(T::kThickLine, UT_Id(1), 2.0f), T(T::kThickLine, UT_Id(2), 2.0f), false, "type 4 compares colours"},
        {T(T::kType2, UT_Id(1), 2.0f), T(T::kColoredLine, UT_Id(1), 2.0f), false, "types differ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
}

TEST(GRColor, StaticBuildersPlaceTheUnitSpace)
{
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate({3.0, 4.0});
    // Without a source colour the result still exists: it carries the id -1 and the move alone as
    // its matrix, and it counts as placed.
    const UT_SharedPtr<GR_Color> none = GR_Color::CopyMovedVersion(nullptr, move);
    EXPECT_EQ(none->GetColorID(), UT_Id(-1));
    EXPECT_EQ(none->GetMatrix(), move);
    EXPECT_TRUE(none->IsMatrixInitialized());

    const UT_SharedPtr<GR_Color> scaled = GR_Color::CreateWith(UT_Id(5), GR_Matrix2x3::CreateScale({2.0, 2.0}));
    const UT_SharedPtr<GR_Color> moved = GR_Color::CopyMovedVersion(scaled.Get(), move);
    EXPECT_EQ(moved->GetColorID(), UT_Id(5));
    // (1, 0) is scaled to (2, 0) and then moved to (5, 4). The other order would give (8, 8).
    EXPECT_EQ(moved->GetMatrix().Transform(GR_Point2d(1.0, 0.0)), GR_Point2d(5.0, 4.0)) << "scale first, then move";

    GR_Box2d box;
    box.AddClosed({1.0, 2.0});
    box.AddClosed({11.0, 6.0});
    const GR_Matrix2x3 linear = GR_Color::GetDefaultMatrix(box, CM_Color::kLinearGradient);
    // The unit space starts at the middle of the left side, (1, 4), and its x axis spans the width
    // of 10. The y axis has that same length, not the height of 4, so the space stays square.
    EXPECT_EQ(linear, GR_Matrix2x3({10.0, 0.0}, {0.0, 10.0}, {1.0, 4.0}));
    const GR_Matrix2x3 radial = GR_Color::GetDefaultMatrix(box, CM_Color::kRadialGradient);
    // Here the origin is the centre of the box, (6, 4), and the axes are half its width and half
    // its height, 5 and 2.
    EXPECT_EQ(radial, GR_Matrix2x3({5.0, 0.0}, {0.0, 2.0}, {6.0, 4.0}));

    // The unit x axis is laid from the first point to the second. This involves a turn by 90
    // degrees and a length of 3, so the far end is compared with a tolerance and the origin
    // exactly.
    const GR_Matrix2x3 twoPoint = GR_Color::CalculateMatrixFrom2Point({1.0, 1.0}, {1.0, 4.0});
    const GR_Point2d end = twoPoint.Transform(GR_Point2d(1.0, 0.0));
    EXPECT_NEAR(end.m_x, 1.0, 1e-12);
    EXPECT_NEAR(end.m_y, 4.0, 1e-12);
    EXPECT_EQ(twoPoint.Transform(GR_Point2d(0.0, 0.0)), GR_Point2d(1.0, 1.0));
}

// Supplies one palette holding a solid colour, 100, a linear gradient, 101, and a radial one, 102.
// The tests name colours by these ids.
class GRColorLook : public ::testing::Test
{
protected:
    GRColorLook()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        palette->AddColor(new CM_Color(style, UT_String(u"solid"), CM_Color::kSolid, 100, true));
        palette->AddColor(new CM_Color(style, UT_String(u"gradient"), CM_Color::kLinearGradient, 101, true));
        palette->AddColor(new CM_Color(style, UT_String(u"radial"), CM_Color::kRadialGradient, 102, true));
        // Releasing the pointer gives the palette away; the local owner must not delete it once
        // the list has it.
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
    }

    // The list is declared before the graphics context that is given its address, so it is
    // destroyed after it.
    CM_PaletteList m_list {false};
    CGraphicOps m_ops;
};

TEST_F(GRColorLook, LookTheSameIsExact)
{
    const GR_Matrix2x3 a = GR_Matrix2x3::CreateScale({2.0, 3.0});
    GR_Matrix2x3 b = a;
    // This is the smallest step a double can take from 0. A comparison with any usual tolerance
    // would call the two matrices equal.
    b.m_origin.m_x = std::nextafter(0.0, 1.0);
    struct Case
    {
        int idA;
        GR_Matrix2x3 ma;
        int idB;
        GR_Matrix2x3 mb;
        bool same;
        const char* what;
    };
    const Case cases[] = {
        {100, a, 100, GR_Matrix2x3::CreateScale({9.0, 9.0}), true, "solid colours ignore the matrix"},
        {101, a, 101, a, true, "same gradient, same matrix"},
        {101, a, 101, b, false, "gradient matrices one bit apart"},
        {100, a, 101, a, false, "different ids"},
        {101, a, 102, a, false, "different gradient kinds"},
    };
    for (const Case& c : cases) {
        const GR_Color first(UT_Id(c.idA), c.ma);
        const GR_Color second(UT_Id(c.idB), c.mb);
        // The colours are built from just an id and a matrix. Whether the matrix matters depends
        // on the kind of colour, which is defined in the palettes attached to the context.
        EXPECT_EQ(first.LookTheSame(second, m_ops), c.same) << c.what;
    }
}

TEST(GRGraphicOps, ColourTransformsAndColourListNumbers)
{
    CGraphicOps ops;
    EXPECT_NE(ops.GetRendererAdaptor(), nullptr) << "a context always has an adaptor";
    // No object stands behind this address. It serves as a recognisable value, so setting a
    // transform must store the pointer without reading through it.
    auto* first = reinterpret_cast<GR_GraphicOpsColorTransform*>(0x10);
    EXPECT_EQ(ops.SetColorTransform(first), CGraphicOps::DefaultColorTransform());
    // This call also takes the made-up address out again before the context is destroyed.
    EXPECT_EQ(ops.SetColorTransform(nullptr), first) << "the previous transform comes back";

    CColorList list;
    CM_Color a(UT_Id(1), UT_String(u"a"), CM_Color::kSolid, 500, true);
    CM_Color b(UT_Id(1), UT_String(u"b"), CM_Color::kSolid, 501, true);
    // Numbers are handed out from 1 in the order in which colours are first met, so 500 becomes 1
    // and 501 becomes 2.
    EXPECT_EQ(list.GetColor({&a, UT_Id(1)}), VS_RGBA(1u));
    EXPECT_EQ(list.GetColor({&b, UT_Id(1)}), VS_RGBA(2u));
    EXPECT_EQ(list.GetColor({&a, UT_Id(1)}), VS_RGBA(1u)) << "a colour met again keeps its number";
    // 0 and 3 lie on either side of the numbers given out so far, and both must yield an empty
    // pointer, not a read outside the list.
    EXPECT_EQ(list.GetColorObj(0).Get(), nullptr);
    EXPECT_EQ(list.GetColorObj(3).Get(), nullptr);
    ASSERT_NE(list.GetColorObj(2).Get(), nullptr);
    EXPECT_EQ(list.GetColorObj(2)->GetColorID(), UT_Id(501));
}

class GRLayerContainer : public ::testing::Test
{
protected:
    // The layer keeps a pointer to the drawing, so the drawing has to be declared first: it is
    // then built before the layer and destroyed after it.
    GR_VectorDrawingObj m_drawing;
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
};

TEST_F(GRLayerContainer, DegenerateStrokesAreRefusedAndLeaveNothingBehind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        GR_BezierPath2d path;
        const char* what;
    };
    // The equality check has to work on rounded coordinates: (1, 1) and (1.0001, 1) differ as
    // doubles but fall on one grid point. NaN and infinity need a check of their own, since NaN is
    // not even equal to itself and would pass as a distinct point.
    const Case cases[] = {
        {GR_BezierPath2d(), "no points"},
        {Polyline({{1, 1}}), "one point"},
        {Polyline({{1, 1}, {1, 1}, {1, 1}}), "all points equal"},
        {Polyline({{1, 1}, {1.0001, 1}}), "points equal once on the grid"},
        {Polyline({{0, 0}, {nan, 1}}), "NaN coordinate"},
        {Polyline({{0, 0}, {inf, 1}}), "infinite coordinate"},
    };
    for (const Case& c : cases) {
        GR_StrokeData data = Data(c.path);
        EXPECT_FALSE(m_layer.Insert(data)) << c.what;
        EXPECT_EQ(m_layer.GetNumStrokes(), 0u) << c.what;
        EXPECT_TRUE(m_layer.GetJoints().empty()) << c.what;
        EXPECT_TRUE(m_drawing.GetSharedPaths().empty()) << c.what << ": the refused stroke released its path";
    }
    EXPECT_NE(AddStroke(m_layer, Polyline({{0, 0}, {1, 0}})), nullptr);
    // Start and end coincide here, but the middle point differs, so comparing the two ends alone
    // is not enough to refuse a stroke.
    EXPECT_NE(AddStroke(m_layer, Polyline({{0, 0}, {1, 1}, {0, 0}})), nullptr) << "a closed loop is a stroke";
}

TEST_F(GRLayerContainer, EqualGeometrySharesOnePathUntilTheLastStrokeGoes)
{
    GR_VectorStroke* a = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}}));
    GR_VectorStroke* b = AddStroke(m_layer, Polyline({{0.0001, 0}, {10, 0}}));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(m_drawing.GetSharedPaths().size(), 1u) << "equal after rounding to the grid";
    EXPECT_EQ(&a->GetPath(), &b->GetPath());
    std::set<GR_VectorStroke*> sharing;
    a->GetSharingStrokes(sharing);
    EXPECT_EQ(sharing, (std::set<GR_VectorStroke*> {a, b}));
    EXPECT_EQ(m_layer.FindStroke(b), a) << "the first stroke of the ring with that geometry";

    // Erasing only unlinks the stroke from the layer; the caller then owns it and has to delete
    // it. The path stays because the other stroke still uses it.
    m_layer.Erase(a);
    delete a;
    EXPECT_EQ(m_drawing.GetSharedPaths().size(), 1u);
    m_layer.Erase(b);
    delete b;
    EXPECT_TRUE(m_drawing.GetSharedPaths().empty());
}

// The strokes of a path are listed in creation order whatever order they
// join and leave in, each once.
TEST_F(GRLayerContainer, StrokesSharingAPathAreListedInCreationOrder)
{
    const GR_BezierPath2d line = Polyline({{0, 0}, {10, 0}});
    std::vector<GR_VectorStroke*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(AddStroke(m_layer, line));
    ASSERT_TRUE(made[0] && made[1] && made[2] && made[3]);
    // The list is read through the first stroke at the time of the call, so that stroke must still
    // be alive whenever this runs.
    const auto listed = [&] {
        return std::vector<GR_VectorStroke*>(made[0]->GetSharingStrokesBegin(), made[0]->GetSharingStrokesEnd());
    };
    // This set is separate from the one the drawing keeps, so strokes can join it in the order 2,
    // 0, 3, 1 without touching the shared path.
    GR_VectorDrawingObj::SharingStrokes scrambled;
    EXPECT_TRUE(scrambled.insert(made[2]));
    EXPECT_TRUE(scrambled.insert(made[0]));
    EXPECT_FALSE(scrambled.insert(made[2])) << "a stroke is listed once";
    EXPECT_TRUE(scrambled.insert(made[3]));
    EXPECT_TRUE(scrambled.insert(made[1]));
    EXPECT_EQ(std::vector<GR_VectorStroke*>(scrambled.begin(), scrambled.end()), made);
    EXPECT_EQ(listed(), made);

    // The steps build on each other: what is left after one is the starting point of the next.
    const struct
    {
        size_t erase;
        std::vector<size_t> left;
    } steps[] = {{2, {0, 1, 3}}, {0, {1, 3}}, {3, {1}}};
    for (const auto& step : steps) {
        scrambled.erase(made[step.erase]);
        // Erasing a stroke that is no longer listed must change nothing; the size check below
        // would notice a neighbour removed by mistake.
        scrambled.erase(made[step.erase]);
        std::vector<GR_VectorStroke*> expected;
        for (size_t k : step.left)
            expected.push_back(made[k]);
        EXPECT_EQ(std::vector<GR_VectorStroke*>(scrambled.begin(), scrambled.end()), expected)
            << "after erasing " << step.erase;
        EXPECT_EQ(scrambled.size(), expected.size());
    }
    scrambled.erase(made[1]);
    EXPECT_TRUE(scrambled.empty());
    EXPECT_EQ(scrambled.begin(), scrambled.end());

    m_layer.Erase(made[1]);
    delete made[1];
    made.erase(made.begin() + 1);
    EXPECT_EQ(listed(), made) << "a stroke that goes leaves the others in order";
}

TEST_F(GRLayerContainer, ManyStrokesFindTheirSharedPathsThroughGrowthAndRemoval)
{
    // Enough geometries to grow the table several times, each used by one
    // to three strokes, then removed in a scrambled order: every stroke of
    // one geometry keeps sharing one path, and the table counts what is left.
    constexpr int kShapes = 600;
    // The fixed seed makes the drawn numbers repeat from run to run. The shuffle further down may
    // still differ between standard libraries, so nothing may depend on a particular order.
    std::mt19937 random(7u);
    std::vector<std::vector<GR_VectorStroke*>> byShape(kShapes);
    std::vector<std::pair<int, GR_VectorStroke*>> all;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kShapes; ++i) {
            // The first round adds every shape once; the two later rounds skip about half of them,
            // which leaves one to three strokes for a shape.
            if (round > 0 && random() % 2)
                continue;
            // The shapes stand in rows of 40: number 85 goes to x = 5, y = 2. The division for y
            // is meant to drop the remainder.
            const double x = i % 40, y = i / 40;
            // -0 and +0 are the same coordinate.
            const double startX = x == 0.0 && round == 1 ? -0.0 : x;
            // Neighbours in a row touch, one ending where the next starts, yet no two shapes have
            // the same three points, so 600 separate entries are expected. The two zeros compare
            // equal but differ in their bits; a hash over the raw bytes would split one shape into
            // two entries.
            GR_VectorStroke* s = AddStroke(m_layer, Polyline({{startX, y}, {x + 0.5, y + 0.25}, {x + 1, y}}));
            ASSERT_NE(s, nullptr);
            byShape[i].push_back(s);
            all.emplace_back(i, s);
        }
    ASSERT_EQ(m_drawing.GetSharedPaths().size(), size_t(kShapes));
    std::shuffle(all.begin(), all.end(), random);
    std::vector<int> left(kShapes);
    for (int i = 0; i < kShapes; ++i)
        left[i] = static_cast<int>(byShape[i].size());
    size_t distinct = kShapes;
    for (size_t k = 0; k < all.size(); ++k) {
        auto [shape, stroke] = all[k];
        m_layer.Erase(stroke);
        delete stroke;
        byShape[shape].erase(std::find(byShape[shape].begin(), byShape[shape].end(), stroke));
        // A geometry leaves the table only with its last stroke, so the expected count drops here
        // and not at each removal.
        if (--left[shape] == 0)
            --distinct;
        // Checking all 600 shapes after every removal would be slow, so it is done at every 97th
        // one, starting with the first, and after the last, when the table must be empty.
        if (k % 97 != 0 && k + 1 != all.size())
            continue;
        EXPECT_EQ(m_drawing.GetSharedPaths().size(), distinct) << "after " << k + 1 << " removals";
        for (int i = 0; i < kShapes; ++i) {
            for (GR_VectorStroke* s : byShape[i])
                EXPECT_EQ(&s->GetPath(), &byShape[i].front()->GetPath()) << "shape " << i;
            if (byShape[i].empty())
                continue;
            // A new stroke of a live geometry finds its entry.
            GR_StrokeData data = Data(byShape[i].front()->GetPath());
            // The probe is never inserted into the layer, yet it shares the path from its
            // construction on. It goes at the end of the pass and must give its share back, or the
            // final check would find entries left.
            GR_VectorStroke probe(data, &m_layer);
            EXPECT_EQ(&probe.GetPath(), &byShape[i].front()->GetPath()) << "shape " << i;
        }
    }
    EXPECT_TRUE(m_drawing.GetSharedPaths().empty());
}

TEST_F(GRLayerContainer, CopiesShareWithinADrawingAndMovesCopyAcross)
{
    GR_VectorStroke* a = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}}));
    // The copy shares the path although it has not been inserted into a layer, and it gets a
    // sequence number of its own.
    auto copy = std::make_unique<GR_VectorStroke>(*a);
    EXPECT_EQ(&copy->GetPath(), &a->GetPath());
    EXPECT_NE(copy->GetSequence(), a->GetSequence());

    GR_VectorDrawingObj other;
    GR_Layer otherLayer(&other, GR_Layer::kDefault);
    const GR_BezierPath2d* before = &copy->GetPath();
    copy->SetToLayer(&m_layer);
    EXPECT_EQ(&copy->GetPath(), before) << "within one drawing the entry stays";
    // Shared paths belong to one drawing, so crossing into another needs a new entry there: equal
    // content at a different address. The old address is still valid for the comparison because
    // the original stroke keeps that entry alive.
    copy->SetToLayer(&otherLayer);
    EXPECT_EQ(other.GetSharedPaths().size(), 1u);
    EXPECT_NE(&copy->GetPath(), before);
    EXPECT_EQ(copy->GetPath(), a->GetPath());
    EXPECT_EQ(m_drawing.GetSharedPaths().begin()->second.size(), 1u) << "the source drawing keeps only the original";
    ASSERT_TRUE(otherLayer.Insert(copy.get()));
    // Ownership is given up only after the insertion succeeded; until then the smart pointer would
    // still free a refused stroke.
    EXPECT_EQ(copy.release()->GetLayer(), &otherLayer);
}

TEST_F(GRLayerContainer, LineStyleColourAndBox)
{
    using T = GR_LineStyle;
    // A failed assertion inside this helper leaves only the helper, not the test. It also requires
    // the helper to return nothing.
    auto add = [&](const GR_BezierPath2d& path, const T& style) {
        GR_StrokeData data = Data(path);
        data.m_lineStyle = style;
        ASSERT_TRUE(m_layer.Insert(data));
    };
    EXPECT_EQ(m_layer.GetLineStyleColor(), UT_Id(-1)) << "no lines";
    EXPECT_TRUE(m_layer.GetLineStyleBox().IsEmpty());
    add(Polyline({{0, 0}, {10, 0}}), T(T::kType2, UT_Id(9), 0.0f));
    EXPECT_EQ(m_layer.GetLineStyleColor(), UT_Id(-1)) << "type 2 carries no colour";
    add(Polyline({{0, 0}, {0, 10}}), T(T::kThickLine, UT_Id(3), 2.0f));
    add(Polyline({{20, 20}, {30, 20}}), T(T::kColoredLine, UT_Id(3), 0.0f));
    EXPECT_EQ(m_layer.GetLineStyleColor(), UT_Id(3));
    const GR_Box2d box = m_layer.GetLineStyleBox();
    // The thick line from (0, 0) to (0, 10) grows by its full thickness of 2, not by half of it,
    // and so reaches (-2, -2). The maximum comes from the coloured line ending at (30, 20).
    EXPECT_EQ(box.m_min, GR_Point2d(-2, -2)) << "the thick line widens its box";
    EXPECT_EQ(box.m_max, GR_Point2d(30, 20));
    add(Polyline({{40, 0}, {50, 0}}), T(T::kColoredLine, UT_Id(4), 0.0f));
    // -1 stands for no common colour as well as for no coloured line, so a caller cannot tell the
    // two apart from this value.
    EXPECT_EQ(m_layer.GetLineStyleColor(), UT_Id(-1)) << "two line colours";
}

TEST_F(GRLayerContainer, ColourReferencesAreCountedAcrossStrokesAndLayers)
{
    UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(UT_Id(42));
    GR_Layer second(&m_drawing, GR_Layer::kBrush);
    for (GR_Layer* layer : {&m_layer, &second}) {
        // The stroke data also holds the colour. It lives for one pass of the loop only, so its
        // references are gone before the count is taken.
        GR_StrokeData data = Data(Polyline({{0, 0}, {5, 5}}));
        data.m_color0 = colour;
        data.m_color1 = colour;
        ASSERT_TRUE(layer->Insert(data));
    }
    EXPECT_EQ(colour.UseCount(), 5) << "one holder here and two sides in each of two strokes";
    second.FreeStrokes();
    EXPECT_EQ(colour.UseCount(), 3);
    // This is filled after the last count because its own references would raise it.
    GR_StrokeData out;
    m_layer.GetStrokes().front()->GetStrokeData(out);
    EXPECT_EQ(out.m_color1.Get(), colour.Get());
    EXPECT_EQ(out.m_path, m_layer.GetStrokes().front()->GetPath());
}

} // namespace

namespace {

TEST(GRColorRecord, RoundTripsAndReadsTheTwoPointForm)
{
    DB_MemFile file;
    const GR_Color written(UT_Id(77), GR_Matrix2x3({1.5, 0.25}, {-0.25, 1.5}, {3.0, 4.0}));
    {
        // The block ends the writing store before a second store reads the same file.
        CPersistentStore store(file, true);
        written.Store(store);
    }
    {
        CPersistentStore store(file, true);
        GR_Color read;
        read.Load(store);
        EXPECT_EQ(read.GetColorID(), UT_Id(77));
        EXPECT_EQ(read.GetMatrix(), written.GetMatrix());
        EXPECT_TRUE(read.IsMatrixInitialized());
    }

    struct Case
    {
        double points[4];
        bool initialised;
        const char* what;
    };
    const Case cases[] = {
        {{1, 1, 1, 4}, true, "a gradient from (1, 1) to (1, 4)"},
        {{0, 0, 0, 0}, false, "all zero: never placed"},
    };
    for (const Case& c : cases) {
        DB_MemFile old;
        {
            // The older form is written by hand: two points as four doubles, then the colour id.
            CPersistentStore store(old, true);
            store.SetFileVersion(31);
            store << c.points[0] << c.points[1] << c.points[2] << c.points[3] << UT_Id(5);
        }
        CPersistentStore store(old, true);
        // The reader picks the form of the record by the file version, so it has to be set before
        // loading.
        store.SetFileVersion(31);
        GR_Color read;
        read.Load(store);
        // Four zeros mean that the gradient was never placed. The id must still be read, and the
        // origin still maps to (0, 0).
        EXPECT_EQ(read.IsMatrixInitialized(), c.initialised) << c.what;
        EXPECT_EQ(read.GetColorID(), UT_Id(5)) << c.what;
        EXPECT_EQ(read.GetMatrix().Transform(GR_Point2d(0, 0)), GR_Point2d(c.points[0], c.points[1])) << c.what;
    }
}

TEST(GRLineStyleRecord, ReadingAppliesTheRuleAndRefusesNonsense)
{
    struct Case
    {
        uint8_t type;
        float thickness;
        bool valid;
        GR_LineStyle::LineType expectedType;
        const char* what;
    };
    // The rows hold raw values because a style object would already have corrected 0.3 on
    // construction. For the refused rows the expected type is not used.
    const Case cases[] = {
        {4, 0.3f, true, GR_LineStyle::kColoredLine, "a thin line becomes a hairline"},
        {4, 2.0f, true, GR_LineStyle::kThickLine, "a thick line stays"},
        {9, 1.0f, false, GR_LineStyle::kType0, "an unknown type"},
        {4, std::numeric_limits<float>::quiet_NaN(), false, GR_LineStyle::kType0, "a NaN thickness"},
    };
    for (const Case& c : cases) {
        DB_MemFile file;
        {
            CPersistentStore store(file, true);
            // The order and widths matter: one byte for the type, a float for the thickness, then
            // the id.
            store << c.type << c.thickness << UT_Id(3);
        }
        CPersistentStore store(file, true);
        // The style starts with type 0 and id 0, so the values checked below can only come from
        // the record.
        GR_LineStyle style(GR_LineStyle::kType0, UT_Id(0), 0.0f);
        if (!c.valid) {
            EXPECT_THROW(store >> style, DB_Exception) << c.what;
            continue;
        }
        store >> style;
        EXPECT_EQ(style.GetLineType(), c.expectedType) << c.what;
        EXPECT_EQ(style.GetColorID(), UT_Id(3)) << c.what;
    }
}

} // namespace
