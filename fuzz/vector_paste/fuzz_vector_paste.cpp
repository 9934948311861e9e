// A vector clipboard body from any process pasted with the select tool into
// a drawing of two layers (one inside a group) and a text layer, over the
// scene's palette list. The first byte picks the form: even, the current
// "Doodlet Vector 1.0" record; odd, the old "Kelvaro Vector" one, read as
// version 51; the rest is the body. Rule: a refused paste, and an accepted
// one that brings nothing (only layers without strokes, which the paste
// drops), leaves the drawing, the palette list and the undo history byte for
// byte as they were; any other accepted one is one undo step that gives the
// drawing back byte for byte (the palette colours it brought back are a step
// before it).
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDrawTool.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_Node.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kScene = 1;
constexpr int32_t kInk = 3001;
constexpr int32_t kOldVersion = 51;

void PutLayer(GR_VectorDrawingObj& drawing, const UT_NodePosition& position, double x)
{
    auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kPen));
    drawing.InsertNodeAt(position, *node);
    GR_StrokeData data;
    data.m_path.Append(GR_Point2d(x, 0), true);
    data.m_path.Append(GR_Point2d(x + 5, 1), true);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    node->m_layer->Insert(data);
}

template <class Object> std::vector<unsigned char> Bytes(const Object& object)
{
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        object.Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

struct World
{
    World()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_vector_paste";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(kInk));
        const DopeSheetDrawingId id = level.CreateDrawing(UT_String("1"));
        drawing = new GR_VectorDrawingObj;
        level.GetDrawing(id)->SetDrawingObj(drawing);
        level.SetCellDrawingId(id, 0, 1);
        PutLayer(*drawing, {0, 0}, 10);
        drawing->InsertNodeAt({0, 1}, *new UT_Node);
        PutLayer(*drawing, {0, 1, 0}, 20);
        drawing->InsertTextNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer));

        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.Initialize(scene, scene->GetSPCompositionOrder());
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, kInk);
        cells.SetSelection(0, column, 0, column);
        cells.SetCurrentPos(0, column);
        manager = std::make_unique<DT_DrawingToolManager>(&set);
        cells.UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
        manager->SelectTool(DT_DrawingToolManager::kSelectTool);
        tool = manager->GetTool(1, DT_DrawingToolManager::kSelectTool);
        if (!tool)
            std::abort();
    }

    CAnimationSetObj set;
    GR_VectorDrawingObj* drawing = nullptr;
    std::unique_ptr<DT_DrawingToolManager> manager;
    CDrawTool* tool = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static World world;
    CM_PaletteList& palettes = *world.set.GetMainPaletteList();
    UT_UndoRedoManager& undo = *world.set.GetUndoRedoManager();
    const std::vector<unsigned char> drawing = Bytes(*world.drawing);
    const std::vector<unsigned char> colours = Bytes(palettes);

    DB_BufferFile body;
    body.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(body, true);
    if (data[0] & 1)
        store.SetFileVersion(kOldVersion);
    store.SetColorContext(&palettes, AS_DopeSheetId(kScene));
    const bool pasted = world.tool->AddFromStore(store);

    if (!pasted || undo.IsUndoListEmpty()) {
        if (Bytes(*world.drawing) != drawing || Bytes(palettes) != colours || !undo.IsUndoListEmpty())
            std::abort();
        return 0;
    }
    // The colours a paste brings back to the palettes are a step of their
    // own, before the paste's.
    if (!undo.Undo() || Bytes(*world.drawing) != drawing)
        std::abort();
    undo.ClearAll();
    return 0;
}
