// The only source that includes CGAL: it costs seconds and hundreds of
// megabytes to compile, so everything else sees the plain interface.

#include "GR_ConstrainedDelaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_face_base_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_data_structure_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <exception>
#include <map>

namespace {

struct VertexInfo
{
    // Stays -1 until an output index is given. Build relies on that twice: the first of several
    // equal input points claims the vertex, and vertices made at crossings are told apart
    // afterwards.
    int32_t m_index = -1;
};

struct FaceInfo
{
    int32_t m_index = -1;
    // Also the visited mark of the flood, so a region reached once is not walked again.
    bool m_outside = false;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
using FaceBaseInfo = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceBaseInfo>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing segments are accepted: the triangulation adds a vertex where they
// meet.
using Triangulation
    = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using FaceHandle = Triangulation::Face_handle;
using VertexHandle = Triangulation::Vertex_handle;

// Runs before Build, which orders a map by the coordinates, where a NaN would break the order, and
// subscripts with the segment indices without checking them.
bool Acceptable(const GR_ConstrainedDelaunay::Input& input)
{
    if (input.m_points.size() > static_cast<size_t>(GR_ConstrainedDelaunay::kMaxPoints))
        return false;
    for (const GR_Point2d& p : input.m_points)
        if (!GR_ConstrainedDelaunay::IsAcceptable(p))
            return false;
    for (const GR_Point2d& p : input.m_holes)
        if (!GR_ConstrainedDelaunay::IsAcceptable(p))
            return false;
    const auto count = static_cast<int64_t>(input.m_points.size());
    for (const auto& [a, b] : input.m_segments)
        if (a < 0 || b < 0 || a >= count || b >= count)
            return false;
    return true;
}

// Marks every face reachable from the seed without crossing a segment as
// outside. The walk is bounded by the number of faces: each is pushed once.
void FloodOutside(FaceHandle seed, std::vector<FaceHandle>& stack)
{
    // A second hole point in one region, or one already outside the rings, ends here.
    if (seed->info().m_outside)
        return;
    seed->info().m_outside = true;
    stack.assign(1, seed);
    while (!stack.empty()) {
        const FaceHandle face = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            if (face->is_constrained(k))
                continue;
            // This is the face across the same edge the constraint test looked at. Infinite faces
            // are walked like the others, so the flood goes round the hull and enters it wherever
            // a hull edge is not a segment.
            const FaceHandle next = face->neighbor(k);
            if (next->info().m_outside)
                continue;
            next->info().m_outside = true;
            stack.push_back(next);
        }
    }
}

void Build(const GR_ConstrainedDelaunay::Input& input, GR_ConstrainedDelaunay::Output& output)
{
    Triangulation triangulation;
    // Inserted all at once, the points are sorted along a space-filling
    // curve first; one by one in boundary order, a long thin shape costs
    // quadratic time in edge flips.
    std::vector<std::pair<Kernel::Point_2, VertexInfo>> located;
    located.reserve(input.m_points.size());
    // The index is left at -1 here: the insertion reorders the points and merges equal ones, so
    // vertices are matched to input points by coordinates afterwards.
    for (size_t i = 0; i < input.m_points.size(); ++i)
        located.emplace_back(Kernel::Point_2(input.m_points[i].m_x, input.m_points[i].m_y), VertexInfo());
    triangulation.insert(located.begin(), located.end());
    std::map<std::pair<double, double>, VertexHandle> vertexAt;
    for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v)
        vertexAt.emplace(std::pair {v->point().x(), v->point().y()}, v);
    std::vector<VertexHandle> vertices;
    vertices.reserve(input.m_points.size());
    for (size_t i = 0; i < input.m_points.size(); ++i) {
        const VertexHandle v = vertexAt.at({input.m_points[i].m_x, input.m_points[i].m_y});
        // A repeated point keeps the index it was first given.
        if (v->info().m_index < 0)
            v->info().m_index = static_cast<int32_t>(i);
        vertices.push_back(v);
    }
    for (const auto& [a, b] : input.m_segments) {
        const VertexHandle va = vertices[static_cast<size_t>(a)];
        const VertexHandle vb = vertices[static_cast<size_t>(b)];
        // Ends that share a vertex, by index or by equal coordinates, make a segment of no length,
        // which is left out.
        if (va != vb)
            triangulation.insert_constraint(va, vb);
    }

    // Copied whole, repeated points included, so that input indices stay valid in the output. With
    // the four corners of a square and both diagonals as segments, the crossing gets index 4 and
    // the added count becomes 1.
    output.m_points = input.m_points;
    for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v) {
        if (v->info().m_index >= 0)
            continue;
        v->info().m_index = static_cast<int32_t>(output.m_points.size());
        output.m_points.emplace_back(v->point().x(), v->point().y());
        ++output.m_addedPoints;
    }

    // Points all on one line give no triangle.
    if (triangulation.dimension() < 2)
        return;
    std::vector<FaceHandle> stack;
    // Without a closed ring of segments this flood covers the whole triangulation and no triangle
    // is kept.
    FloodOutside(triangulation.infinite_face(), stack);
    for (const GR_Point2d& hole : input.m_holes) {
        FloodOutside(triangulation.locate(Kernel::Point_2(hole.m_x, hole.m_y)), stack);
    }

    // Numbered in a pass of its own, because a face can have a neighbour that comes later. The
    // second pass goes in the same order, so a face's index is its position in the output.
    int32_t count = 0;
    for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f)
        if (!f->info().m_outside)
            f->info().m_index = count++;
    output.m_triangles.reserve(static_cast<size_t>(count));
    output.m_neighbours.reserve(static_cast<size_t>(count));
    for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f) {
        if (f->info().m_outside)
            continue;
        std::array<int32_t, 3> corners {};
        std::array<int32_t, 3> neighbours {};
        for (int k = 0; k < 3; ++k) {
            corners[static_cast<size_t>(k)] = f->vertex(k)->info().m_index;
            const FaceHandle n = f->neighbor(k);
            // A segment with kept faces on both sides does not part them here: they still name
            // each other as neighbours.
            neighbours[static_cast<size_t>(k)] = triangulation.is_infinite(n) || n->info().m_outside ? -1 : n->info().m_index;
        }
        output.m_triangles.push_back(corners);
        output.m_neighbours.push_back(neighbours);
    }
}

} // namespace

bool GR_ConstrainedDelaunay::IsAcceptable(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y) && std::fabs(p.m_x) <= kMaxCoordinate
        && std::fabs(p.m_y) <= kMaxCoordinate;
}

bool GR_ConstrainedDelaunay::Triangulate(const Input& input, Output& output)
{
    // Cleared before the checks, so an output reused from an earlier call holds nothing when the
    // input is refused.
    output.Clear();
    if (!Acceptable(input))
        return false;
    try {
        Build(input, output);
    } catch (const std::exception&) {
        // A precondition of the triangulation failed on degenerate input.
        output.Clear();
        return false;
    }
    // Success does not promise triangles: no points, or points all on one line, also end here.
    return true;
}
