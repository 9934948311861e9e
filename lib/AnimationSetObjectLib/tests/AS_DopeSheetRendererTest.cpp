#include "AS_DopeSheetRenderer.h"
#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_EffectLevel.h"
#include "AS_MediaObj.h"
#include "AS_ParamGroupLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_PlaceholderLevel.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SpySPRendering.h"
#include "AS_TestTree.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CCanvas.h"
#include "CCanvasObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_PickingColorTransform.h"
#include "GR_RendererAdaptor.h"
#include "PR_Preferences.h"
#include "SP_Cube.h"
#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

// How a level was asked to draw itself.
struct DrawCall
{
    std::string m_level;
    // "default", "normal", "highlight", "wash", "shade" or "picking".
    std::string m_transform;
    float m_amount = 0.0f;
    uint32_t m_washColour = 0;
    float m_mul[4] = {};
    float m_add[4] = {};
    VS_Matrix m_model;
    VS_Matrix m_projection;
    bool m_outlineOnly = false;
    int32_t m_passKind = 0;
    int32_t m_purpose = 0;
    bool m_flattening = false;
    bool m_dropShadowPass = false;
    const CM_PaletteList* m_palettes = nullptr;
    // The picking colour current in a picking pass.
    uint32_t m_pickColour = 0;
};

std::string TransformKind(GR_GraphicOpsColorTransform* t)
{
    if (t == CGraphicOps::DefaultColorTransform())
        return "default";
    if (dynamic_cast<GR_PickingColorTransform*>(t))
        return "picking";
    if (dynamic_cast<GR_GraphicOpsHiliteColorTransform*>(t))
        return "highlight";
    if (dynamic_cast<GR_GraphicOpsColorWashColorTransform*>(t))
        return "shade";
    if (dynamic_cast<GR_GraphicOpsWashColorTransform*>(t))
        return "wash";
    return t && t->IsNormalColorTransform() ? "normal" : "other";
}

// A drawing level that logs how it is drawn and leaves one triangle on the
// canvas in its colour.
template <class Base, class Common> class LoggedLevel : public Base
{
public:
    LoggedLevel(const char* name, DopeSheetLevelId id, std::vector<DrawCall>& log)
        : Base(id, new Common(UT_String(name), AS_CommonLevelId(id)))
        , m_log(log)
    { }

    void Draw(CGraphicOps& ops, int) override
    {
        DrawCall call;
        call.m_level = this->GetLevelName().utf8();
        GR_GraphicOpsColorTransform* t = ops.GetColorTransform();
        call.m_transform = TransformKind(t);
        if (auto* wash = dynamic_cast<GR_GraphicOpsWashColorTransform*>(t))
            call.m_amount = wash->m_amount;
        if (auto* shade = dynamic_cast<GR_GraphicOpsColorWashColorTransform*>(t)) {
            call.m_amount = shade->m_amount;
            call.m_washColour = shade->m_washColor;
        }
        if (t) {
            const float mul[4] = {t->m_redMult, t->m_greenMult, t->m_blueMult, t->m_alphaMult};
            const float add[4] = {t->m_redAdd, t->m_greenAdd, t->m_blueAdd, t->m_alphaAdd};
            std::copy(mul, mul + 4, call.m_mul);
            std::copy(add, add + 4, call.m_add);
        }
        call.m_model = ops.GetModelMatrix();
        call.m_projection = ops.GetProjectionMatrix();
        call.m_outlineOnly = ops.IsOutlineOnly();
        call.m_passKind = ops.GetPassKind();
        call.m_purpose = ops.GetRenderPurpose();
        call.m_flattening = ops.IsFlattening();
        call.m_dropShadowPass = ops.IsDropShadowPass();
        call.m_palettes = ops.GetPaletteList();
        if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
            call.m_pickColour = picking->GetCurrentColor().Packed() & 0xffffffu;
        m_log.push_back(call);

        VS_Canvas* canvas = ops.GetVisualBuilder();
        canvas->BeginTriangleFan();
        canvas->AddColor(ops.ApplyColor(0x326496ul));
        canvas->AddVertice(VS_Vector(0, 0, 0));
        canvas->AddVertice(VS_Vector(1, 0, 0));
        canvas->AddVertice(VS_Vector(0, 1, 0));
        canvas->EndObject();
    }

private:
    std::vector<DrawCall>& m_log;
};

using VectorLevel = LoggedLevel<AS_VectorGraphicLevelObj, AS_CommonVectorDrawingLevel>;
using BitmapLevel = LoggedLevel<AS_BitmapLevelObj, AS_CommonBitmapDrawingLevel>;

// A media-link level: the renderer needs only its kind.
class TestLinkLevel : public AS_PlaceholderLevel
{
public:
    explicit TestLinkLevel(DopeSheetLevelId id)
        : AS_PlaceholderLevel(kMediaLinkLevel)
    {
        SetLevelId(id);
        m_name = UT_String(u"link");
    }
};

VS_Matrix Translation(float x, float y, float z)
{
    VS_Matrix m;
    m.TranslateMatrix(x, y, z);
    return m;
}

// One display object of the edited-level canvas, counting its draws.
struct CountingObj : CCanvasObj
{
    explicit CountingObj(int& count)
        : m_count(count)
    { }
    void Draw(CGraphicOps&) override { ++m_count; }
    int& m_count;
};

// The global iterator and the preferences come back as they were.
struct GlobalGuard
{
    AS_CellIteratorObservable saved = AS_GlobalCellIteratorObservable();
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    uint32_t before = prefs.m_colorBefore;
    uint32_t after = prefs.m_colorAfter;
    bool shade = prefs.m_enableOSShade;
    bool outline = prefs.m_outlineOnOnionSkin;
    bool box = prefs.m_useBoxHiliting;
    ~GlobalGuard()
    {
        AS_GlobalCellIteratorObservable() = saved;
        AS_GlobalCellIteratorObservable().InitializeOnlyCompOrder(nullptr, nullptr);
        prefs.m_colorBefore = before;
        prefs.m_colorAfter = after;
        prefs.m_enableOSShade = shade;
        prefs.m_outlineOnOnionSkin = outline;
        prefs.m_useBoxHiliting = box;
    }
};

