/*
 * Checks the grid control at two levels. The plain tests record the geometry for a chosen scale
 * key and look for exact vertices and vertex counts; the fixture tests draw through a graphic
 * context and watch the canvas-object cache and the recorded canvas events. The last test covers
 * the menu and button states. Many expectations are differences from a plain grid, so each test
 * starts from a fresh control and switches options on and off in a set order.
 */
#include "CGridControl.h"
#include "CGraphicOps.h"
#include "GUT_CmdUI.h"
#include "VS_CanvasObj.h"
#include "VS_CanvasObjManager.h"
#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Extent
{
    float left = 0, right = 0, bottom = 0, top = 0;
};

// Records the grid without a graphic context or cache, so the caller picks the key directly. The
// vertices are copied out because the recorded object dies with this function; a recording that
// yields no object gives an empty list.
std::vector<VS_Vector> Geometry(const CGridControl& grid, float key)
{
    VS_RecordingCanvas recorder;
    recorder.Begin(false);
    grid.BuildGeometry(recorder, key);
    std::unique_ptr<VS_CanvasObj> object(recorder.End());
    return object ? std::vector<VS_Vector>(object->m_vertices.begin(), object->m_vertices.end())
                  : std::vector<VS_Vector>();
}

[[maybe_unused]] Extent Bounds(const std::vector<VS_Vector>& points)
{
    // Starts at the origin, so the result always includes (0, 0); that does no harm for a grid
    // centred there.
    Extent e;
    for (const VS_Vector& p : points) {
        e.left = std::min(e.left, p.m_x);
        e.right = std::max(e.right, p.m_x);
        e.bottom = std::min(e.bottom, p.m_y);
        e.top = std::max(e.top, p.m_y);
    }
    return e;
}

bool Has(const std::vector<VS_Vector>& points, float x, float y)
{
    // Compares exactly, without a tolerance: expected coordinates must be the very floats the grid
    // produces.
    return std::any_of(points.begin(), points.end(), [&](const VS_Vector& p) { return p.m_x == x && p.m_y == y; });
}

// A grid of world size 5000 with the given fields.
std::unique_ptr<CGridControl> FieldGrid(int fields)
{
    auto grid = std::make_unique<CGridControl>();
    grid->SetWorldSize(5000);
    // Any other number keeps the control's initial grid, which has to be the 12 field one for
    // these tests to hold.
    if (fields == 16)
        grid->On16FieldGrid();
    return grid;
}

} // namespace

TEST(GridControl, FieldGridFramesAndFirstLines)
{
    struct Case
    {
        // The 12 field frame is 2500 by 2500 * 3/4 = 1875. With 16 fields the half-width grows to
        // 2500 * 16/12, cut to 3333, and three quarters of that is cut to 2499. The first line
        // lies at 1875 / 12 or 2499 / 16, both 156 once cut.
        int fields;
        float x, y, firstLine;
    } const cases[] = {{12, 2500, 1875, 156}, {16, 3333, 2499, 156}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const auto grid = FieldGrid(c.fields);
        // Without labels everything lies on the frame or inside it.
        const std::vector<VS_Vector> lines = Geometry(*grid, 1.0f);
        const Extent e = Bounds(lines);
        EXPECT_EQ(e.left, -c.x);
        EXPECT_EQ(e.right, c.x);
        EXPECT_EQ(e.bottom, -c.y);
        EXPECT_EQ(e.top, c.y);
        // Frame (5), 2 x (N - 1) lines each way, cross (2 lines), diagonals (2).
        EXPECT_EQ(lines.size(), size_t(5 + 8 * (c.fields - 1) + 4 + 4));
        // One field above and below the centre, a line must touch both sides of the frame.
        for (float y : {-c.firstLine, c.firstLine}) {
            EXPECT_TRUE(Has(lines, -c.x, y)) << y;
            EXPECT_TRUE(Has(lines, c.x, y)) << y;
        }
        EXPECT_DOUBLE_EQ(grid->GetAspectRatio(), 4.0 / 3.0);
    }
}

