// Filled-region triangulation against the GLU tessellator (non-zero
// winding) and CGAL's constrained Delaunay triangulation, on the same rings.
//
// Workloads of 10^2 to 10^5 vertices: a convex ring, a star, a disc with 100
// round holes, a self-crossing braid (two wavy strands crossing each other
// every few vertices, lobes of alternate orientation) and a flower whose
// petals all start and end at one shared point. Every coordinate is on the
// 1/1024 grid, so snapping changes nothing. Before timing, the areas the
// three produce are checked equal. Our triangulator is reused between
// iterations as the layer renderer reuses it; GLU reuses its tessellator
// object; CGAL builds its triangulation afresh, as it must.

#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <GL/glu.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <list>
#include <new>
#include <vector>

#include "BenchSmoke.h"
#include "GR_Constants.h"
#include "GR_TriangulationOracle.h"
#include "GR_ZVTriangulation.h"

// Counts every allocation through operator new, to show ours makes none in
// steady state.
static std::atomic<long long> g_allocations {0};

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using GR_TriangulationOracle::Rings;
using GR_TriangulationOracle::TriangleArea;

double OnGrid(double v)
{
    return std::floor(v / GR_Constants::GridStep + 0.5) * GR_Constants::GridStep;
}

std::vector<GR_Point2d> Circle(
    double cx, double cy, double r, int n, bool counterClockwise, double wobble = 0, int lobes = 0)
{
    std::vector<GR_Point2d> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (counterClockwise ? i : n - i) / n;
        const double rr = r * (1 + wobble * std::sin(lobes * a));
        ring.push_back({OnGrid(cx + rr * std::cos(a)), OnGrid(cy + rr * std::sin(a))});
    }
    return ring;
}

Rings Convex(int n)
{
    return {Circle(0, 0, 1000, n, true)};
}

Rings Star(int n)
{
    std::vector<GR_Point2d> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = i % 2 ? 300 : 1000;
        ring.push_back({OnGrid(r * std::cos(a)), OnGrid(r * std::sin(a))});
    }
    return {ring};
}

Rings Holes(int n)
{
    const int perHole = std::max(3, n / 200);
    Rings rings = {Circle(0, 0, 1000, std::max(3, n - 100 * perHole), true)};
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            rings.push_back(Circle(-540 + 120 * i, -540 + 120 * j, 40, perHole, false));
    return rings;
}

// Out along y = a sin(x), back along y = -a sin(x): the strands cross at
// every zero of the sine, between lobes wound one way and the other.
Rings Braid(int n)
{
    const int half = n / 2;
    const int crossings = std::max(2, n / 20);
    std::vector<GR_Point2d> ring;
    for (int i = 0; i < half; ++i) {
        const double x = 2000.0 * i / (half - 1);
        ring.push_back({OnGrid(x), OnGrid(100 * std::sin(M_PI * crossings * x / 2000.0 + 0.3))});
    }
    for (int i = half - 1; i >= 0; --i) {
        const double x = 2000.0 * i / (half - 1);
        ring.push_back({OnGrid(x), OnGrid(-100 * std::sin(M_PI * crossings * x / 2000.0 + 0.3) - 150)});
    }
    return {ring};
}

// Petals of three points each, every one through the centre.
Rings Flower(int n)
{
    const int petals = std::max(2, n / 3);
    std::vector<GR_Point2d> ring;
    for (int k = 0; k < petals; ++k) {
        const double a0 = 2 * M_PI * k / petals;
        const double a1 = 2 * M_PI * (k + 0.8) / petals;
        ring.push_back({0, 0});
        ring.push_back({OnGrid(1000 * std::cos(a0)), OnGrid(1000 * std::sin(a0))});
        ring.push_back({OnGrid(1000 * std::cos(a1)), OnGrid(1000 * std::sin(a1))});
    }
    return {ring};
}

// Ours

struct Ours
{
    GR_ZVTriangulation t;

