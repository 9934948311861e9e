#include "DT_SelectableLatticeManipulator.h"
#include "CGraphicOps.h"
#include "GR_Box2d.h"
#include "UT_Point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Lattice = std::vector<GR_Point2d>;

// Corners 0 (left, top), 1 (left, bottom), 2 (right, bottom), 3 (right, top)
// of a 100 x 100 square, in the order the manipulator numbers them.
const Lattice kSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

GR_Point2d Bilinear(const Lattice& c, double u, double v)
{
    const GR_Vector2d a = c[1] - c[0];
    const GR_Vector2d b = c[3] - c[0];
    const GR_Vector2d t = (c[2] - c[3]) - a;
    return c[0] + a * u + (b + t * u) * v;
}

void ExpectNear(const GR_Point2d& actual, const GR_Point2d& expected, double tolerance)
{
    EXPECT_NEAR(actual.m_x, expected.m_x, tolerance);
    EXPECT_NEAR(actual.m_y, expected.m_y, tolerance);
}

TEST(DTSelectableLatticeManipulator, PointsFollowTheBilinearMappingOnTheGrid)
{
    struct Case
    {
        const char* name;
        Lattice current;
    };
    const Case cases[] = {
        {"unchanged", kSquare},
        {"corner 2 pulled", {{0, 0}, {0, 100}, {130, 120}, {100, 0}}},
        {"trapezium", {{20, 0}, {0, 100}, {100, 100}, {80, 0}}},
        {"twisted", {{0, 0}, {10, 90}, {140, 160}, {90, -30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_SelectableLatticeManipulator m;
        m.SetLattices(kSquare, c.current);
        // The centre of the rectangle goes to the bilinear centre.
        const GR_Point2d centre = m.TransformPoint(GR_Point2d(50, 50));
        ExpectNear(centre, Bilinear(c.current, 0.5, 0.5), 1.0 / 1024.0);
        // Any point lands on its bilinear image, rounded to 1/1024.
        const GR_Point2d image = m.TransformPoint(GR_Point2d(25, 70));
        ExpectNear(image, Bilinear(c.current, 0.7, 0.25), 1.0 / 1024.0);
        EXPECT_EQ(image.m_x * 1024.0, std::round(image.m_x * 1024.0));
        EXPECT_EQ(image.m_y * 1024.0, std::round(image.m_y * 1024.0));
        // The corners map onto the current corners.
        for (size_t i = 0; i < 4; ++i)
            ExpectNear(m.TransformPoint(kSquare[i]), c.current[i], 1.0 / 1024.0);
    }
}

TEST(DTSelectableLatticeManipulator, AnEmptyLatticeOnlyRounds)
{
    DT_SelectableLatticeManipulator m;
    EXPECT_EQ(m.TransformPoint(GR_Point2d(1.0 + 1.0 / 3000.0, -2.0)), GR_Point2d(1.0, -2.0));
    // A record with a lattice of the wrong size or a non-finite corner gives no lattice.
    m.SetLattices({{0, 0}, {0, 1}, {1, 1}}, kSquare);
    EXPECT_TRUE(m.GetCurrentLattice().empty());
    m.SetLattices(kSquare, {{0, 0}, {0, NAN}, {1, 1}, {1, 0}});
    EXPECT_TRUE(m.GetCurrentLattice().empty());
}

TEST(DTSelectableLatticeManipulator, FoldedAndCollapsedReferencesMapToFinitePoints)
{
    struct Case
    {
        const char* name;
        Lattice reference;
        GR_Point2d point;
    };
    const Case cases[] = {
        // Corners 2 and 3 crossed: some points have no real root.
        {"folded", {{0, 0}, {0, 100}, {100, 0}, {50, 100}}, GR_Point2d(50, -40)},
        {"folded inside", {{0, 0}, {0, 100}, {100, 0}, {50, 100}}, GR_Point2d(80, 20)},
        {"collapsed to a line", {{0, 0}, {0, 100}, {0, 100}, {0, 0}}, GR_Point2d(30, 50)},
        {"collapsed to a point", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, GR_Point2d(30, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_SelectableLatticeManipulator m;
        m.SetLattices(c.reference, kSquare);
        double u = NAN;
        double v = NAN;
        m.CalculateVAndU(c.point, v, u);
        EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
        const GR_Point2d mapped = m.TransformPoint(c.point);
        EXPECT_TRUE(std::isfinite(mapped.m_x) && std::isfinite(mapped.m_y));
    }
    // With the discriminant taken as 0 the double root is used: for the fold
    // the root is u = -b / 2a.
    DT_SelectableLatticeManipulator m;
    m.SetLattices(cases[0].reference, kSquare);
    double u = 0.0;
    double v = 0.0;
    const GR_Point2d p = cases[0].point;
    const GR_Vector2d A(0, 100), B(50, 100), C(50, -200), d = p - GR_Point2d(0, 0);
    const double b = A.Cross(B) + C.Cross(d);
    const double c = B.Cross(d);
    ASSERT_LT(b * b - 4.0 * A.Cross(C) * c, 0.0);
    m.CalculateVAndU(p, v, u);
    EXPECT_DOUBLE_EQ(u, -b / (2.0 * A.Cross(C)));
}

TEST(DTSelectableLatticeManipulator, TwoDragsOfTenEqualOneOfTwenty)
{
    DT_SelectableLatticeManipulator once;
    once.SetLattices(kSquare, kSquare);
    ASSERT_TRUE(once.Select(5)); // corner 2
    // Moves within one drag carry the whole vector from the press.
    EXPECT_TRUE(once.MoveSelection(GR_Vector2d(7, 0), false));
    EXPECT_TRUE(once.MoveSelection(GR_Vector2d(20, 0), false));

    DT_SelectableLatticeManipulator twice;
    twice.SetLattices(kSquare, kSquare);
    for (int drag = 0; drag < 2; ++drag) {
        twice.FlushSelection();
        ASSERT_TRUE(twice.Select(5));
        EXPECT_TRUE(twice.MoveSelection(GR_Vector2d(10, 0), false));
    }
    EXPECT_EQ(once.GetCurrentLattice(), twice.GetCurrentLattice());
    EXPECT_EQ(once.GetCurrentLattice()[2], GR_Point2d(120, 100));
    for (const GR_Point2d p : {GR_Point2d(50, 50), GR_Point2d(90, 10), GR_Point2d(33, 77)})
        EXPECT_EQ(once.TransformPoint(p), twice.TransformPoint(p));

    // Nothing selected, or nothing to move: no change.
    twice.FlushSelection();
    EXPECT_FALSE(twice.MoveSelection(GR_Vector2d(5, 5), false));
    EXPECT_FALSE(twice.Select(0));
    DT_SelectableLatticeManipulator empty;
    empty.Select(1);
    EXPECT_FALSE(empty.MoveSelection(GR_Vector2d(5, 5), false));
}

TEST(DTSelectableLatticeManipulator, MirrorModePlacesASideSymmetrically)
{
    struct Case
    {
        const char* name;
        DT_SelectableLatticeManipulator::Manipulator handle;
        bool mirror;
        Lattice expected;
    };
    const Case cases[] = {
        // Side 0-1 (left): its centre is (0, 50); corner 1 is placed at C + w
        // and corner 0 at C - w.
        {"side mirrored", 2, true, {{0, 40}, {0, 60}, {100, 100}, {100, 0}}},
        {"side moved", 2, false, {{0, 10}, {0, 110}, {100, 100}, {100, 0}}},
        // One corner never mirrors.
        {"corner", 3, true, {{0, 0}, {0, 110}, {100, 100}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_SelectableLatticeManipulator m;
        m.SetLattices(kSquare, kSquare);
        ASSERT_TRUE(m.Select(c.handle));
        EXPECT_TRUE(m.MoveSelection(GR_Vector2d(0, 10), c.mirror));
        for (size_t i = 0; i < 4; ++i)
            ExpectNear(m.GetCurrentLattice()[i], c.expected[i], 1e-9);
    }
}

TEST(DTSelectableLatticeManipulator, HandlesAreFoundWithinSevenPixelsSideMiddlesFirst)
{
    CGraphicOps ops(CGraphicOps::DefaultRenderer());
    const double unit = ops.DeviceToModel(1.0);
    // A lattice 200 pixels wide: the handles lie far apart.
    GR_Box2d box;
    box.AddClosed(GR_Point2d(0, 0));
    box.AddClosed(GR_Point2d(200 * unit, 200 * unit));
    DT_SelectableLatticeManipulator m;
    m.Initialize(ops, box);
    ASSERT_EQ(m.GetCurrentLattice().size(), 4u);
    const auto deviceOf = [&](const GR_Point2d& model, double dx, double dy) {
        GR_Point2d device;
        ops.ModelToDevice(model, device);
        return UT_Point(int(std::lround(device.m_x + dx)), int(std::lround(device.m_y + dy)));
    };
    const Lattice& c = m.GetCurrentLattice();
    const auto middle = [&](int i) {
        const GR_Point2d& a = c[i];
        const GR_Point2d& b = c[(i + 1) % 4];
        return GR_Point2d((a.m_x + b.m_x) / 2, (a.m_y + b.m_y) / 2);
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            m.IsOverAManipulator(ops, deviceOf(c[i], 0, 0)), DT_SelectableLatticeManipulator::Manipulator(2 * i + 1));
        EXPECT_EQ(m.IsOverAManipulator(ops, deviceOf(middle(i), 0, 0)),
            DT_SelectableLatticeManipulator::Manipulator(2 * i + 2));
    }
    // 6 pixels off still hits, 7 does not (the test is strict).
    EXPECT_EQ(m.IsOverAManipulator(ops, deviceOf(c[0], -6, 0)), 1u);
    EXPECT_EQ(m.IsOverAManipulator(ops, deviceOf(c[0], -7, 0)), 0u);
    EXPECT_EQ(m.IsOverAManipulator(ops, deviceOf(middle(0), 50, 0)), 0u);

    // On a small lattice a side middle wins over the corners near it.
    GR_Box2d small;
    small.AddClosed(GR_Point2d(0, 0));
    small.AddClosed(GR_Point2d(8 * unit, 8 * unit));
    m.Initialize(ops, small);
    const GR_Point2d corner = m.GetCurrentLattice()[0];
    const DT_SelectableLatticeManipulator::Manipulator hit = m.IsOverAManipulator(ops, deviceOf(corner, 0, 0));
    EXPECT_EQ(hit, 8u);
}

} // namespace
