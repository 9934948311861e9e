// Cell edits of a whole scene: 20 drawing columns of 1,000 frames, each
// showing two drawings of 10,000 strokes (500 frames each). Measured: all
// cells removed, undone and redone (the undo snapshot names the drawings and
// does not carry them); and all cells copied to a clipboard body and pasted
// after the last frame (the body carries the 40 drawings; the paste makes
// 40 copies). The peer writes the same 40 drawings' fields with QDataStream
// over a QBuffer and reads them back into fresh drawings, the work of
// carrying the drawings through bytes that the paste does besides its cells.
// Counters: bytes of the snapshot or body. Each side checks its result (the
// cells back, or the strokes read) and fails the run on a mismatch.
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_ClipBoardInfo.h"
#include "DC_RemoveCellsCommand.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "QDataStreamDrawings.h"
#include "UT_Node.h"
#include "UT_UndoRedoManager.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// The counts multiply to 20 x 2 = 40 drawings of 10 x 1000 = 10,000 strokes. kFrames must divide
// evenly by kDrawingsPerColumn: with 3 drawings each run would be 333 frames and frame 999 would
// stay without a cell.
constexpr int kColumns = 20;
constexpr int kFrames = 1000;
constexpr int kDrawingsPerColumn = 2;
constexpr int kLayers = 10;
constexpr int kStrokesPerLayer = 1000;

GR_BezierPath2d StrokePath(int seed, int layer, int i)
{
    const double x = (i % 40) * 20.0 + layer * 0.25 + seed;
    const double y = (i / 40) * 20.0 + layer * 0.25;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    if (i % 2 == 0) {
        path.Append(GR_Point2d(x + 3.0, y + 6.0), false);
        path.Append(GR_Point2d(x + 9.0, y + 6.0), false);
    }
    path.Append(GR_Point2d(x + 12.0, y + 1.0), true);
    return path;
}

// Returns a new drawing that the caller has to hand on or delete. Each layer goes in at position
// l, so the tree keeps the order of the loop.
GR_VectorDrawingObj* BuildDrawing(int seed)
{
    auto* d = new GR_VectorDrawingObj;
    for (int l = 0; l < kLayers; ++l) {
        auto* layer = new GR_Layer(d, GR_Layer::kBrush);
        d->InsertNodeAt(UT_NodePosition {0, static_cast<uint32_t>(l)}, *new GR_LayerNode(layer));
        for (int i = 0; i < kStrokesPerLayer; ++i) {
            GR_StrokeData data;
            data.m_path = StrokePath(seed, l, i);
            layer->Insert(data);
        }
    }
    return d;
}

// Follows the layer nodes upwards from the bottom one until there is no next; a drawing without
// layers gives 0, one from BuildDrawing 10,000.
size_t CountStrokes(const GR_VectorDrawingObj& drawing)
{
    size_t strokes = 0;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        strokes += node->m_layer->GetNumStrokes();
    return strokes;
}

// The animation set and scene that all three benchmarks work on. What one benchmark changes the
// next one sees, so each has to put the cells back before it ends.
struct World
{
    CAnimationSetObj set;
    CDopeSheetObj* scene = nullptr;
    std::vector<DopeSheetLevelId> levels;

    World()
    {
        AS_InstallSceneModelHooks();
        scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // The static pointer refers to a member of this object, so a World must stay at its
        // address for as long as the program uses the set.
        CAnimationSetObj::s_pAS = &set;
        for (int c = 0; c < kColumns; ++c) {
            // Ids run from 3000 to 3019. The level is built with its id and then fetched again by
            // it; the reference cast throws if the level found is of another type.
            const DopeSheetLevelId id = 3000 + c;
            scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), id));
            auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(id));
            for (int d = 0; d < kDrawingsPerColumn; ++d) {
                const DopeSheetDrawingId drawing = level.CreateDrawing();
                // The seed is different for every drawing, 0 to 39: column 3, drawing 1 gets 3 * 2
                // + 1 = 7.
                level.GetDrawing(drawing)->SetDrawingObj(BuildDrawing(c * kDrawingsPerColumn + d));
                const unsigned run = kFrames / kDrawingsPerColumn;
                // Drawing 0 fills frames 0 to 499, drawing 1 frames 500 to 999.
                level.SetCellDrawingId(drawing, unsigned(d) * run, run);
            }
            levels.push_back(id);
        }
    }

    // Selects rows top to bottom, both included, over all columns, and starts at the top left
    // cell. All(0, 999) is the whole scene, All(1000, 1000) the row just after it, where the paste
    // goes.
    AS_CellIterator All(int top, int bottom)
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        AS_CellIterator cells(scene, order);
        cells.SetSelection(top, AS_COVisIdx(3, 0), bottom, AS_COVisIdx(3, kColumns - 1));
        cells.SetCurrentPos(top, AS_COVisIdx(3, 0));
        return cells;
    }

    // The drawings' content as the levels hold it now: a paste into the
    // same levels gives the drawings new content, and its undo gives them
    // their old content back as new objects.
    std::vector<const GR_VectorDrawingObj*> Drawings()
    {
        // The pointers are borrowed from the levels. A list must be taken after the last paste or
        // undo, since those replace the objects.
        std::vector<const GR_VectorDrawingObj*> contents;
        for (DopeSheetLevelId id : levels) {
            auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(id));
            for (auto it = level.BeginDrawing(); it != level.EndDrawing(); ++it)
                contents.push_back(static_cast<const GR_VectorDrawingObj*>(it->second.GetDrawingObj()));
        }
        return contents;
    }

    // Every column's cell ids, to check that an undo put them back.
    std::vector<int32_t> Cells()
    {
        std::vector<int32_t> ids;
        for (DopeSheetLevelId id : levels) {
            auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(id));
            // Reads one frame beyond the last, 1001 ids a column and 20,020 in all, so a cell
            // wrongly left at frame 1000 shows up too.
            for (unsigned f = 0; f < unsigned(kFrames) + 1; ++f)
                ids.push_back(int32_t(level.GetCellDrawingId(f)));
        }
        return ids;
    }
};