class DopeSheetRendererTest : public ::testing::Test
{
protected:
    DopeSheetRendererTest()
    {
        m_ops.SetVisualCanvas(&m_canvas);
        m_ops.SetRenderMode(false);
    }

    // Levels belong to the scene.
    template <class Level> Level* Add(Level* level)
    {
        m_scene.AddLevel(level);
        return level;
    }
    VectorLevel* Vector(
        const char* name, AS_BaseLevelElement::enElementType_t type = AS_BaseLevelElement::kElementType0)
    {
        auto* level = Add(new VectorLevel(name, m_nextId++, m_log));
        level->SetElementType(type);
        return level;
    }
    BitmapLevel* Bitmap(const char* name) { return Add(new BitmapLevel(name, m_nextId++, m_log)); }
    AS_PegLevelObj* Peg(const char* name) { return Add(AS_PegLevelObj::BuildLevel(UT_String(name), m_nextId++)); }
    AS_CameraLevelObj* Camera(const char* name)
    {
        return Add(AS_CameraLevelObj::BuildLevel(UT_String(name), m_nextId++));
    }
    AS_EffectLevel* Effect(const char* name, FX_Base* effect)
    {
        return Add(AS_EffectLevel::BuildLevel(UT_String(name), m_nextId++, effect));
    }

    static LevelInfo Entry(AS_DopeSheetLevelObj* level, int32_t node, int32_t frame = 0, float z = 0.0f)
    {
        LevelInfo e;
        e.m_level = level;
        e.m_nodeIndex = node;
        e.m_frame = frame;
        e.m_matrix = Translation(float(node), 0.0f, z);
        return e;
    }

    void Select(AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable().Initialize(&m_scene, m_scene.GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable().SetSelection(level);
    }

    std::vector<std::string> DrawnLevels() const
    {
        std::vector<std::string> names;
        for (const DrawCall& call : m_log)
            names.push_back(call.m_level);
        return names;
    }

    // The canvas's state changes and primitives, in order: "P" a primitive
    // (with "!" when its depth test never passes), "C" a depth clear, "M0"
    // or "M1" depth mode without or with clipping, "T" and the depth test,
    // "S" "E" "X" stencil begin, end and clear, "F" "f" flatten begin and
    // end.
    // Only the events whose letter is in `kinds`, when given.
    static std::string CanvasEvents(const VS_RecordingCanvas& canvas, const std::string& kinds = "")
    {
        std::string out;
        for (const VS_RecordingCanvas::Event& e : canvas.GetEvents()) {
            const size_t length = out.size();
            switch (e.m_type) {
            case VS_RecordingCanvas::kPrimitive:
                out += e.m_depthTest == VS_CanvasObjBuilder::kNever ? "P!" : "P";
                break;
            case VS_RecordingCanvas::kClearDepthBuffer:
                out += "C";
                break;
            case VS_RecordingCanvas::kDepthMode:
                out += e.m_flag2 ? "M1" : "M0";
                break;
            case VS_RecordingCanvas::kDepthTest:
                out += "T" + std::to_string(int(e.m_depthTest));
                break;
            case VS_RecordingCanvas::kBeginStencil:
                out += "S";
                break;
            case VS_RecordingCanvas::kEndStencil:
                out += "E";
                break;
            case VS_RecordingCanvas::kClearStencil:
                out += "X";
                break;
            case VS_RecordingCanvas::kBeginFlatten:
                out += "F";
                break;
            case VS_RecordingCanvas::kEndFlatten:
                out += "f";
                break;
            default:
                break;
            }
            if (out.size() == length)
                continue;
            if (!kinds.empty() && kinds.find(out[length]) == std::string::npos)
                out.resize(length);
            else
                out += ' ';
        }
        if (!out.empty())
            out.pop_back();
        return out;
    }

    GlobalGuard m_guard;
    std::vector<DrawCall> m_log;
    AS_SpySPRendering m_hook;
    ScopedSPRendering m_installed {m_hook};
    CDopeSheetObj m_scene {AS_DopeSheetId(1)};
    int32_t m_nextId = 2001;
    VS_RecordingCanvas m_canvas;
    CGraphicOps m_ops;
    AS_DopeSheetRenderData m_data;
    AS_DopeSheetRenderer m_renderer;
};

} // namespace

