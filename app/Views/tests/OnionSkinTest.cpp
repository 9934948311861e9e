/*
 * Checks which drawings the onion skin, the light table and the current-cell adapter draw, in what
 * order and under which colour transform. The fixture's drawings do not paint: each Draw appends a
 * record to one shared log. A test moves the global cell iterator, sets preferences and the fake
 * render interface, lets a control draw, and compares the log with an expected list. Since the
 * preferences and the iterator are global, the constructor sets the preferences anew and tests
 * call GoTo before drawing.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CAutoLightTableControl.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "COnionSkinControl.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsColorTransform.h"
#include "PR_Preferences.h"
#include "QYR_BaseDrawingView.h"
#include "ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// How one drawing was drawn.
struct Drawn
{
    std::string m_name;
    // "plain", "wash" or "shade".
    std::string m_kind;
    float m_amount = 0.0f;
    // The shade's colour, or for an outline the colour passed to DrawOutline without its top byte;
    // 0 otherwise.
    uint32_t m_colour = 0;
    bool m_outline = false;
    // Floats are compared exactly, so 0.725f in a test has to be the very value the control
    // computes.
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << d.m_name << ' ' << d.m_kind << ' ' << d.m_amount << ' ' << d.m_colour
               << (d.m_outline ? " outline" : "");
}

// Drawing content that logs how it is drawn.
class LoggedDrawing : public GR_DrawingObj
{
public:
    LoggedDrawing(std::string name, std::vector<Drawn>& log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    void Load(CPersistentStore&) override { }
    void Store(CPersistentStore&) const override { }
    GR_Box2d GetWorldBBox() const override { return GR_Box2d(); }
    GR_Box2d GetDeviceBBox(CGraphicOps&) const override { return GR_Box2d(); }
    bool IsIntersecting(const GR_BezierPath2d&) const override { return false; }
    void Draw(CGraphicOps& ops) override { Log(ops, false); }
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override
    {
        // Log pushes the entry first; its colour is then replaced by the outline's, so an outlined
        // entry does not tell the shade colour.
        Log(ops, true);
        m_log.back().m_colour = colour.Packed() & 0xffffffu;
    }

private:
    void Log(CGraphicOps& ops, bool outline)
    {
        Drawn d {m_name, "plain", 0.0f, 0, outline};
        GR_GraphicOpsColorTransform* t = ops.GetColorTransform();
        // The shade type is tried first, so a transform that passes both casts is logged as a
        // shade. One that passes neither, or null, stays plain.
        if (auto* shade = dynamic_cast<GR_GraphicOpsColorWashColorTransform*>(t)) {
            d = {m_name, "shade", shade->m_amount, shade->m_washColor, outline};
        } else if (auto* wash = dynamic_cast<GR_GraphicOpsWashColorTransform*>(t)) {
            d = {m_name, "wash", wash->m_amount, 0, outline};
        }
        m_log.push_back(d);
    }

    std::string m_name;
    std::vector<Drawn>& m_log;
};

// A scene with the drawing levels "Ink" (drawings a, b, c on frames 0, 1, 2,
// and c again on 3) and "Paper" (drawing p on frames 0 to 3), Ink current.
class OnionSkinTest : public ::testing::Test
{
protected:
    static constexpr int32_t kInk = 3001;
    static constexpr int32_t kPaper = 3002;

    OnionSkinTest()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Paper"), kPaper));
        Add(kInk, "a", 0, 1);
        Add(kInk, "b", 1, 1);
        Add(kInk, "c", 2, 2);
        Add(kPaper, "p", 0, 4);
        PR_Preferences& prefs = PR_Preferences::GetInstance();
        prefs.m_colorBefore = 0xFF;
        prefs.m_colorAfter = 0xFF00;
        prefs.m_enableOSShade = false;
        prefs.m_enableALTShade = true;
        prefs.m_outlineOnOnionSkin = false;
        m_before = m_ops.GetColorTransform();
    }
    // Runs before m_set is destroyed, so the static pointer does not dangle.
    ~OnionSkinTest() override { CAnimationSetObj::s_pAS = nullptr; }

    // Makes a drawing, gives it logging content and puts it in `count` cells from `frame`. The
    // cast to a reference throws if the level is not a drawing level.
    void Add(int32_t level, const char* name, unsigned frame, unsigned count)
    {
        auto& drawings = dynamic_cast<AS_DrawingLevelObj&>(*m_set.GetDopeSheet(1)->GetLevelPtr(level));
        const DopeSheetDrawingId id = drawings.CreateDrawing(UT_String(name));
        drawings.GetDrawing(id)->SetDrawingObj(new LoggedDrawing(name, m_log));
        drawings.SetCellDrawingId(id, frame, count);
    }

    // A cell is addressed by frame and visible index, not level id, so the id is first translated
    // through the composition order, within the group the iterator is in now.
    void GoTo(int32_t frame, int32_t level = kInk)
    {
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        AS_SPCompositionOrder* order = m_set.GetDopeSheet(1)->GetSPCompositionOrder();
        global.SetCurrentPos(frame, order->GetVisIdxFromLevelId(global.GetCurrentPos().GetGroup(), level));
    }

    // Clears the log first, so the result holds this one draw. A new control for the call means
    // nothing carries over inside it.
    std::vector<Drawn> OnionSkin()
    {
        m_log.clear();
        COnionSkinControl().Draw(m_ops);
        EXPECT_EQ(m_ops.GetColorTransform(), m_before) << "the transform is put back";
        return m_log;
    }
    std::vector<Drawn> LightTable()
    {
        m_log.clear();
        CAutoLightTableControl().Draw(m_ops);
        EXPECT_EQ(m_ops.GetColorTransform(), m_before) << "the transform is put back";
        return m_log;
    }

    CAnimationSetObj m_set;
    std::vector<Drawn> m_log;
    TestRenderInterface m_app;
    CGraphicOps m_ops;
    GR_GraphicOpsColorTransform* m_before = nullptr;
};

using Log = std::vector<Drawn>;

} // namespace

TEST_F(OnionSkinTest, FarthestFirstEachPalerTheFartherItIs)
{
    // The amounts rise by 0.125 a step: 0.725 for the nearest drawing, 0.85 for the second, 0.975
    // for the third.
    EXPECT_FLOAT_EQ(COnionSkinControl::WashAmount(1), 0.725f);
    EXPECT_FLOAT_EQ(COnionSkinControl::WashAmount(3), 0.975f);
    struct Case
    {
        // previous and next count drawings, not frames. On frame 2 with previous 3 just two
        // drawings lie before c, so a comes at distance two (0.85) and b at distance one (0.725).
        int frame, previous, next;
        Log expected;
    } const cases[] = {
        {0, 2, 0, {}},
        {1, 2, 0, {{"a", "wash", 0.725f}}},
        {2, 3, 0, {{"a", "wash", 0.85f}, {"b", "wash", 0.725f}}},
        // A drawing shown on two frames counts once.
        {3, 1, 0, {{"b", "wash", 0.725f}}},
        {0, 0, 3, {{"c", "wash", 0.85f}, {"b", "wash", 0.725f}}},
        {1, 1, 1, {{"a", "wash", 0.725f}, {"c", "wash", 0.725f}}},
        {1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " previous " << c.previous << " next " << c.next);
        GoTo(c.frame);
        m_app.m_previous = c.previous;
        m_app.m_next = c.next;
        EXPECT_EQ(OnionSkin(), c.expected);
    }
}

TEST_F(OnionSkinTest, ShadingOutlinesAndPlayback)
{
    GoTo(1);
    m_app.m_previous = 1;
    m_app.m_next = 1;
    PR_Preferences::GetInstance().m_enableOSShade = true;
    // Both neighbours are one step away and get the same amount; the colour tells before (0xFF)
    // from after (0xFF00).
    EXPECT_EQ(OnionSkin(), (Log {{"a", "shade", 0.725f, 0xFF}, {"c", "shade", 0.725f, 0xFF00}}));

    PR_Preferences::GetInstance().m_enableOSShade = false;
    PR_Preferences::GetInstance().m_outlineOnOnionSkin = true;
    const Log outlines = OnionSkin();
    ASSERT_EQ(outlines.size(), 2u);
    for (const Drawn& d : outlines) {
        // 0.725 times 255 is 184.9, rounded to 185 or 0xB9 in each channel.
        EXPECT_TRUE(d.m_outline);
        // Black washed by 0.725: grey at 72.5 % value.
        EXPECT_EQ(d.m_colour, 0xB9B9B9u) << d;
    }

    m_app.m_playing = true;
    EXPECT_TRUE(OnionSkin().empty()) << "no onion skin during playback";
}

TEST_F(OnionSkinTest, LightTableShowsTheOtherLevels)
{
    GoTo(1);
    EXPECT_TRUE(LightTable().empty()) << "off";
    m_app.m_lightTable = true;
    EXPECT_EQ(LightTable(), (Log {{"p", "wash", 0.6f}}));
    PR_Preferences::GetInstance().m_enableALTShade = false;
    EXPECT_EQ(LightTable(), (Log {{"p", "plain"}}));

    // During playback the selected levels show unwashed, even when off.
    PR_Preferences::GetInstance().m_enableALTShade = true;
    m_app.m_lightTable = false;
    m_app.m_playing = true;
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = m_set.GetDopeSheet(1)->GetSPCompositionOrder();
    const AS_COVisIdx ink = order->GetVisIdxFromLevelId(global.GetCurrentPos().GetGroup(), kInk);
    const AS_COVisIdx paper = order->GetVisIdxFromLevelId(global.GetCurrentPos().GetGroup(), kPaper);
    // Newer levels come first in the tree.
    global.SetSelection(0, paper, 3, ink);
    GoTo(1);
    EXPECT_EQ(LightTable(), (Log {{"p", "plain"}}));
}

TEST_F(OnionSkinTest, TheCurrentDrawingIsWashedWhileTheToolsShowStrokes)
{
    GoTo(1);
    SmPtr<DT_DrawingToolManager> tools(new DT_DrawingToolManager(&m_set));
    QYR_BaseDrawingView::GlobalCellIteratorCanvasAdapter current(tools.Get());
    const auto draw = [&] {
        m_log.clear();
        current.Draw(m_ops);
        EXPECT_EQ(m_ops.GetColorTransform(), m_before) << "the transform is put back";
        return m_log;
    };
    // The same adapter serves all the draws here, so it has to read the setting when it draws
    // rather than keep it from its construction.
    EXPECT_EQ(draw(), (Log {{"b", "plain"}}));
    tools->GrabToolSettings()->SetShowStrokes(true);
    EXPECT_EQ(draw(), (Log {{"b", "wash", 0.85f}}));
    tools->GrabToolSettings()->SetShowStrokes(false);

    // An empty cell draws nothing.
    auto& ink = dynamic_cast<AS_DrawingLevelObj&>(*m_set.GetDopeSheet(1)->GetLevelPtr(kInk));
    // Frame 1 is b's single cell and the iterator stands there, so the draw below meets an empty
    // current cell.
    ink.EmptyCells(1u, 1, true);
    EXPECT_TRUE(draw().empty());
}