TEST(GridControl, LabelsThinOutBandByBand)
{
    const auto grid = FieldGrid(12);
    struct Band
    {
        // Each band includes its lower limit: 0.049 still has key 4, while 0.05 already has 16.
        double scale;
        float key;
    } const bands[] = {{0.01, 1}, {0.025, 4}, {0.049, 4}, {0.05, 16}, {0.099, 16}, {0.1, 64}, {3.0, 64}};
    for (const Band& b : bands)
        EXPECT_EQ(grid->ScaleKey(b.scale), b.key) << b.scale;

    // Key 1 has no labels, so its count is the base line; each higher key must add vertices to the
    // one before.
    const size_t none = Geometry(*grid, 1).size();
    const std::vector<VS_Vector> compass = Geometry(*grid, 4);
    const std::vector<VS_Vector> edges = Geometry(*grid, 16);
    const std::vector<VS_Vector> diagonal = Geometry(*grid, 64);
    EXPECT_GT(compass.size(), none);
    EXPECT_GT(edges.size(), compass.size());
    EXPECT_GT(diagonal.size(), edges.size());
}

TEST(GridControl, SafeAreaAndWideScreenLines)
{
    const auto grid = FieldGrid(12);
    const size_t plain = Geometry(*grid, 1).size();
    grid->OnTVSafety();
    std::vector<VS_Vector> lines = Geometry(*grid, 1);
    // Two horizontal lines of two vertices each.
    EXPECT_EQ(lines.size(), plain + 4);
    // 80 % of the half-height, 80 % of the frame's width.
    for (float y : {-1500.0f, 1500.0f}) {
        EXPECT_TRUE(Has(lines, -2000, y));
        EXPECT_TRUE(Has(lines, 2000, y));
    }
    // The second call switches the safe area off again, so the next count holds the ratio lines
    // alone.
    grid->OnTVSafety();
    grid->OnRatioField();
    lines = Geometry(*grid, 1);
    EXPECT_EQ(lines.size(), plain + 4);
    // 2500 * 9/16 is 1406.25, cut to 1406.
    EXPECT_TRUE(Has(lines, -2500, 1406));
    EXPECT_TRUE(Has(lines, 2500, -1406));
}

// Unlike the field grids, this one has a single key, 0, at both ends of the zoom range tried here.
// At world size 1000 the border is at 500, which leaves the nine distances from 50 to 450 that the
// last count uses.
TEST(GridControl, PixelGridEvery50UnitsWithBorderAt2500)
{
    const auto grid = FieldGrid(12);
    grid->OnNormalGrid();
    EXPECT_EQ(grid->ScaleKey(0.001), 0.0f);
    EXPECT_EQ(grid->ScaleKey(5.0), 0.0f);
    EXPECT_DOUBLE_EQ(grid->GetAspectRatio(), 1.0);
    const std::vector<VS_Vector> lines = Geometry(*grid, 0);
    for (float d : {50.0f, 200.0f, 2450.0f}) {
        EXPECT_TRUE(Has(lines, d, -2500)) << d;
        EXPECT_TRUE(Has(lines, -2500, -d)) << d;
    }
    // Looks half a step from the corner, where no line may end.
    EXPECT_FALSE(Has(lines, 2500, -2500 + 25)) << "lines every 50 units only";
    EXPECT_TRUE(Has(lines, 2500, -2500)) << "the border";
    // The compass letters come at every scale.
    grid->SetWorldSize(1000);
    // 9 distances x 2 lines each way, cross and border: the rest is letters.
    EXPECT_GT(Geometry(*grid, 0).size(), size_t(9 * 8 + 4 + 5));
}

// The grid drawn through a graphic context: built once per scale band into
// the canvas-object cache, rebuilt when the kind of grid changes.
class GridDrawTest : public ::testing::Test
{
protected:
    GridDrawTest()
    {
        m_ops.SetVisualCanvas(&m_canvas);
        m_grid.SetWorldSize(5000);
    }

    // The vertex count of the cached geometry; 0 when none is cached.
    size_t CachedSize()
    {
        auto* object = dynamic_cast<VS_CanvasObj*>(Cached());
        return object ? object->m_vertices.size() : 0;
    }
    // Works out the key from the context's present scale, as a lookup with another key would find
    // a different entry or none. A null result means that nothing is cached for this scale.
    VS_Shader* Cached()
    {
        const float key = m_grid.ScaleKey(m_ops.GetDiscretizationScale());
        return VS_CanvasObjManager::Instance().GetCanvasObj(m_grid.GetCanvasObjId(), key, 2.0f).Get();
    }
    // Empties the recording as it counts, so each call reports only what was drawn since the one
    // before.
    size_t Drawn()
    {
        const size_t n = m_canvas.GetEvents().size();
        m_canvas.ClearEvents();
        return n;
    }