// Elements of prime order 0 lie behind everything: the depth buffer is
// cleared once, before the first entry of another prime order, and never in
// drawing mode. Pegs and cameras are drawn with depth clipping, elements
// without.
TEST_F(DopeSheetRendererTest, DepthClearAndClipping)
{
    struct Row
    {
        const char* name;
        std::vector<char> entries; // b: element of type 2, e: ordinary element, p: peg
        bool drawingMode;
        bool canvasClipping;
        const char* events;
    };
    // Every element restores the canvas state it saved (the "M T" after each
    // "P"), and the draw restores the canvas's own at the end.
    const std::vector<Row> rows = {
        {"all prime order 0", {'b', 'b'}, false, false, "M0 T4 P M0 T4 P M0 T4 M0 T1"},
        {"behind, then ordinary", {'b', 'e'}, false, false, "M0 T4 P M0 T4 C P M0 T4 M0 T1"},
        {"drawing mode never clears", {'b', 'e'}, true, false, "M0 T4 P M0 T4 P M0 T4 M0 T1"},
        {"ordinary first", {'e', 'e'}, false, false, "M0 T4 C P M0 T4 P M0 T4 M0 T1"},
        {"a peg switches clipping on", {'e', 'p', 'e'}, false, false, "M0 T4 C P M0 T4 P M0 T4 M1 T1 M0 T1"},
        {"clipping canvas", {'e'}, false, true, "T1 C M0 T4 P M0 T4 M1 T1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_data.Clear();
        m_log.clear();
        int32_t node = 10;
        for (char kind : row.entries) {
            AS_DopeSheetLevelObj* level = kind == 'p' ? static_cast<AS_DopeSheetLevelObj*>(Peg("peg"))
                : kind == 'b'                         ? Vector("back", AS_BaseLevelElement::kElementType2)
                                                      : Vector("el");
            m_data.Insert(Entry(level, node--));
        }
        VS_RecordingCanvas canvas;
        if (row.canvasClipping)
            canvas.SetDepthMode(true, true);
        canvas.ClearEvents();
        m_ops.SetVisualCanvas(&canvas);
        m_ops.SetRenderMode(row.drawingMode);
        m_renderer.Draw(m_ops, m_data, nullptr);
        EXPECT_EQ(CanvasEvents(canvas), row.events);
        m_ops.SetVisualCanvas(&m_canvas);
    }
}

// In a list of several frames, the entries of other frames are washed by
// 0.6 + 0.125 per frame of distance, in "colorBefore" or "colorAfter" with
// the shade option, outline only as "OutlineOnOnionSkin" says, each under
// its own frame's camera; the list's own frame is drawn as it is and its
// camera is left in place.
TEST_F(DopeSheetRendererTest, OnionSkinWashes)
{
    auto* before = Vector("before");
    auto* now = Vector("now");
    auto* after = Vector("after");
    m_data.SetFrame(5);
    m_data.Insert(Entry(before, 3, 3));
    m_data.Insert(Entry(now, 2, 5));
    m_data.Insert(Entry(after, 1, 6));
    std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    for (unsigned f : {3u, 5u, 6u})
        frames[f].m_projection = Translation(0.0f, float(f), 0.0f);

    struct Row
    {
        const char* name;
        bool shade;
        bool outline;
        const char* washKind;
    };
    const Row rows[] = {
        {"wash", false, false, "wash"},
        {"shade", true, false, "shade"},
        {"outline only", false, true, "wash"},
    };
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.m_colorBefore = 0x0000ff;
    prefs.m_colorAfter = 0x00ff00;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prefs.m_enableOSShade = row.shade;
        prefs.m_outlineOnOnionSkin = row.outline;
        m_log.clear();
        m_renderer.Draw(m_ops, m_data, frames, nullptr);
        ASSERT_EQ(DrawnLevels(), (std::vector<std::string> {"before", "now", "after"}));
        const DrawCall& b = m_log[0];
        const DrawCall& n = m_log[1];
        const DrawCall& a = m_log[2];
        EXPECT_EQ(b.m_transform, row.washKind);
        EXPECT_FLOAT_EQ(b.m_amount, 0.85f);
        EXPECT_EQ(b.m_outlineOnly, row.outline);
        EXPECT_EQ(b.m_projection, frames[3].m_projection);
        EXPECT_EQ(a.m_transform, row.washKind);
        EXPECT_FLOAT_EQ(a.m_amount, 0.725f);
        EXPECT_EQ(a.m_projection, frames[6].m_projection);
        if (row.shade) {
            EXPECT_EQ(b.m_washColour, 0x0000ffu);
            EXPECT_EQ(a.m_washColour, 0x00ff00u);
        }
        EXPECT_EQ(n.m_transform, "default");
        EXPECT_FALSE(n.m_outlineOnly);
        EXPECT_EQ(n.m_projection, frames[5].m_projection);
        EXPECT_EQ(m_ops.GetProjectionMatrix(), frames[5].m_projection);
        EXPECT_EQ(TransformKind(m_ops.GetColorTransform()), "default");
        EXPECT_FALSE(m_ops.IsOutlineOnly());
    }
}

// A drop shadow draws its levels once more inside a flatten group, offset by
// the shadow matrix and in the shadow's flat colour; with shadow only the
// levels themselves are not drawn. In a picking pass the shadow picks as the
// effect level.
TEST_F(DopeSheetRendererTest, DropShadow)
{
    auto* shadow = new FX_DropShadow;
    shadow->m_color = VS_RGBA(10, 20, 30, 0);
    shadow->m_opacity = 0.5f;
    AS_EffectLevel* effect = Effect("Shadow", shadow);
    auto* cast = Vector("cast");
    auto* cam = Camera("inner camera");

    LevelInfo effectEntry = Entry(effect, 5);
    AS_DopeSheetRenderData* nested = m_data.CreateNestedRenderData();
    effectEntry.m_nestedData = nested;
    m_data.Insert(effectEntry);
    LevelInfo castEntry = Entry(cast, 6);
    castEntry.m_shadowMatrix = Translation(5.0f, -5.0f, 0.0f);
    nested->Insert(castEntry);
    nested->Insert(Entry(cam, 7));

    struct Row
    {
        const char* name;
        bool shadowOnly;
        bool picking;
        std::vector<std::string> drawn;
        std::vector<std::string> hook;
        const char* events;
    };
    const std::vector<Row> rows = {
        {"shadow and levels", false, false, {"cast", "cast"}, {}, "F S P E X f P"},
        {"shadow only", true, false, {"cast"}, {}, "F S P E X f"},
        {"picking", false, true, {"cast", "cast"}, {"pick:Shadow", "pick:cast"}, "F S P E X f P"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shadow->m_shadowOnly = row.shadowOnly;
        m_log.clear();
        m_hook.m_log.clear();
        m_canvas.ClearEvents();
        GR_PickingColorTransform picking;
        if (row.picking) {
            m_ops.SetColorTransform(&picking);
            m_ops.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
        }
        m_renderer.Draw(m_ops, m_data, nullptr);
        m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());
        m_ops.SetRenderPurpose(CGraphicOps::kDisplay);

        EXPECT_EQ(DrawnLevels(), row.drawn);
        EXPECT_EQ(m_hook.m_log, row.hook);
        EXPECT_EQ(CanvasEvents(m_canvas, "FfSEXP"), row.events);
        EXPECT_EQ(m_renderer.GetPendingCameraEntry().m_level, cam);
        ASSERT_FALSE(m_log.empty());
        const DrawCall& s = m_log[0];
        EXPECT_EQ(s.m_model, castEntry.m_matrix * castEntry.m_shadowMatrix);
        EXPECT_TRUE(s.m_dropShadowPass);
        EXPECT_TRUE(s.m_flattening);
        if (!row.picking) {
            const float mul[4] = {0, 0, 0, 0};
            const float add[4] = {10, 20, 30, 127.5f};
            EXPECT_TRUE(std::equal(mul, mul + 4, s.m_mul));
            EXPECT_TRUE(std::equal(add, add + 4, s.m_add));
        }
        if (m_log.size() > 1) {
            EXPECT_EQ(m_log[1].m_model, castEntry.m_matrix);
            EXPECT_FALSE(m_log[1].m_dropShadowPass);
            EXPECT_FALSE(m_log[1].m_flattening);
        }
    }
}

