// Composing a frame of a scene against QGraphicsScene answering the same
// questions about the same item tree.
//
// The scene: blocks of ten drawing levels, each block under five nested pegs
// (offset, scaled and rotated; the rotation animated over the frames), a
// colour-transform effect and a drop-shadow effect:
//   Peg [Peg [Peg [Peg [Peg [Colour [Shadow [V0 .. V9]]]]]]]
// with 10, 100 and 1000 drawing levels in all. Each block stands at its own
// depth and its drawings at distinct depths inside it, so that the stacking
// is decided by depth and nesting, the same way on both sides.
//
// Ours, per frame: Compose into the render list (every peg and element
// matrix from its animation, the colours folded, the shadow offset, one
// nested list per shadow, the bounding cube), then read the drawings in
// stacking order with their matrices. The peer holds the same tree as
// QGraphicsItems (each item's own transform and z value; a colorize and a
// drop-shadow effect on the items standing for the effect levels) and is
// asked, per frame, for items() in stacking order and every item's
// sceneTransform(). When the frame moves, the peer is handed the pegs' new
// transforms ready made (it does not evaluate animation curves); ours
// evaluates them. Both sides' drawings, their order and their scene
// transforms are checked equal after the timed loop.
//
// Frames (the "animated" argument): 0 still; 1 the strip's four frames in
// turn, whose matrices each level keeps while nothing of the animation
// changes, so that the curves are not read again; 2 the animation's eight
// frames in turn, more than are kept, so that every level reads its curves
// at every frame.
//
// Ours, composed and drawn: the same composition, then the scene renderer
// draws the list into a recording canvas (depth modes, the shadows' flatten
// groups and offset passes, each level asked to draw itself; the levels hold
// no drawings, so what is timed is the renderer's own work). After the timed
// loop a picking pass lists the drawings in the order the renderer draws
// them, with the matrices they are drawn under, and that list is checked
// equal to the peer's.
//
// The peer, drawing the same scene: QGraphicsScene::render() with a QPainter
// on a QPicture (Qt's recording paint device), painted again every frame as
// a user would; its drawing items record, as they paint, the painter's world
// transform, so that after the timed loop the draw order and transforms are
// checked equal to our picking pass. The peer's colorize and drop-shadow
// effects draw their items into offscreen pixmaps and blur the shadow (the
// "effects" argument: 1 as they are, 0 disabled during the draw). While
// nothing under an effect moves, it draws its cached pixmap and does not
// paint its items again ("painted_per_frame" counts the drawings painted).
//
// Counters: allocations per frame (every malloc, calloc and realloc in the
// process; not counted in sanitized builds).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsColorizeEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPicture>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_DopeSheetRenderer.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_TestTree.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

static std::atomic<long long> g_allocations {0};

// gcc names the sanitizers one way, clang another.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BENCH_SANITIZED 1
#endif
#endif

#if defined(BENCH_SANITIZED)
// The sanitizers own the allocator (Qt reaches it through forms of new that
// a replacement here would not all cover): nothing is counted.
constexpr bool kCountsAllocations = false;
#else
// Qt's containers allocate through malloc, not operator new: every malloc
// of the process is counted (operator new goes through it too).
constexpr bool kCountsAllocations = true;
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size)
{
    ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    ++g_allocations;
    return __libc_realloc(p, size);
}
void free(void* p)
{
    __libc_free(p);
}
}
#endif

namespace {

constexpr int kDrawingsPerBlock = 10;
constexpr int kPegDepth = 5;
// The frames the animation spans, and the frames of a strip: a moving
// frame cycles through the strip's four (the frames a level keeps the
// matrices of), or through all eight, more than are kept.
constexpr int kFrames = 8;
constexpr int kStripFrames = 4;

// One drawing as either side reports it: which level, and its place in the
// scene's plane.
struct Drawn
{
    int32_t m_id = -1;
    double m_m11 = 0, m_m12 = 0, m_m21 = 0, m_m22 = 0, m_dx = 0, m_dy = 0;
};

QTransform ToQt(const VS_Matrix& m)
{
    return QTransform(m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]);
}

