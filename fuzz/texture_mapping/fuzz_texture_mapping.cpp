// A "Doodlet Texture Mapping 1.0" clipboard body pasted onto a chosen zone
// by the texture tool. The first byte picks the zone's fill (a texture, a
// linear or a radial gradient); the rest is the body. The paste must either
// be refused, leaving the zone's matrix bit for bit and the history empty,
// or place exactly the six numbers of the body as a finite matrix that can
// be inverted, as one undo step that gives the old matrix back. Anything
// else, a crash or an exception, is a finding.
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BM_PixelMap.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DT_BareTwin.h"
#include "DT_DrawingToolManager.h"
#include "DT_EditTransformTool.h"
#include "DT_SelectionManipulator.h"
#include "DT_ToolContext.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "UT_UndoRedoManager.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kScene = 1;
constexpr int kInk = 3001;
// Indexed by the first input byte modulo 3, so a byte of 4 picks entry 1, the linear gradient 102.
// The World constructor registers a colour under each of these ids: entry 0 as the texture, 1 as
// the linear and 2 as the radial gradient. The order here and there must agree.
constexpr int kFills[] = {104, 102, 103};

// Returns the first contour that is not an outline and holds the point under the non-zero rule, or
// null when there is none. The layer keeps the contour, so the pointer is good only while that
// layer object lives.
GR_Contour* ZoneAt(const GR_Layer& layer, double x, double y)
{
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour() && (*it)->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero, nullptr))
            return *it;
    return nullptr;
}