// Each shadow is cast in its own effect's colour: a shadow nested in another
// and drawn between two of the outer one's drawings, and a second shadow
// after the first in the same frame.
TEST_F(DopeSheetRendererTest, EachShadowInItsOwnColour)
{
    auto shadowEffect = [](VS_RGBA colour, float opacity) {
        auto* shadow = new FX_DropShadow;
        shadow->m_color = colour;
        shadow->m_opacity = opacity;
        shadow->m_shadowOnly = true;
        return shadow;
    };
    auto withNested = [this](LevelInfo entry) {
        entry.m_nestedData = m_data.CreateNestedRenderData();
        return entry;
    };
    LevelInfo outer = withNested(Entry(Effect("A", shadowEffect(VS_RGBA(10, 20, 30, 0), 0.5f)), 1));
    LevelInfo inner = withNested(Entry(Effect("B", shadowEffect(VS_RGBA(200, 100, 50, 0), 1.0f)), 3));
    LevelInfo second = withNested(Entry(Effect("C", shadowEffect(VS_RGBA(1, 2, 3, 0), 0.25f)), 6));
    inner.m_nestedData->Insert(Entry(Vector("b"), 4));
    outer.m_nestedData->Insert(Entry(Vector("a1"), 2));
    outer.m_nestedData->Insert(inner);
    outer.m_nestedData->Insert(Entry(Vector("a2"), 5));
    second.m_nestedData->Insert(Entry(Vector("c"), 7));
    m_data.Insert(outer);
    m_data.Insert(second);

    m_renderer.Draw(m_ops, m_data, nullptr);
    const std::map<std::string, std::vector<float>> expected = {
        {"a1", {10, 20, 30, 127.5f}},
        {"a2", {10, 20, 30, 127.5f}},
        {"b", {200, 100, 50, 255}},
        {"c", {1, 2, 3, 63.75f}},
    };
    std::map<std::string, std::vector<float>> drawn;
    for (const DrawCall& call : m_log) {
        EXPECT_TRUE(std::all_of(call.m_mul, call.m_mul + 4, [](float m) { return m == 0.0f; })) << call.m_level;
        EXPECT_TRUE(drawn.emplace(call.m_level, std::vector<float>(call.m_add, call.m_add + 4)).second)
            << call.m_level << " drawn twice";
    }
    EXPECT_EQ(drawn, expected);
}

// A clip effect's mask is the first vector drawing of its mask group (a
// bitmap before it is not drawn at all). It is drawn into the stencil in
// black at alpha 64 when shown, with a depth test that never passes when
// hidden; the content is drawn clipped; a mask outside the depth range
// suppresses the whole effect.
TEST_F(DopeSheetRendererTest, ClipMask)
{
    AS_EffectLevel* clip = Effect("Clip", new FX_ClipEffect);
    auto* bitmap = Bitmap("bitmap");
    auto* mask = Vector("mask");
    auto* inside = Vector("inside");
    AS_PegLevelObj* peg = Peg("inner peg");

    struct Row
    {
        const char* name;
        bool showMask;
        int32_t purpose;
        bool drawingMode;
        float maskZ;
        std::vector<std::string> drawn;
        std::string maskTransform;
        float maskAlphaAdd;
        int32_t maskPurpose;
        const char* events;
        std::vector<std::string> hook;
    };
    const int32_t display = CGraphicOps::kDisplay;
    const int32_t picking = CGraphicOps::kScenePlanningPicking;
    const std::vector<Row> rows = {
        {"shown", true, display, false, 0.0f, {"mask", "inside"}, "normal", 64.0f, display, "S P E P X",
            {"peg:inner peg"}},
        {"hidden", false, display, false, 0.0f, {"mask", "inside"}, "normal", 0.0f, display, "S P! E P X",
            {"peg:inner peg"}},
        {"drawing mode", true, display, true, 0.0f, {"mask", "inside"}, "normal", 0.0f, display, "S P E P X",
            {"peg:inner peg"}},
        {"picking, hidden", false, picking, false, 0.0f, {"mask", "inside"}, "normal", 0.0f, display, "S P! E P X",
            {"pick:inside", "peg:inner peg"}},
        {"picking, shown", true, picking, false, 0.0f, {"mask", "inside"}, "picking", 0.0f, picking, "S P E P X",
            {"pick:mask", "pick:inside", "peg:inner peg"}},
        {"behind the depth range", true, display, false, 2.0f, {}, "", 0.0f, display, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_data.Clear();
        LevelInfo clipEntry = Entry(clip, 1);
        AS_DopeSheetRenderData* nested = m_data.CreateNestedRenderData();
        clipEntry.m_nestedData = nested;
        m_data.Insert(clipEntry);
        LevelInfo bitmapEntry = Entry(bitmap, 3);
        bitmapEntry.m_maskGroup = 1;
        LevelInfo maskEntry = Entry(mask, 4, 0, row.maskZ);
        maskEntry.m_maskGroup = 1;
        maskEntry.m_showMask = row.showMask;
        nested->Insert(bitmapEntry);
        nested->Insert(maskEntry);
        nested->Insert(Entry(inside, 5));
        nested->Insert(Entry(peg, 6));

        m_log.clear();
        m_hook.m_log.clear();
        m_canvas.ClearEvents();
        GR_PickingColorTransform pickingTransform;
        if (row.purpose == picking)
            m_ops.SetColorTransform(&pickingTransform);
        m_ops.SetRenderPurpose(row.purpose);
        m_ops.SetRenderMode(row.drawingMode);
        m_renderer.Draw(m_ops, m_data, nullptr);
        m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());
        m_ops.SetRenderPurpose(display);
        m_ops.SetRenderMode(false);

        EXPECT_EQ(DrawnLevels(), row.drawn);
        EXPECT_EQ(m_hook.m_log, row.hook);
        EXPECT_EQ(CanvasEvents(m_canvas, "SEXP"), row.events);
        if (row.drawn.empty())
            continue;
        const DrawCall& m = m_log[0];
        EXPECT_EQ(m.m_transform, row.maskTransform);
        EXPECT_EQ(m.m_passKind, CGraphicOps::kClipMaskPass);
        EXPECT_EQ(m.m_purpose, row.maskPurpose);
        if (row.maskTransform == "normal") {
            const float mul[4] = {0, 0, 0, 0};
            const float add[4] = {0, 0, 0, row.maskAlphaAdd};
            EXPECT_TRUE(std::equal(mul, mul + 4, m.m_mul));
            EXPECT_TRUE(std::equal(add, add + 4, m.m_add));
        }
        EXPECT_EQ(m_log[1].m_passKind, CGraphicOps::kNormalPass);
        EXPECT_EQ(m_ops.GetRenderPurpose(), display);
        EXPECT_EQ(m_ops.GetPassKind(), 0);
    }
}