// A node of the peer's tree; drawings carry their level and, when given a
// log, record there the painter's world transform as they paint.
class Item : public QGraphicsItem
{
public:
    Item(int32_t id, QGraphicsItem* parent, bool drawing = false)
        : QGraphicsItem(parent)
        , m_id(id)
        , m_drawing(drawing)
    { }
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!m_log)
            return;
        const QTransform& t = painter->worldTransform();
        m_log->push_back({m_id, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
    }
    int type() const override { return UserType + 1; }

    int32_t m_id;
    bool m_drawing;
    std::vector<Drawn>* m_log = nullptr;
};

// The scene on both sides.
class Fixture
{
public:
    explicit Fixture(int drawings)
        : m_scene(AS_DopeSheetId(1))
    {
        const int blocks = std::max(1, drawings / kDrawingsPerBlock);
        std::vector<std::pair<int32_t, int32_t>> tree;
        int32_t next = 1000;
        for (int b = 0; b < blocks; ++b) {
            // Blocks stand at depths in an order other than the tree's.
            const float blockZ = float((b * 37) % blocks) * 10.0f;
            QGraphicsItem* parent = nullptr;
            for (int d = 0; d < kPegDepth; ++d) {
                const int32_t id = next++;
                AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), id, kFrames);
                peg->SetOffsetEW(10.0 + d);
                peg->SetOffsetNS(-5.0 * d);
                peg->SetPegStaticScaleEW(1.0 + 0.01 * d);
                peg->SetPegStaticScaleNS(1.0 - 0.01 * d);
                peg->SetPegRotationAngle(new CSpline(0.0f, 0, 3.0 * d, kFrames - 1, 12.0 + d, true));
                m_scene.AddLevel(peg);
                tree.emplace_back(id, d + 1);
                m_pegs.push_back(peg);
                auto* item = new Item(id, parent);
                if (!parent) {
                    m_peer.addItem(item);
                    item->setZValue(blockZ);
                }
                m_pegItems.push_back(item);
                m_nodeItems.push_back(item);
                parent = item;
            }
            const int32_t colourId = next++;
            auto* colours = new FX_ColorTransform;
            colours->UpdateRedMultiplicative(new CInterpolation(0.5f, 0, 0.5, 9, 0.5));
            colours->UpdateGreenAdditive(new CInterpolation(20.0f, 0, 20.0, 9, 20.0));
            m_scene.AddLevel(AS_EffectLevel::BuildLevel(UT_String("Colour"), colourId, colours));
            tree.emplace_back(colourId, kPegDepth + 1);
            auto* colourItem = new Item(colourId, parent);
            colourItem->setGraphicsEffect(new QGraphicsColorizeEffect);
            m_nodeItems.push_back(colourItem);
            m_effects.push_back(colourItem->graphicsEffect());

            const int32_t shadowId = next++;
            auto* shadow = new FX_DropShadow;
            shadow->m_originX = 4.0;
            shadow->m_originY = -4.0;
            m_scene.AddLevel(AS_EffectLevel::BuildLevel(UT_String("Shadow"), shadowId, shadow));
            tree.emplace_back(shadowId, kPegDepth + 2);
            auto* shadowItem = new Item(shadowId, colourItem);
            shadowItem->setGraphicsEffect(new QGraphicsDropShadowEffect);
            m_nodeItems.push_back(shadowItem);
            m_effects.push_back(shadowItem->graphicsEffect());