// Being noreturn, it lets the checks below go on without an else: after the "no zone" test, for
// instance, zone is known not to be null.
[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// Compares raw bytes, not values: 0.0 and -0.0 count as different, and a NaN equals another with
// the same bits. That is what "bit for bit" needs.
bool Same(const GR_Matrix2x3& a, const GR_Matrix2x3& b)
{
    return std::memcmp(&a, &b, sizeof(GR_Matrix2x3)) == 0;
}

// The six numbers a sound body carries, read as the tool reads them.
bool Expected(const uint8_t* data, size_t size, GR_Matrix2x3& matrix)
{
    // A failed read ends in false, and the matrix may by then be partly filled. Callers must test
    // the result before they look at it.
    try {
        DB_BufferFile file;
        file.SetBuffer(const_cast<unsigned char*>(data), uint32_t(size), false);
        CPersistentStore store(file, true);
        UT_String tag;
        int32_t present = 0;
        store >> tag >> present;
        store >> matrix.m_xAxis.m_x >> matrix.m_xAxis.m_y >> matrix.m_yAxis.m_x >> matrix.m_yAxis.m_y
            >> matrix.m_origin.m_x >> matrix.m_origin.m_y;
        // The tag and the flag are judged only after all six numbers were read, so a body with the
        // right tag that makes a read throw is still unsound. Bytes left over after the sixth
        // number are not looked at.
        return tag == UT_String(u"kvo/texturematrix") && present == 1;
    } catch (...) {
        return false;
    }
}

// A scene with one vector level, one drawing and a square zone, with the texture tool selected.
// Member order matters: m_set is declared first and so destroyed last, after the manager and the
// graphic operations that were given pointers into it.
struct World
{
    CAnimationSetObj m_set;
    BareTwin m_twin;
    std::unique_ptr<DT_DrawingToolManager> m_manager;
    CGraphicOps m_ops;

    World()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // A process-wide pointer to a member of this object, so only one World may exist at a
        // time. The destructor clears it.
        CAnimationSetObj::s_pAS = &m_set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(kInk));
        const DopeSheetDrawingId id = level.CreateDrawing(UT_String("1"));
        level.GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
        level.SetCellDrawingId(id, 0, 1);
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, kInk);
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.SetSelection(0, column, 0, column);
        cells.SetCurrentPos(0, column);

        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        // All three colours take the style the new palette already has as current.
        const CM_StyleId style = palette->GetCurrentStyleId();
        palette->AddColor(new CM_Color(style, UT_String(u"linear"), CM_Color::kLinearGradient, kFills[1], true));
        palette->AddColor(new CM_Color(style, UT_String(u"radial"), CM_Color::kRadialGradient, kFills[2], true));
        palette->AddColor(new CM_Texture(style, UT_String(u"tiles"), new BM_PixelMapBgra32(8, 2), true, kFills[0]));
        m_set.GetMainPaletteList()->Insert(palette.release(), 0);

        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        // The manager and its twin point at each other; the destructor has to undo this link
        // before the manager goes.
        m_manager->SetTwinToolManager(&m_twin);
        m_twin.SetTwinToolManager(m_manager.get());
        AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
        m_manager->SetCurrentToolManager(true);
        m_manager->SelectTool(DT_DrawingToolManager::kEditTextureTool);
        m_ops.AttachPalettes(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        Context().SetGrOps(&m_ops);

        auto* square = new GR_StrokeData;
        // A closed ring: the fifth point repeats the first. It spans 0 to 100 both ways, so (50,
        // 50), where Zone() looks, is its centre.
        for (const GR_Point2d& p : {GR_Point2d(0, 0), {100, 0}, {100, 100}, {0, 100}, GR_Point2d(0, 0)})
            square->m_path.Append(p, true);
        square->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(0), 2.0f);
        std::vector<GR_StrokeData*> strokes {square};
        SafeCurrentDrawingAccess(Context()).CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
    }
    ~World()
    {
        // The twin lets go of the manager first. The manager is then reset by hand, because its
        // context holds the address of m_ops, which is declared later and would otherwise be
        // destroyed before it.
        m_twin.SetTwinToolManager(nullptr);
        m_manager.reset();
        CAnimationSetObj::s_pAS = nullptr;
    }
    DT_ToolContext& Context() { return *m_manager->GetCurrentToolContext(); }
    DT_EditTransformTool& Tool()
    {
        return dynamic_cast<DT_EditTransformTool&>(*m_manager->GetTool(1, DT_DrawingToolManager::kEditTextureTool));
    }
    // Looked up afresh: undo replaces the layer objects.
    GR_Contour* Zone()
    {
        // Null when the current drawing is not a vector drawing, has no layer 0, or has no zone
        // around the centre.
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(Context().GetDrawingObj());
        GR_Layer* layer = drawing ? drawing->GetLayerAt(0u) : nullptr;
        return layer ? ZoneAt(*layer, 50, 50) : nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does. It
    // is made once per process, while the World is rebuilt for each input and carries nothing
    // over.
    static int argc = 1;
    static char name[] = "fuzz_texture_mapping";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;

    World world;
    GR_Contour* zone = world.Zone();
    if (!zone)
        Finding("no zone");
    // Axes of length 25 around the centre of the square: the point (1, 0) goes to (75, 50).
    const GR_Matrix2x3 start({25, 0}, {0, 25}, {50, 50});
    UT_SharedPtr<GR_Color> fill(new GR_Color(CM_ColorId_t(kFills[data[0] % 3]), start));
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(world.Context());
    access.BeginOperations(GR_DrawingAccess::kTopological);
    access.SetContourAndChildrenColor(zone, fill);
    access.EndOperations(true);
    UT_UndoRedoManager& history = *world.m_set.GetUndoRedoManager();
    // Drops whatever the setup recorded. Only then does an empty undo list mean that the paste
    // left no step, and only then does one Undo() concern the paste alone.
    history.ClearAll();
    zone = world.Zone();
    world.Tool().SelectContour(zone);
    if (!world.Tool().SelectionExist())
        Finding("no handles");

    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(body), uint32_t(length), false);
    CPersistentStore store(file, true);
    const bool pasted = world.Tool().AddFromStore(store);
    GR_Contour* after = world.Zone();
    // If the zone or its colour is gone, a default matrix takes its place in the comparisons
    // below.
    const GR_Matrix2x3 placed
        = after && after->GetInsideColor() ? after->GetInsideColor()->GetMatrix() : GR_Matrix2x3();
    GR_Matrix2x3 expected;
    // The order counts: the matrix is examined only once Expected has filled it completely.
    const bool sound = Expected(body, length, expected) && DT_IsUsableTransformation(expected);
    if (pasted != sound)
        Finding(pasted ? "an unsound body was pasted" : "a sound body was refused");
    if (!pasted) {
        if (!Same(placed, start) || !history.IsUndoListEmpty())
            Finding("a refused paste changed the zone or the history");
        return 0;
    }
    if (!Same(placed, expected) || !DT_IsUsableTransformation(placed))
        Finding("the zone does not hold the pasted matrix");
    // A body equal to the starting matrix changes nothing, so no undo step is demanded for it.
    if (!Same(expected, start)) {
        if (!history.Undo())
            Finding("no undo step");
        GR_Contour* undone = world.Zone();
        if (!undone || !undone->GetInsideColor() || !Same(undone->GetInsideColor()->GetMatrix(), start))
            Finding("undo did not give the old matrix back");
    }
    return 0;
}