// A selected drawing level is drawn through the highlight transform only
// while the selection highlight is on, outside links and shadow passes and
// under the default colour transform (not under an onion-skin wash). Its
// transformation is drawn by the hook unless it is an onion-skin or shadow
// draw.
TEST_F(DopeSheetRendererTest, SelectionHighlight)
{
    auto* element = Vector("element");
    auto* other = Vector("other");
    auto* shadow = new FX_DropShadow;
    shadow->m_shadowOnly = true;
    AS_EffectLevel* shadowLevel = Effect("Shadow", shadow);
    AS_DopeSheetLevelObj* link = Add(new TestLinkLevel(m_nextId++));
    CM_PaletteList palettes;

    enum Place
    {
        kPlain,
        kOtherSelected,
        kInLink,
        kInShadow,
        kOnionSkin
    };
    struct Row
    {
        const char* name;
        Place place;
        bool noSelectionHighlight;
        const char* transform;
        std::vector<std::string> hook;
    };
    const std::vector<Row> rows = {
        {"selected", kPlain, false, "highlight", {"peg:element"}},
        {"highlight off", kPlain, true, "default", {"peg:element"}},
        {"not selected", kOtherSelected, false, "default", {}},
        {"inside a link", kInLink, false, "default", {"peg:element"}},
        {"shadow pass", kInShadow, false, "default", {}},
        {"onion skin", kOnionSkin, false, "wash", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.place == kOtherSelected ? other : element);
        m_renderer.m_noSelectionHighlight = row.noSelectionHighlight;
        m_data.Clear();
        m_data.SetFrame(0);
        LevelInfo entry = Entry(element, 1, row.place == kOnionSkin ? 1 : 0);
        if (row.place == kInLink || row.place == kInShadow) {
            LevelInfo outer = Entry(row.place == kInLink ? link : shadowLevel, 2);
            outer.m_nestedData = m_data.CreateNestedRenderData();
            outer.m_nestedData->SetPaletteList(&palettes);
            outer.m_nestedData->Insert(entry);
            m_data.Insert(outer);
        } else {
            m_data.Insert(entry);
        }
        m_log.clear();
        m_hook.m_log.clear();
        std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo> frames {{0u, {}}, {1u, {}}};
        if (row.place == kOnionSkin)
            m_renderer.Draw(m_ops, m_data, frames, nullptr);
        else
            m_renderer.Draw(m_ops, m_data, nullptr);
        ASSERT_EQ(DrawnLevels(), std::vector<std::string> {"element"});
        EXPECT_EQ(m_log[0].m_transform, row.transform);
        EXPECT_EQ(m_hook.m_log, row.hook);
        EXPECT_EQ(TransformKind(m_ops.GetColorTransform()), "default");
    }
}