            for (int j = 0; j < kDrawingsPerBlock; ++j) {
                const int32_t id = next++;
                AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), id);
                const float z = float((j * 3) % kDrawingsPerBlock) * 0.5f;
                level->SetOffsetEW(3.0 * j);
                level->SetOffsetNS(2.0 * j);
                level->SetOffsetFB(j == 0 ? blockZ : z);
                m_scene.AddLevel(level);
                tree.emplace_back(id, kPegDepth + 3);
                auto* item = new Item(id, shadowItem, true);
                VS_Matrix own;
                level->GetMatrix(own, 0);
                item->setTransform(ToQt(own));
                item->setZValue(j == 0 ? blockZ : z);
                m_drawingIds.push_back(id);
                m_drawingItems.push_back(item);
            }
        }
        AS_SetTestTree(*Order(), tree);
        // The pegs' transforms frame by frame, ready for the peer.
        m_pegFrames.resize(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            for (AS_PegLevelObj* peg : m_pegs) {
                VS_Matrix own;
                peg->GetMatrix(own, f);
                m_pegFrames[f].push_back(ToQt(own));
            }
        }
        SetPeerFrame(0);
    }

    AS_SPCompositionOrder* Order() { return m_scene.GetSPCompositionOrder(); }
    QGraphicsScene& Peer() { return m_peer; }
    std::size_t CountDrawings() const { return m_drawingIds.size(); }

    void SetPeerFrame(int frame)
    {
        const std::vector<QTransform>& transforms = m_pegFrames[frame];
        for (std::size_t i = 0; i < m_pegItems.size(); ++i)
            m_pegItems[i]->setTransform(transforms[i]);
    }

    // Readies the peer for drawing as its users would set it up: the pegs
    // and effect levels marked as painting nothing, a scene rectangle
    // holding every frame, no item index (the setting Qt advises for items
    // that move; here it is the faster one for still frames too), and the
    // drawings recording their paints into the log.
    void PrepareToDraw(std::vector<Drawn>* log)
    {
        for (QGraphicsItem* item : m_nodeItems)
            item->setFlag(QGraphicsItem::ItemHasNoContents);
        for (Item* item : m_drawingItems)
            item->m_log = log;
        QRectF all;
        for (int f = 0; f < kFrames; ++f) {
            SetPeerFrame(f);
            all |= m_peer.itemsBoundingRect();
        }
        m_peer.setSceneRect(all.adjusted(-32, -32, 32, 32));
        m_peer.setItemIndexMethod(QGraphicsScene::NoIndex);
        SetPeerFrame(0);
    }

    void EnableEffects(bool enabled)
    {
        for (QGraphicsEffect* effect : m_effects)
            effect->setEnabled(enabled);
    }

private:
    CDopeSheetObj m_scene;
    QGraphicsScene m_peer;
    std::vector<AS_PegLevelObj*> m_pegs;
    std::vector<QGraphicsItem*> m_pegItems;
    std::vector<QGraphicsItem*> m_nodeItems;
    std::vector<Item*> m_drawingItems;
    std::vector<QGraphicsEffect*> m_effects;
    std::vector<std::vector<QTransform>> m_pegFrames;
    std::vector<int32_t> m_drawingIds;
};

// The drawings of a render list in the order they are drawn, through the
// nested lists of the effects.
void CollectDrawn(const AS_DopeSheetRenderData& data, std::vector<Drawn>& out)
{
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
        if (entry.m_nestedData && entry.m_nestedData != &data) {
            CollectDrawn(*entry.m_nestedData, out);
            continue;
        }
        if (!entry.m_level || entry.m_level->GetLevelType() != kVectorDrawingLevel)
            continue;
        const VS_Matrix& m = entry.m_matrix;
        out.push_back({entry.m_level->GetLevelId(), m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]});
    }
}

void CollectDrawn(QGraphicsScene& scene, std::vector<Drawn>& out)
{
    const QList<QGraphicsItem*> items = scene.items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        const QTransform t = item->sceneTransform();
        const auto* node = static_cast<const Item*>(item);
        if (node->m_drawing)
            out.push_back({node->m_id, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
    }
}

// With offsets false, the translations are left out (a drawing painted into
// an effect's offscreen pixmap is placed relative to the pixmap).
bool SameDrawn(const std::vector<Drawn>& a, const std::vector<Drawn>& b, std::size_t expected, bool offsets = true)
{
    if (a.size() != b.size() || a.size() != expected)
        return false;
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-3 * std::max(1.0, std::abs(y)); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Drawn& p = a[i];
        const Drawn& q = b[i];
        if (p.m_id != q.m_id || !near(p.m_m11, q.m_m11) || !near(p.m_m12, q.m_m12) || !near(p.m_m21, q.m_m21)
            || !near(p.m_m22, q.m_m22))
            return false;
        if (offsets && (!near(p.m_dx, q.m_dx) || !near(p.m_dy, q.m_dy)))
            return false;
    }
    return true;
}

// The frame of an iteration: still (0), moving through the strip's four
// frames (1), or through all the animation's frames (2).
int FrameOf(int64_t iteration, int64_t animated)
{
    if (animated == 0)
        return 0;
    return int(iteration % (animated == 1 ? kStripFrames : kFrames));
}