// Built on the first call, which each benchmark makes before its timed loop, and never deleted, so
// nothing is torn down at program exit.
World& TheWorld()
{
    static World* world = new World;
    return *world;
}

// Each Execute returns the command that reverses it. The chain removes, restores, removes and
// restores again, so every iteration ends with the cells it began with and the next can start from
// them; the last command returned is never run.
void BM_RemoveUndoRedo(benchmark::State& state)
{
    World& world = TheWorld();
    const std::vector<int32_t> start = world.Cells();
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    uint32_t bytes = 0;
    for (auto _ : state) {
        DC_RemoveCellsCommand remove(&world.set, false, world.All(0, kFrames - 1), mode, 1, -1);
        std::unique_ptr<UT_Command> undo(remove.Execute());
        // Taken from the first undo command, the one holding the snapshot of the removed cells.
        bytes = undo->GetSize();
        std::unique_ptr<UT_Command> redo(undo->Execute());
        std::unique_ptr<UT_Command> again(redo->Execute());
        std::unique_ptr<UT_Command> back(again->Execute());
        state.PauseTiming();
        if (world.Cells() != start)
            state.SkipWithError("the cells did not come back");
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RemoveUndoRedo)->Unit(benchmark::kMillisecond);

void BM_CopyPaste(benchmark::State& state)
{
    World& world = TheWorld();
    uint64_t bytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<DB_MemFile> body(
            DD_DragUtil::StoreSelection(world.All(0, kFrames - 1), DD_DragMode(false), DD_DropMode()));
        bytes = body->GetLength();
        // Frames count from 0, so kFrames is the first row after the existing cells and the paste
        // overwrites none of them.
        AS_CellIterator at = world.All(kFrames, kFrames);
        unsigned height = 0;
        unsigned width = 0;
        const bool pasted = DC_ClipBoardInfo::PasteBody(
            &world.set, at, DD_DropMode::GetClipBoardDefault(), false, *body, height, width);
        state.PauseTiming();
        // Only the first column's drawing at frame 1000 is inspected, as a sample of the 40. The
        // null tests must stay ahead of the stroke count, which dereferences the drawing.
        auto& first = dynamic_cast<AS_DrawingLevelObj&>(*world.scene->GetLevelPtr(world.levels.front()));
        AS_DopeSheetDrawingObj* copy = first.GetDrawing(unsigned(kFrames));
        if (!pasted || !copy || !copy->GetDrawingObj()
            || CountStrokes(*static_cast<GR_VectorDrawingObj*>(copy->GetDrawingObj()))
                != size_t(kLayers) * kStrokesPerLayer)
            state.SkipWithError("the paste did not bring the drawings");
        // Undoing the paste frees the target rows for the next iteration. Clearing the history
        // then keeps the pasted drawings from piling up in it; both happen with the clock stopped.
        world.set.GetUndoRedoManager()->Undo();
        world.set.GetUndoRedoManager()->ClearAll();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CopyPaste)->Unit(benchmark::kMillisecond);

void BM_QDataStreamDrawingsPeer(benchmark::State& state)
{
    World& world = TheWorld();
    // Fetched here and not kept in World, because BM_CopyPaste may have replaced the drawings.
    // Nothing in the loop below changes the levels, so the pointers stay valid.
    const std::vector<const GR_VectorDrawingObj*> drawings = world.Drawings();
    uint64_t bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            out.setByteOrder(QDataStream::LittleEndian);
            // Byte order and precision must be the same for writer and reader: single precision
            // stores 4 bytes a number, and a reader expecting 8 would lose its place in the
            // stream.
            out.setFloatingPointPrecision(QDataStream::SinglePrecision);
            // The count goes first, since the reader has no other way to know how many drawings
            // follow.
            out << quint32(drawings.size());
            for (const GR_VectorDrawingObj* drawing : drawings) {
                WriteDrawing(out, *drawing);
            }
        }
        bytes = uint64_t(data.size());
        std::vector<std::unique_ptr<GR_VectorDrawingObj>> read;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QDataStream in(&buffer);
            in.setByteOrder(QDataStream::LittleEndian);
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            quint32 count = 0;
            in >> count;
            for (quint32 d = 0; d < count; ++d) {
                auto drawing = std::make_unique<GR_VectorDrawingObj>();
                ReadDrawing(in, *drawing);
                read.push_back(std::move(drawing));
            }
        }
        state.PauseTiming();
        // Sizes are compared first, so front() is reached only when as many drawings were read as
        // written. Of the strokes only the first drawing's are counted.
        if (read.size() != drawings.size() || CountStrokes(*read.front()) != CountStrokes(*drawings.front()))
            state.SkipWithError("the drawings read back differ");
        // Emptied while the clock is stopped, so deleting 40 drawings is not part of the measured
        // time.
        read.clear();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_QDataStreamDrawingsPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