// The edited vector drawing is drawn normally in mode 1, replaced by the
// edited-level canvas (from its second display object) in mode 2 and left
// out otherwise; its matrix is reported in every case, also when a draw that
// reports it is told not to draw it. Other kinds are not affected.
TEST_F(DopeSheetRendererTest, EditedLevelModes)
{
    auto* edited = Vector("edited");
    auto* bitmap = Bitmap("edited bitmap");
    auto* other = Vector("other");
    int first = 0;
    int second = 0;
    CCanvas canvas;
    canvas.AddCanvasObj(new CountingObj(first));
    canvas.AddCanvasObj(new CountingObj(second));
    m_renderer.m_editedLevelCanvas = &canvas;

    struct Row
    {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int32_t mode;
        bool drawEdited;
        std::vector<std::string> drawn;
        int canvasDraws;
    };
    const std::vector<Row> rows = {
        {"mode 1", edited, 1, true, {"edited", "other"}, 0},
        {"mode 2", edited, 2, true, {"other"}, 1},
        {"mode 0", edited, 0, true, {"other"}, 0},
        {"not drawn with the matrix", edited, 1, false, {"other"}, 0},
        {"a bitmap in mode 0", bitmap, 0, true, {"edited bitmap", "other"}, 0},
    };
    m_data.Insert(Entry(edited, 2, 0, 0.0f));
    m_data.Insert(Entry(bitmap, 3, 0, -1.0f));
    m_data.Insert(Entry(other, 1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_renderer.m_editedLevel = row.level;
        m_renderer.m_editedLevelMode = row.mode;
        m_renderer.m_drawEditedLevel = row.drawEdited;
        m_log.clear();
        first = second = 0;
        VS_Matrix reported = VS_Matrix::CreateIdentity();
        m_renderer.Draw(m_ops, m_data, &reported);
        std::vector<std::string> drawn = DrawnLevels();
        std::erase(drawn, row.level == edited ? "edited bitmap" : "edited");
        EXPECT_EQ(drawn, row.drawn);
        EXPECT_EQ(second, row.canvasDraws);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(
            reported, Entry(row.level, row.level == edited ? 2 : 3, 0, row.level == edited ? 0.0f : -1.0f).m_matrix);
    }
}

// The current camera is not drawn but kept for the caller; other cameras and
// pegs go to the hook. A level locked for scene planning is left out of a
// scene-planning picking pass only.
TEST_F(DopeSheetRendererTest, CamerasPegsAndLockedLevels)
{
    AS_CameraLevelObj* current = Camera("current");
    AS_CameraLevelObj* other = Camera("other");
    AS_PegLevelObj* peg = Peg("peg");
    auto* locked = Vector("locked");
    locked->SetScenePlanningLock(true);
    m_data.Insert(Entry(current, 1));
    m_data.Insert(Entry(other, 2));
    m_data.Insert(Entry(peg, 3));
    m_data.Insert(Entry(locked, 4));

    m_renderer.Draw(m_ops, m_data, nullptr);
    EXPECT_EQ(m_renderer.GetPendingCameraEntry().m_level, nullptr);
    EXPECT_EQ(m_hook.m_log, (std::vector<std::string> {"peg:peg", "camera:other", "camera:current"}));
    EXPECT_EQ(DrawnLevels(), std::vector<std::string> {"locked"});

    m_renderer.m_currentCamera = current;
    m_hook.m_log.clear();
    m_log.clear();
    GR_PickingColorTransform picking;
    m_ops.SetColorTransform(&picking);
    m_ops.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
    m_renderer.Draw(m_ops, m_data, nullptr);
    m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);
    EXPECT_EQ(m_renderer.GetPendingCameraEntry().m_level, current);
    EXPECT_EQ(m_hook.m_log, (std::vector<std::string> {"peg:peg", "camera:other"}));
    EXPECT_TRUE(m_log.empty());

    // The next frame without a current camera leaves none pending.
    m_renderer.m_currentCamera = nullptr;
    m_renderer.Draw(m_ops, m_data, nullptr);
    EXPECT_EQ(m_renderer.GetPendingCameraEntry().m_level, nullptr);
}

// A composite colour transform draws what it covers as one flattened group:
// nested transforms open one group only, the covered levels are drawn back
// to front while the canvas flattens, and their pegs after them.
TEST_F(DopeSheetRendererTest, ColorTransformFlattenGroup)
{
    auto* outerEffect = new FX_ColorTransform;
    outerEffect->SetComposite(true);
    auto* innerEffect = new FX_ColorTransform;
    innerEffect->SetComposite(true);
    auto* plainEffect = new FX_ColorTransform;
    AS_EffectLevel* outer = Effect("outer", outerEffect);
    AS_EffectLevel* inner = Effect("inner", innerEffect);
    AS_EffectLevel* plain = Effect("plain", plainEffect);
    auto* a = Vector("a");
    auto* b = Vector("b");
    auto* c = Vector("c");
    AS_PegLevelObj* peg = Peg("peg");

    LevelInfo outerEntry = Entry(outer, 1);
    outerEntry.m_nestedData = m_data.CreateNestedRenderData();
    LevelInfo innerEntry = Entry(inner, 2);
    innerEntry.m_nestedData = m_data.CreateNestedRenderData();
    innerEntry.m_nestedData->Insert(Entry(c, 6));
    outerEntry.m_nestedData->Insert(innerEntry);
    outerEntry.m_nestedData->Insert(Entry(peg, 3));
    outerEntry.m_nestedData->Insert(Entry(a, 4));
    outerEntry.m_nestedData->Insert(Entry(b, 5));
    m_data.Insert(outerEntry);
    // Without its composite flag an effect entry draws nothing.
    LevelInfo plainEntry = Entry(plain, 0);
    plainEntry.m_nestedData = m_data.CreateNestedRenderData();
    plainEntry.m_nestedData->Insert(Entry(c, 7));
    m_data.Insert(plainEntry);

    m_renderer.Draw(m_ops, m_data, nullptr);
    // List order is b, a, inner (c): drawn in reverse while flattening.
    EXPECT_EQ(DrawnLevels(), (std::vector<std::string> {"c", "a", "b"}));
    EXPECT_EQ(m_hook.m_log, std::vector<std::string> {"peg:peg"});
    EXPECT_EQ(CanvasEvents(m_canvas, "FfSEXP"), "F S P P P E X f");
    for (const DrawCall& call : m_log)
        EXPECT_TRUE(call.m_flattening);
    EXPECT_FALSE(m_ops.IsFlattening());
}