void BM_Ours_ComposeFrame(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const int64_t animated = state.range(1);
    AS_DopeSheetCompositor compositor;
    AS_DopeSheetRenderData data;
    std::vector<Drawn> drawn;
    drawn.reserve(fixture.CountDrawings());
    // One frame first, so that the counts show the steady state.
    compositor.Compose(&data, fixture.Order(), 0, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
    CollectDrawn(data, drawn);
    int64_t iteration = 0;
    int frame = 0;
    const long long before = g_allocations;
    for (auto _ : state) {
        frame = FrameOf(iteration++, animated);
        compositor.Compose(&data, fixture.Order(), frame, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
        drawn.clear();
        CollectDrawn(data, drawn);
        benchmark::DoNotOptimize(drawn.data());
    }
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] = double(g_allocations - before) / double(state.iterations());

    std::vector<Drawn> peer;
    fixture.SetPeerFrame(frame);
    CollectDrawn(fixture.Peer(), peer);
    if (!SameDrawn(drawn, peer, fixture.CountDrawings()))
        state.SkipWithError("the render list differs from the peer's items in stacking order");
}

// The scene-planning hook of the check pass: the drawings in the order the
// renderer asks for their picking objects, with their model matrices. The
// shadows pick as their effect levels and are left out.
class DrawOrder : public AS_DopeSheetRenderer::SPRendering
{
public:
    GR_PickingColorTransform::Context CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level) override
    {
        if (level && level->GetLevelType() == kVectorDrawingLevel) {
            const VS_Matrix& m = ops.GetModelMatrix();
            m_drawn.push_back({level->GetLevelId(), m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]});
        }
        return SPRendering::CreatePickingObject(ops, level);
    }

    std::vector<Drawn> m_drawn;
};

// The drawings of a composed list in the order the renderer draws them, with
// their model matrices: a picking pass through the hook above.
std::vector<Drawn> DrawnByPicking(CGraphicOps& ops, AS_DopeSheetRenderer& renderer, AS_DopeSheetRenderData& data)
{
    DrawOrder order;
    AS_DopeSheetRenderer::m_spRendering = &order;
    GR_PickingColorTransform picking;
    GR_GraphicOpsColorTransform* const colours = ops.SetColorTransform(&picking);
    const int32_t purpose = ops.GetRenderPurpose();
    ops.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
    renderer.Draw(ops, data, nullptr);
    AS_DopeSheetRenderer::m_spRendering = nullptr;
    ops.SetRenderPurpose(purpose);
    ops.SetColorTransform(colours);
    return std::move(order.m_drawn);
}