    size_t Run(const Rings& rings)
    {
        GR_TriangulationOracle::Feed(t, rings);
        t.Triangulate();
        return t.GetTriangles().size();
    }
    double Area() const
    {
        const GR_TriangulationPointCollection& c = t.GetPointCollection();
        double area = 0;
        for (const auto& tri : t.GetTriangles())
            area += TriangleArea(
                c.GetPosition(tri.m_points[0]), c.GetPosition(tri.m_points[1]), c.GetPosition(tri.m_points[2]));
        return area;
    }
};

// GLU

struct Glu
{
    GLUtesselator* tess = gluNewTess();
    std::deque<std::array<GLdouble, 3>> input;
    std::deque<std::array<GLdouble, 3>> combined;
    std::vector<const GLdouble*> triangles;

    static void GLAPIENTRY Begin(GLenum, void*) { }
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) { }
    static void GLAPIENTRY Vertex(void* v, void* self)
    {
        static_cast<Glu*>(self)->triangles.push_back(static_cast<const GLdouble*>(v));
    }
    static void GLAPIENTRY Combine(GLdouble c[3], void* [4], GLfloat[4], void** out, void* self)
    {
        auto& combined = static_cast<Glu*>(self)->combined;
        combined.push_back({c[0], c[1], c[2]});
        *out = combined.back().data();
    }

    explicit Glu(const Rings& rings)
    {
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Begin));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&EdgeFlag));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Vertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Combine));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0, 0, 1);
        for (const auto& ring : rings)
            for (const GR_Point2d& p : ring)
                input.push_back({p.m_x, p.m_y, 0});
    }
    ~Glu() { gluDeleteTess(tess); }

    size_t Run(const Rings& rings)
    {
        triangles.clear();
        combined.clear();
        size_t k = 0;
        gluTessBeginPolygon(tess, this);
        for (const auto& ring : rings) {
            gluTessBeginContour(tess);
            for (size_t i = 0; i < ring.size(); ++i, ++k)
                gluTessVertex(tess, input[k].data(), input[k].data());
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        return triangles.size() / 3;
    }
    double Area() const
    {
        double area = 0;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            area += TriangleArea({triangles[i][0], triangles[i][1]}, {triangles[i + 1][0], triangles[i + 1][1]},
                {triangles[i + 2][0], triangles[i + 2][1]});
        return area;
    }
};

// CGAL: the constraints' triangulation, with faces marked inside by nesting
// depth from the unbounded face (every workload has lobes of winding 1 or
// -1 only, so that depth parity and the non-zero rule agree).

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo
{
    int nesting = -1;
};
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_intersections_tag>;

struct Cgal
{
    std::unique_ptr<Cdt> cdt;
    size_t inside = 0;

    void Mark()
    {
        std::list<Cdt::Face_handle> border;
        auto flood = [&](Cdt::Face_handle start, int level) {
            std::list<Cdt::Face_handle> queue = {start};
            while (!queue.empty()) {
                Cdt::Face_handle f = queue.front();
                queue.pop_front();
                if (f->info().nesting != -1)
                    continue;
                f->info().nesting = level;
                for (int i = 0; i < 3; ++i) {
                    Cdt::Face_handle n = f->neighbor(i);
                    if (n->info().nesting == -1)
                        (cdt->is_constrained({f, i}) ? border : queue).push_back(n);
                }
            }
        };
        flood(cdt->infinite_face(), 0);
        while (!border.empty()) {
            Cdt::Face_handle f = border.front();
            border.pop_front();
            if (f->info().nesting == -1) {
                int level = 0;
                for (int i = 0; i < 3; ++i)
                    if (f->neighbor(i)->info().nesting != -1)
                        level = std::max(level, f->neighbor(i)->info().nesting + 1);
                flood(f, level);
            }
        }
    }