// A linked scene's entries are drawn with the link's matrix after their own
// and the link's colour factors folded over theirs, with the linked
// project's palettes attached; the previous palettes come back after. A
// list without palettes draws nothing.
TEST_F(DopeSheetRendererTest, LinkedScene)
{
    AS_DopeSheetLevelObj* link = Add(new TestLinkLevel(m_nextId++));
    auto* inner = Vector("inner");
    AS_PegLevelObj* peg = Peg("inner peg");
    CM_PaletteList linkedPalettes;
    CM_PaletteList ownPalettes;
    m_ops.AttachPalettes(&ownPalettes, AS_DopeSheetId(1));

    LevelInfo linkEntry = Entry(link, 1);
    linkEntry.m_matrix = Translation(0.0f, 10.0f, 0.0f);
    for (int c = 0; c < 4; ++c) {
        linkEntry.m_colorMul[c] = 0.5f;
        linkEntry.m_colorAdd[c] = 10.0f;
    }
    linkEntry.m_nestedData = m_data.CreateNestedRenderData();
    linkEntry.m_nestedData->SetScene(AS_DopeSheetId(7));
    LevelInfo innerEntry = Entry(inner, 2);
    for (int c = 0; c < 4; ++c) {
        innerEntry.m_colorMul[c] = 0.5f;
        innerEntry.m_colorAdd[c] = 4.0f;
    }
    linkEntry.m_nestedData->Insert(innerEntry);
    linkEntry.m_nestedData->Insert(Entry(peg, 3));
    m_data.Insert(linkEntry);

    m_renderer.Draw(m_ops, m_data, nullptr);
    EXPECT_TRUE(m_log.empty());

    linkEntry.m_nestedData->SetPaletteList(&linkedPalettes);
    m_renderer.Draw(m_ops, m_data, nullptr);
    ASSERT_EQ(DrawnLevels(), std::vector<std::string> {"inner"});
    const DrawCall& call = m_log[0];
    EXPECT_EQ(call.m_model, innerEntry.m_matrix * linkEntry.m_matrix);
    EXPECT_EQ(call.m_palettes, &linkedPalettes);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(call.m_mul[c], 0.25f);
        EXPECT_FLOAT_EQ(call.m_add[c], 12.0f);
    }
    EXPECT_TRUE(m_hook.m_log.empty());
    EXPECT_EQ(m_ops.GetPaletteList(), &ownPalettes);
    EXPECT_EQ(m_ops.GetScene(), AS_DopeSheetId(1));
    EXPECT_FALSE(m_renderer.IsInsideLink());
    EXPECT_EQ(call.m_transform, "default");

    // Edited, the linked scene is highlighted as a whole unless box
    // highlighting marks it.
    m_renderer.m_editedLevel = link;
    for (bool box : {true, false}) {
        PR_Preferences::GetInstance().m_useBoxHiliting = box;
        m_log.clear();
        m_renderer.Draw(m_ops, m_data, nullptr);
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(m_log[0].m_transform, box ? "default" : "highlight") << box;
        EXPECT_EQ(TransformKind(m_ops.GetColorTransform()), "default");
    }
}

// Inside a linked scene, a drop shadow picks as its effect level and the
// levels drawn after it pick as the link again.
TEST_F(DopeSheetRendererTest, PickingInsideLink)
{
    AS_DopeSheetLevelObj* link = Add(new TestLinkLevel(m_nextId++));
    AS_EffectLevel* shadowLevel = Effect("Shadow", new FX_DropShadow);
    auto* cast = Vector("cast");
    CM_PaletteList palettes;

    LevelInfo linkEntry = Entry(link, 1);
    linkEntry.m_nestedData = m_data.CreateNestedRenderData();
    linkEntry.m_nestedData->SetPaletteList(&palettes);
    LevelInfo shadowEntry = Entry(shadowLevel, 2);
    shadowEntry.m_nestedData = m_data.CreateNestedRenderData();
    shadowEntry.m_nestedData->Insert(Entry(cast, 3));
    linkEntry.m_nestedData->Insert(shadowEntry);
    m_data.Insert(linkEntry);

    GR_PickingColorTransform picking;
    m_ops.SetColorTransform(&picking);
    m_ops.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
    m_renderer.Draw(m_ops, m_data, nullptr);
    m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);

    EXPECT_EQ(m_hook.m_log, (std::vector<std::string> {"pick:link", "pick:Shadow"}));
    ASSERT_EQ(DrawnLevels(), (std::vector<std::string> {"cast", "cast"}));
    EXPECT_EQ(m_log[0].m_pickColour, 2u);
    EXPECT_EQ(m_log[1].m_pickColour, 1u);
    EXPECT_EQ(picking.GetCurrentColor().Packed() & 0xffffffu, 0u);
}

// A frame composed from a level tree is drawn back to front with each
// effect's brackets: X [G [M], A], S [B], P [C] draws C, then B's shadow and
// B, then the mask M into the stencil (shown, since the parameter group is)
// and A clipped by it, and the peg through the hook.
TEST_F(DopeSheetRendererTest, ComposedFrame)
{
    AS_EffectLevel* x = Effect("X", new FX_ClipEffect);
    AS_ParamGroupLevel* g = Add(AS_ParamGroupLevel::BuildLevel(UT_String("G"), m_nextId++));
    auto* m = Vector("M");
    auto* a = Vector("A");
    auto* shadow = new FX_DropShadow;
    shadow->m_originX = 4.0;
    AS_EffectLevel* s = Effect("S", shadow);
    auto* b = Vector("B");
    AS_PegLevelObj* p = Peg("P");
    auto* c = Vector("C");
    const std::vector<std::pair<AS_DopeSheetLevelObj*, int32_t>> tree
        = {{x, 1}, {g, 2}, {m, 3}, {a, 2}, {s, 1}, {b, 2}, {p, 1}, {c, 2}};
    std::vector<std::pair<int32_t, int32_t>> nodes;
    for (auto [level, depth] : tree)
        nodes.emplace_back(int32_t(level->GetLevelId()), depth);
    AS_SetTestTree(*m_scene.GetSPCompositionOrder(), nodes);

    AS_DopeSheetCompositor compositor;
    compositor.SetHideMasks(false);
    compositor.Compose(&m_data, m_scene.GetSPCompositionOrder(), 0, -1, nullptr, true, false, false, false, 1);
    m_renderer.Draw(m_ops, m_data, nullptr);

    EXPECT_EQ(DrawnLevels(), (std::vector<std::string> {"C", "B", "B", "M", "A"}));
    EXPECT_EQ(m_hook.m_log, std::vector<std::string> {"peg:P"});
    EXPECT_EQ(CanvasEvents(m_canvas, "FfSEXP"), "P F S P E X f P S P E P X");
    ASSERT_EQ(m_log.size(), 5u);
    EXPECT_EQ(m_log[1].m_model.TransformVector(VS_Vector()), VS_Vector(4, 0, 0));
    EXPECT_TRUE(m_log[1].m_dropShadowPass);
    EXPECT_EQ(m_log[2].m_model.TransformVector(VS_Vector()), VS_Vector());
    EXPECT_EQ(m_log[3].m_passKind, CGraphicOps::kClipMaskPass);
    EXPECT_FLOAT_EQ(m_log[3].m_add[3], 64.0f);
}