void BM_Ours_ComposeAndDrawFrame(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const int64_t animated = state.range(1);
    AS_DopeSheetCompositor compositor;
    AS_DopeSheetRenderData data;
    VS_RecordingCanvas canvas;
    CGraphicOps ops;
    ops.SetVisualCanvas(&canvas);
    ops.SetRenderMode(false);
    AS_DopeSheetRenderer renderer;
    // One frame first, so that the counts show the steady state.
    compositor.Compose(&data, fixture.Order(), 0, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
    renderer.Draw(ops, data, nullptr);
    int64_t iteration = 0;
    int frame = 0;
    const long long before = g_allocations;
    for (auto _ : state) {
        frame = FrameOf(iteration++, animated);
        compositor.Compose(&data, fixture.Order(), frame, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
        canvas.ClearEvents();
        renderer.Draw(ops, data, nullptr);
        benchmark::DoNotOptimize(canvas.GetEvents().data());
    }
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] = double(g_allocations - before) / double(state.iterations());

    const std::vector<Drawn> drawn = DrawnByPicking(ops, renderer, data);
    std::vector<Drawn> peer;
    fixture.SetPeerFrame(frame);
    CollectDrawn(fixture.Peer(), peer);
    if (!SameDrawn(drawn, peer, fixture.CountDrawings()))
        state.SkipWithError("the drawings drawn differ from the peer's items in stacking order");
}

void BM_QGraphicsScene_ItemsAndTransforms(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const int64_t animated = state.range(1);
    std::vector<Drawn> drawn;
    drawn.reserve(fixture.CountDrawings());
    CollectDrawn(fixture.Peer(), drawn);
    int64_t iteration = 0;
    int frame = 0;
    const long long before = g_allocations;
    for (auto _ : state) {
        frame = FrameOf(iteration++, animated);
        if (animated)
            fixture.SetPeerFrame(frame);
        drawn.clear();
        CollectDrawn(fixture.Peer(), drawn);
        benchmark::DoNotOptimize(drawn.data());
    }
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] = double(g_allocations - before) / double(state.iterations());

    AS_DopeSheetCompositor compositor;
    AS_DopeSheetRenderData data;
    compositor.Compose(&data, fixture.Order(), frame, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
    std::vector<Drawn> ours;
    CollectDrawn(data, ours);
    if (!SameDrawn(ours, drawn, fixture.CountDrawings()))
        state.SkipWithError("the peer's items differ from the render list");
}

// The peer drawing the frame: the scene rendered into a picture painted
// again every frame (beginning to paint on a picture replaces what it held).
void RenderPeer(QGraphicsScene& scene, QPicture& picture)
{
    QPainter painter(&picture);
    scene.render(&painter);
}

void BM_QGraphicsScene_RenderIntoPicture(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const int64_t animated = state.range(1);
    const bool effects = state.range(2) != 0;
    std::vector<Drawn> painted;
    // Room for every drawing painted more than once.
    painted.reserve(4 * fixture.CountDrawings());
    fixture.PrepareToDraw(&painted);
    fixture.EnableEffects(effects);
    QPicture picture;
    // One frame first, so that the counts show the steady state.
    RenderPeer(fixture.Peer(), picture);
    int64_t iteration = 0;
    int frame = 0;
    long long paints = 0;
    const long long before = g_allocations;
    for (auto _ : state) {
        frame = FrameOf(iteration++, animated);
        if (animated)
            fixture.SetPeerFrame(frame);
        painted.clear();
        RenderPeer(fixture.Peer(), picture);
        paints += (long long)painted.size();
        benchmark::DoNotOptimize(picture.size());
    }
    if (kCountsAllocations)
        state.counters["allocs_per_frame"] = double(g_allocations - before) / double(state.iterations());
    state.counters["painted_per_frame"] = double(paints) / double(state.iterations());

    AS_DopeSheetCompositor compositor;
    AS_DopeSheetRenderData data;
    VS_RecordingCanvas canvas;
    CGraphicOps ops;
    ops.SetVisualCanvas(&canvas);
    ops.SetRenderMode(false);
    AS_DopeSheetRenderer renderer;
    compositor.Compose(&data, fixture.Order(), frame, DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);
    const std::vector<Drawn> ours = DrawnByPicking(ops, renderer, data);
    // The last frame as painted: complete, or, under effects, nothing where
    // the effects drew their cached pixmaps.
    const bool cached = effects && painted.empty();
    if (!cached && !SameDrawn(ours, painted, fixture.CountDrawings(), !effects))
        state.SkipWithError("the peer painted other drawings, in another order or under other transforms");
    if (effects) {
        // The same frame painted directly, placed in the scene.
        fixture.EnableEffects(false);
        painted.clear();
        RenderPeer(fixture.Peer(), picture);
        if (!SameDrawn(ours, painted, fixture.CountDrawings()))
            state.SkipWithError("the peer painted other drawings, in another order or under other transforms");
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"levels", "animated"});
    for (int animated : {0, 1, 2})
        for (int levels : {10, 100, 1000})
            b->Args({levels, animated});
    b->Unit(benchmark::kMicrosecond);
}

// The same sizes, the peer's effects disabled during the draw (0) or as they
// are (1).
void SizesWithEffects(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"levels", "animated", "effects"});
    for (int effects : {0, 1})
        for (int animated : {0, 1, 2})
            for (int levels : {10, 100, 1000})
                b->Args({levels, animated, effects});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Ours_ComposeFrame)->Apply(Sizes);
BENCHMARK(BM_Ours_ComposeAndDrawFrame)->Apply(Sizes);
BENCHMARK(BM_QGraphicsScene_ItemsAndTransforms)->Apply(Sizes);
BENCHMARK(BM_QGraphicsScene_RenderIntoPicture)->Apply(SizesWithEffects);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AS_InstallSceneModelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