    // Declared before the context that keeps a pointer to it, and so destroyed after it.
    VS_RecordingCanvas m_canvas;
    CGraphicOps m_ops;
    CGridControl m_grid;
};

TEST_F(GridDrawTest, CachedPerKindAndReplayed)
{
    m_grid.Draw(m_ops);
    EXPECT_EQ(Cached(), nullptr) << "a hidden grid builds nothing";
    EXPECT_EQ(Drawn(), 0u);

    m_grid.OnShowHideGrid();
    m_grid.Draw(m_ops);
    VS_Shader* first = Cached();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(Drawn(), 0u);
    m_grid.Draw(m_ops);
    EXPECT_EQ(Cached(), first) << "replayed, not rebuilt";

    m_grid.OnShowHideGrid();
    m_grid.Draw(m_ops);
    EXPECT_EQ(Cached(), first) << "hiding keeps the geometry";
    m_grid.OnShowHideGrid();

    // The grid starts with 12 fields, so each command in this order really changes the kind.
    // Vertex counts are compared, not pointers, since a new object may land at the old one's
    // address.
    for (auto command : {&CGridControl::On16FieldGrid, &CGridControl::OnNormalGrid, &CGridControl::On12FieldGrid}) {
        const size_t before = CachedSize();
        (m_grid.*command)();
        m_grid.Draw(m_ops);
        EXPECT_NE(CachedSize(), 0u);
        EXPECT_NE(CachedSize(), before) << "rebuilt even at the same zoom";
    }
}

TEST_F(GridDrawTest, UnderlayAndOverlayDrawInTurn)
{
    m_grid.OnShowHideGrid();
    // Drops events left from before, so that the next count belongs to the underlay alone.
    Drawn();
    m_grid.DrawUnderlay(m_ops);
    EXPECT_GT(Drawn(), 0u);
    m_grid.DrawOverlay(m_ops);
    EXPECT_EQ(Drawn(), 0u);
    m_grid.OnOverlayGrid();
    m_grid.DrawUnderlay(m_ops);
    EXPECT_EQ(Drawn(), 0u);
    m_grid.DrawOverlay(m_ops);
    EXPECT_GT(Drawn(), 0u);
}

TEST(GridControl, CommandStates)
{
    CGridControl grid;
    // Runs one update slot on a fresh command state, so nothing carries over from an earlier
    // query.
    auto state = [](void (CGridControl::*update)(GUT_CmdUI*), CGridControl& g) {
        GUT_CmdUI ui;
        (g.*update)(&ui);
        return ui;
    };
    const UT_String show = state(&CGridControl::OnUpdateShowHideGrid, grid).GetText();
    grid.OnShowHideGrid();
    GUT_CmdUI shown = state(&CGridControl::OnUpdateShowHideGrid, grid);
    // rfind with position 0 matches only at the start of the text: the label must begin with the
    // word.
    EXPECT_EQ(show.utf8().rfind("Show", 0), 0u) << show.utf8();
    EXPECT_EQ(shown.GetText().utf8().rfind("Hide", 0), 0u) << shown.GetText().utf8();
    EXPECT_TRUE(shown.IsChecked());
    EXPECT_FALSE(shown.IsMenuChecked()) << "checked on buttons only";
    EXPECT_FALSE(shown.IsEnabled()) << "update slots leave enabling to the chain of command";
    // The menu's own slot gives the same text but no check, as the text already tells the state.
    GUT_CmdUI menu = state(&CGridControl::OnUpdateShowHideGridMenu, grid);
    EXPECT_FALSE(menu.IsChecked());
    EXPECT_EQ(menu.GetText(), shown.GetText());

    // No command has chosen a kind yet: 12 fields is the initial one.
    EXPECT_TRUE(state(&CGridControl::OnUpdate12FieldGrid, grid).IsMenuChecked());
    grid.On16FieldGrid();
    EXPECT_FALSE(state(&CGridControl::OnUpdate12FieldGrid, grid).IsChecked());
    EXPECT_TRUE(state(&CGridControl::OnUpdate16FieldGrid, grid).IsMenuChecked());
    grid.OnNormalGrid();
    EXPECT_FALSE(state(&CGridControl::OnUpdate16FieldGrid, grid).IsChecked());
    EXPECT_TRUE(state(&CGridControl::OnUpdateNormalGrid, grid).IsChecked());
}