// The shadow's flatten group closes in the shadow colour at 255 x opacity,
// truncated; an opacity read from a record outside 0..1 is held to it.
TEST_F(DopeSheetRendererTest, ShadowGroupClosesInTheShadowColour)
{
    // The default adaptor, noting the colour each flatten group closes with.
    struct ClosingColours : GR_RendererAdaptor
    {
        void DrawVector(CGraphicOps&, const GR_Layer*) override { }
        void DrawImage(CGraphicOps&, BM_QYRBitmap*) override { }
        void DrawImageBoundingBox(CGraphicOps&, BM_QYRBitmap*, VS_RGBA) override { }
        void DrawText(CGraphicOps&, const GR_TextLayer*) override { }
        void EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour) override
        {
            m_colours.push_back(colour);
            GR_RendererAdaptor::EndFlatten(ops, flag, colour);
        }
        std::vector<VS_RGBA> m_colours;
    } adaptor;
    CGraphicOps ops(&adaptor);
    ops.SetVisualCanvas(&m_canvas);
    ops.SetRenderMode(false);

    auto* shadow = new FX_DropShadow;
    shadow->m_color = VS_RGBA(10, 20, 30, 99);
    LevelInfo entry = Entry(Effect("Shadow", shadow), 1);
    entry.m_nestedData = m_data.CreateNestedRenderData();
    entry.m_nestedData->Insert(Entry(Vector("cast"), 2));
    m_data.Insert(entry);

    const struct
    {
        float opacity;
        uint8_t alpha;
    } rows[] = {{0.5f, 127}, {1.0f, 255}, {2.0f, 255}, {-1.0f, 0}, {std::nanf(""), 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opacity);
        shadow->m_opacity = row.opacity;
        adaptor.m_colours.clear();
        m_renderer.Draw(ops, m_data, nullptr);
        EXPECT_EQ(adaptor.m_colours, std::vector<VS_RGBA> {VS_RGBA(10, 20, 30, row.alpha)});
    }
}

// A media object draws its scene's frame with its own palettes and gives
// the context its palettes back.
TEST_F(DopeSheetRendererTest, MediaObjectDrawsItsSceneWithItsPalettes)
{
    Vector("linked");
    CM_PaletteList linkedPalettes;
    CM_PaletteList ownPalettes;
    m_ops.AttachPalettes(&ownPalettes, AS_DopeSheetId(1));
    const AS_MediaObj media(&m_scene, &linkedPalettes);
    media.Draw(m_ops, 0);
    ASSERT_EQ(DrawnLevels(), std::vector<std::string> {"linked"});
    EXPECT_EQ(m_log[0].m_palettes, &linkedPalettes);
    EXPECT_EQ(m_ops.GetPaletteList(), &ownPalettes);
    EXPECT_EQ(int32_t(m_ops.GetScene()), 1);

    const AS_MediaObj missing(nullptr);
    missing.Draw(m_ops, 0);
    EXPECT_EQ(m_log.size(), 1u) << "nothing to draw";
}

namespace {

// A drawing level that answers hit tests by the first point it is given.
class HitLevel : public VectorLevel
{
public:
    using VectorLevel::VectorLevel;
    bool IsIntersecting(int, const GR_BezierPath2d& path) const override
    {
        m_asked.push_back(path.GetPoint(0));
        return path.GetPoint(0).m_x < 5.0;
    }
    GR_Box2d GetBBox(int) const override
    {
        GR_Box2d box;
        box.SetPoints(GR_Point2d(0, 0), GR_Point2d(10, 20));
        return box;
    }
    mutable std::vector<GR_Point2d> m_asked;
};

} // namespace

TEST_F(DopeSheetRendererTest, MediaObjectHitTestsAndMeasuresItsDrawings)
{
    auto* level = Add(new HitLevel("hit", m_nextId++, m_log));
    const AS_MediaObj media(&m_scene);
    for (const double x : {3.0, 7.0}) {
        GR_BezierPath2d path;
        path.Append(GR_Point2d(x, 4.0), true);
        path.Append(GR_Point2d(x + 1.0, 4.0), true);
        EXPECT_EQ(media.IsIntersecting(0, path), x < 5.0) << x;
        ASSERT_FALSE(level->m_asked.empty()) << x;
        EXPECT_NEAR(level->m_asked.back().m_x, x, 1e-4) << "the path in the level's own coordinates";
        EXPECT_NEAR(level->m_asked.back().m_y, 4.0, 1e-4);
    }

    SP_Cube cube;
    media.GetBoundingCube(0, cube);
    ASSERT_FALSE(cube.IsEmpty());
    VS_Vector low;
    VS_Vector high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    EXPECT_EQ(low, VS_Vector(0, 0, 0));
    EXPECT_EQ(high, VS_Vector(10, 20, 0));

    // Seen from the linking camera, a drawing halfway to it looks twice its
    // size and one as far beyond the plane two thirds of it; at the camera
    // it is not seen at all.
    const double distance = AS_DopeSheetCompositor::LinkedSceneCameraDistance();
    const struct
    {
        double depth;
        bool seen;
        float scale;
        bool hit; // at x = 6 the level is asked at 6 / scale
    } rows[]
        = {{distance / 2, true, 2.0f, true}, {-distance / 2, true, 2.0f / 3.0f, false}, {distance, false, 0.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        level->SetElementOffsetFB(row.depth);
        GR_BezierPath2d path;
        path.Append(GR_Point2d(6.0, 4.0), true);
        path.Append(GR_Point2d(7.0, 4.0), true);
        EXPECT_EQ(media.IsIntersecting(0, path), row.hit);
        SP_Cube deep;
        media.GetBoundingCube(0, deep);
        ASSERT_EQ(!deep.IsEmpty(), row.seen);
        if (!row.seen)
            continue;
        deep.GetMinCorner(low);
        deep.GetMaxCorner(high);
        EXPECT_NEAR(low.m_x, 0.0f, 1e-3f);
        EXPECT_NEAR(low.m_y, 0.0f, 1e-3f);
        EXPECT_NEAR(high.m_x, 10.0f * row.scale, 1e-3f);
        EXPECT_NEAR(high.m_y, 20.0f * row.scale, 1e-3f);
    }
}
