// Contour and component counts of layers against CGAL's planar arrangement
// of the same segments: every boundary cycle of a face (its outer boundary
// and each hole) is one contour, and every connected group one component.

#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorTestSupport.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;
using Segment = std::array<double, 4>;

struct Counts
{
    size_t contours = 0;
    size_t components = 0;
    bool operator==(const Counts&) const = default;
};

Counts CgalCounts(const std::vector<Segment>& segments)
{
    std::vector<Traits::X_monotone_curve_2> curves;
    for (const Segment& s : segments)
        curves.emplace_back(Kernel::Point_2(s[0], s[1]), Kernel::Point_2(s[2], s[3]));
    Arrangement arrangement;
    CGAL::insert_non_intersecting_curves(arrangement, curves.begin(), curves.end());
    Counts counts;
    for (auto f = arrangement.faces_begin(); f != arrangement.faces_end(); ++f) {
        const auto holes = static_cast<size_t>(std::distance(f->inner_ccbs_begin(), f->inner_ccbs_end()));
        // The unbounded face has no outer boundary, so only its holes count. A lone square gives
        // one hole there and one outer boundary for its inside: 2 contours.
        counts.contours += (f->is_unbounded() ? 0 : 1) + holes;
    }
    // Euler for a plane graph of C connected groups: V - E + F = 1 + C.
    counts.components
        = arrangement.number_of_vertices() + arrangement.number_of_faces() - arrangement.number_of_edges() - 1;
    return counts;
}

// Each segment becomes a two-point stroke in a fresh layer, and the counts are read once all are
// in. A null stroke is reported, since the layer would then hold fewer segments than the
// arrangement it is compared with.
Counts LayerCounts(const std::vector<Segment>& segments)
{
    // Declared before the layer that is given its address, so that it is destroyed after it.
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    for (const Segment& s : segments)
        EXPECT_NE(grtest::AddStroke(layer, grtest::Polyline({{s[0], s[1]}, {s[2], s[3]}})), nullptr);
    return {
        layer.GetNumContours(), static_cast<size_t>(std::distance(layer.GetComponentBegin(), layer.GetComponentEnd()))};
}

// Each edge starts at the very coordinates where the one before ends, so the four join into one
// closed boundary.
std::vector<Segment> SquareEdges(double x, double y, double side)
{
    return {
        {x, y, x + side, y}, {x + side, y, x + side, y + side}, {x + side, y + side, x, y + side}, {x, y + side, x, y}};
}

// Unit edges starting on a size by size lattice: two different ones meet at most at their ends, as
// CGAL's insert_non_intersecting_curves requires. The set drops repeated draws, which would
// overlap entirely. Edges come back sorted, not in the order drawn.
std::vector<Segment> RandomLatticeEdges(unsigned seed, int count, int size)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cell(0, size - 1);
    std::set<Segment> unique;
    for (int i = 0; i < count; ++i) {
        const double x = cell(random);
        const double y = cell(random);
        // The third draw sets the direction: odd gives a horizontal edge, even a vertical one.
        unique.insert(cell(random) % 2 ? Segment {x, y, x + 1, y} : Segment {x, y, x, y + 1});
    }
    return {unique.begin(), unique.end()};
}

TEST(GRContourCgal, ContourAndComponentCountsMatchTheArrangement)
{
    struct Case
    {
        std::string name;
        std::vector<Segment> segments;
    };
    std::vector<Case> cases;
    cases.push_back({"one segment", {{0, 0, 1, 0}}});
    cases.push_back({"a path of three", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 2, 1}}});
    // Four vertices, four edges and two faces: 4 + 2 - 4 - 1 = 1 component.
    cases.push_back({"a square", SquareEdges(0, 0, 4)});
    std::vector<Segment> nested = SquareEdges(0, 0, 10);
    for (const Segment& s : SquareEdges(3, 3, 2))
        nested.push_back(s);
    // Four contours in two components: the unbounded face has one hole, the band between the
    // squares an outer boundary and a hole, and the inner square an outer boundary.
    cases.push_back({"a square inside a square", nested});
    std::vector<Segment> window = SquareEdges(0, 0, 2);
    window.insert(window.end(), {{1, 0, 1, 2}, {0, 1, 2, 1}});
    cases.push_back({"four panes sharing a middle joint", window});
    // Size 8 allows 8 * 8 * 2 = 128 different edges, so 120 draws fill much of the lattice.
    cases.push_back({"random lattice edges", RandomLatticeEdges(3, 120, 8)});
    // Size 20 allows 800 different edges, so 60 draws leave most of the lattice empty.
    cases.push_back({"sparse random lattice edges", RandomLatticeEdges(5, 60, 20)});
    for (const Case& c : cases) {
        const Counts expected = CgalCounts(c.segments);
        const Counts found = LayerCounts(c.segments);
        EXPECT_EQ(found.contours, expected.contours) << c.name;
        EXPECT_EQ(found.components, expected.components) << c.name;
    }
}

} // namespace