    size_t Run(const Rings& rings)
    {
        cdt = std::make_unique<Cdt>();
        for (const auto& ring : rings)
            for (size_t i = 0; i < ring.size(); ++i) {
                const GR_Point2d& a = ring[i];
                const GR_Point2d& b = ring[(i + 1) % ring.size()];
                cdt->insert_constraint(K::Point_2(a.m_x, a.m_y), K::Point_2(b.m_x, b.m_y));
            }
        Mark();
        inside = 0;
        for (auto f = cdt->finite_faces_begin(); f != cdt->finite_faces_end(); ++f)
            inside += f->info().nesting % 2;
        return inside;
    }
    double Area() const
    {
        double area = 0;
        for (auto f = cdt->finite_faces_begin(); f != cdt->finite_faces_end(); ++f)
            if (f->info().nesting % 2)
                area += std::abs(cdt->triangle(f).area());
        return area;
    }
};

using Shape = Rings (*)(int);
const Shape kShapes[] = {Convex, Star, Holes, Braid, Flower};

// The three agree on the area; ours only moves crossings onto the grid.
bool SameArea(const Rings& rings, double& area)
{
    Ours ours;
    Glu glu(rings);
    Cgal cgal;
    ours.Run(rings);
    glu.Run(rings);
    cgal.Run(rings);
    area = ours.Area();
    const double tolerance = 1e-9 * area + ours.t.GetAddedPointCount() * 4000 * GR_Constants::GridStep;
    return std::abs(area - glu.Area()) <= tolerance && std::abs(area - cgal.Area()) <= tolerance;
}

// Returns the allocations made while timing, before the counters (which
// allocate) are set.
template <class Peer> long long Run(benchmark::State& state, Peer& peer, const Rings& rings)
{
    size_t triangles = peer.Run(rings);
    const long long before = g_allocations;
    for (auto _ : state) {
        triangles = peer.Run(rings);
        benchmark::DoNotOptimize(triangles);
    }
    const long long allocations = g_allocations - before;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(triangles));
    state.counters["triangles"] = double(triangles);
    return allocations;
}

void BM_Ours(benchmark::State& state)
{
    const Rings rings = kShapes[state.range(0)](int(state.range(1)));
    double area;
    if (!SameArea(rings, area)) {
        state.SkipWithError("the peers' areas differ");
        return;
    }
    Ours ours;
    const long long allocations = Run(state, ours, rings);
    state.counters["allocs/iter"] = double(allocations) / double(state.iterations());
    state.counters["passes"] = ours.t.GetResolvingPasses();
    state.counters["added"] = ours.t.GetAddedPointCount();
}

void BM_Glu(benchmark::State& state)
{
    const Rings rings = kShapes[state.range(0)](int(state.range(1)));
    Glu glu(rings);
    Run(state, glu, rings);
}

void BM_CgalCdt(benchmark::State& state)
{
    const Rings rings = kShapes[state.range(0)](int(state.range(1)));
    Cgal cgal;
    Run(state, cgal, rings);
}

// Shapes: 0 convex, 1 star, 2 100 holes, 3 braid, 4 flower. A peer takes
// seconds to minutes on the largest stars, braids and flowers, so those run
// only when PELLAR_BENCH_LARGE is set. The tests' brief run stops at 1000
// points: every shape and every peer still runs and is checked, and the
// sanitized peers no longer spend most of the run on the largest shapes.
void Sizes(benchmark::internal::Benchmark* b)
{
    const bool large = std::getenv("PELLAR_BENCH_LARGE") != nullptr;
    const int most = BenchSize(100000, 1000);
    b->ArgNames({"shape", "n"});
    for (int shape = 0; shape < 5; ++shape)
        for (int n : {100, 1000, 10000, 100000})
            if (n <= most && (large || n <= 1000 || shape == 0 || shape == 2))
                b->Args({shape, n});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Ours)->Apply(Sizes);
BENCHMARK(BM_Glu)->Apply(Sizes);
BENCHMARK(BM_CgalCdt)->Apply(Sizes);
BENCHMARK_MAIN();
