// The select tool's two hot paths over many strokes.
//
// Rubber band: the strokes a dragged rectangle selects out of 5,000 straight
// strokes, one in each cell of a grid (an end inside or crossing the
// rectangle, through the drawing's spatial index), against
// QGraphicsScene::items(path, Qt::IntersectsItemShape) of the same
// rectangle over the same segments as QGraphicsPathItems without a pen (so
// that an item's shape is its segment). Both must find the same strokes.
//
// Clipboard: 1,000 selected strokes of four points each. Copy: written as the
// clipboard record (from the selection, as the select tool copies) against
// QDataStream writing the same fields of the same strokes (style, two colour
// references, stops and path). Reading: the record read whole and checked
// against QDataStream reading them. Paste: the whole paste (read, check,
// move, a new layer through the drawing access, one undo step) against
// QDataStream reading and the same new layer made through a drawing access.
// Each side must give back every point.

#include <benchmark/benchmark.h>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_SelectToolClipboard.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "QDataStreamDrawings.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Strokes of both halves share this style, so neither the rubber band nor the clipboard figures
// vary with line type, colour or thickness.
const GR_LineStyle kInk(GR_LineStyle::kThickLine, CM_ColorId_t(1), 2.0f);

QApplication& Application()
{
    // A platform already chosen in the environment is kept. The variable has to be set before the
    // QApplication is constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv for as long as it lives, so these are statics
    // and not locals of the first call.
    static int argc = 1;
    static char name[] = "bench_select_tool";
    static char* argv[] = {name, nullptr};
    // Created on the first call and never deleted, so no Qt object can outlive it at exit. Later
    // calls return the same one, since Qt allows only one per process.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// ---------------------------------------------------------------------------
// Rubber band

struct Band
{
    // Fills both sides from the same numbers: stroke i of the drawing and item i of the scene have
    // the same two ends, and starts[i] keeps the first of them. The query rectangles come last,
    // once the height of the grid is known.
    Band()
        : access(nullptr)
    {
        access.SetCurrentDrawing(&drawing);
        // The fixed seed gives a build the same strokes and rectangles on every run, so figures of
        // separate runs can be compared.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> inCell(1, 8);
        const int count = BenchSize(5000, 1000);
        std::vector<GR_StrokeData*> data;
        for (int i = 0; i < count; ++i) {
            // One segment in each 10-unit cell of a 100-column grid, so that
            // no two cross (the drawing would split them); ends on half
            // units, so that both sides see exactly the same ends.
            const double x = (i % 100) * 10.0 + 0.5;
            // Stroke 250, for example, is in column 50 and row 2, with its cell at (500.5, 20.5)
            // and its ends between 501.5 and 508.5 across and 21.5 and 28.5 down. Offsets of 1 to
            // 8 leave at least 3 units between the segments of neighbouring cells.
            const double y = (i / 100) * 10.0 + 0.5;
            const GR_Point2d a(x + inCell(random), y + inCell(random));
            GR_Point2d b(x + inCell(random), y + inCell(random));
            // Two equal draws would make a stroke without length. The end then moves one unit
            // sideways and stays in the cell: from offset 1 it goes to 2, from any other offset
            // one down.
            if (b == a)
                b.m_x = a.m_x == x + 1 ? a.m_x + 1 : a.m_x - 1;
            auto* stroke = new GR_StrokeData;
            stroke->m_path.Append(a, true);
            stroke->m_path.Append(b, true);
            stroke->m_lineStyle = kInk;
            data.push_back(stroke);
            QPainterPath path(QPointF(a.m_x, a.m_y));
            path.lineTo(QPointF(b.m_x, b.m_y));
            auto* item = new QGraphicsPathItem(path);
            item->setPen(Qt::NoPen);
            // The item carries its stroke number under key 0. Peer() uses it as the index into
            // starts, so items and starts must be filled in the same order.
            item->setData(0, i);
            scene.addItem(item);
            starts.push_back(a);
        }
        // The drawing is still empty, so there is no layer to name as the one below. Without the
        // strokes there is nothing to measure, hence the abort.
        if (!access.CreateLayerAbove(data, GR_Layer::kLine, nullptr))
            std::abort();
        // Rectangles of 50 to 250 units over the grid, their sides a
        // quarter unit off the whole units.
        std::uniform_real_distribution<double> where(0.0, 1.0);
        std::uniform_real_distribution<double> side(50.0, 250.0);
        // This is the height of the grid in drawing units, not a number of rows: 5,000 strokes
        // give 500, 1,000 strokes give 100.
        const double rows = std::ceil(count / 100.0) * 10.0;
        for (int i = 0; i < 32; ++i) {
            const double x = std::floor(where(random) * 800.0) + 0.25;
            // With 1,000 strokes the height less 100 is zero, and the maximum of 1 then puts every
            // rectangle's top at 0.25. With 5,000 strokes the tops run from 0.25 to 399.25.
            const double y = std::floor(where(random) * std::max(rows - 100.0, 1.0)) + 0.25;
            // The sizes are rounded down to whole units, so the far sides also end in .25. Stroke
            // ends lie on .5, so no end ever falls exactly on a side, where the two libraries
            // could judge differently. A rectangle may reach past the grid.
            bands.push_back({x, y, x + std::floor(side(random)), y + std::floor(side(random))});
        }
        QCoreApplication::processEvents();
        // QGraphicsScene puts off indexing new items. Handling the pending events and asking once
        // gets that work done here, so that no timed query pays for it.
        scene.items(QRectF(0, 0, 1, 1));
    }

    struct Rect
    {
        double left, top, right, bottom;
    };
    static GR_BezierPath2d OurPath(const Rect& r)
    {
        GR_BezierPath2d path;
        // The first corner is repeated as a fifth point to close the outline; addRect closes the
        // peer's by itself.
        for (const GR_Point2d& p : {GR_Point2d(r.left, r.top), GR_Point2d(r.right, r.top),
                 GR_Point2d(r.right, r.bottom), GR_Point2d(r.left, r.bottom), GR_Point2d(r.left, r.top)})
            path.Append(p, true);
        return path;
    }
    static QPainterPath PeerPath(const Rect& r)
    {
        QPainterPath path;
        path.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
        return path;
    }
    // The first points of the strokes ours selects, sorted.
    std::vector<std::pair<double, double>> Ours(const Rect& r) const
    {
        GR_DrawingAccess::StrokeSet strokes;
        access.GetIntersectingVectorStroke(OurPath(r), strokes, false);
        std::vector<std::pair<double, double>> found;
        // A first point identifies its stroke, since each stroke has a cell to itself. Half units
        // of this size are exact in float and double alike, so the points can be compared with ==
        // later.
        for (const GR_VectorStroke* stroke : strokes)
            found.emplace_back(stroke->GetPath().GetPoint(0).m_x, stroke->GetPath().GetPoint(0).m_y);
        // The stroke set and the scene return their finds in unrelated orders. Sorting both lists
        // lets BandsAgree compare them directly.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::pair<double, double>> Peer(const Rect& r) const
    {
        std::vector<std::pair<double, double>> found;
        for (const QGraphicsItem* item : scene.items(PeerPath(r), Qt::IntersectsItemShape)) {
            const GR_Point2d& a = starts[size_t(item->data(0).toInt())];
            found.emplace_back(a.m_x, a.m_y);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The application comes before the scene.
    QApplication& application = Application();
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access;
    QGraphicsScene scene;
    // Indexed by stroke number, the value each scene item keeps under key 0.
    std::vector<GR_Point2d> starts;
    std::vector<Rect> bands;
};

// Built by the first benchmark that asks for it, ahead of that benchmark's loop, and then shared
// and kept until the process ends.
Band& TheBand()
{
    static Band* band = new Band;
    return *band;
}

// Runs every rectangle through both sides before anything is timed. On a difference it marks the
// benchmark as failed and returns false, and the caller must then leave without entering its loop.
bool BandsAgree(benchmark::State& state)
{
    Band& band = TheBand();
    size_t total = 0;
    for (const Band::Rect& r : band.bands) {
        const auto ours = band.Ours(r);
        if (ours != band.Peer(r)) {
            state.SkipWithError("the two sides select different strokes");
            return false;
        }
        total += ours.size();
    }
    state.counters["selected_per_band"] = double(total) / double(band.bands.size());
    return true;
}

void BM_Ours_RubberBand(benchmark::State& state)
{
    Band& band = TheBand();
    if (!BandsAgree(state))
        return;
    size_t i = 0;
    for (auto _ : state) {
        GR_DrawingAccess::StrokeSet strokes;
        // Building the path is timed on both sides. The index wraps, so after the 32nd rectangle
        // the first comes round again and the average covers all sizes and places.
        band.access.GetIntersectingVectorStroke(Band::OurPath(band.bands[i++ % band.bands.size()]), strokes, false);
        benchmark::DoNotOptimize(strokes.size());
    }
}

void BM_Peer_QGraphicsSceneItems(benchmark::State& state)
{
    Band& band = TheBand();
    if (!BandsAgree(state))
        return;
    size_t i = 0;
    for (auto _ : state) {
        const QList<QGraphicsItem*> items
            = band.scene.items(Band::PeerPath(band.bands[i++ % band.bands.size()]), Qt::IntersectsItemShape);
        benchmark::DoNotOptimize(items.size());
    }
}

// Each of our benchmarks is registered directly before its peer, and the report lists them in that
// order.
BENCHMARK(BM_Ours_RubberBand);
BENCHMARK(BM_Peer_QGraphicsSceneItems);

// ---------------------------------------------------------------------------
// Clipboard

constexpr int32_t kScene = 1;
constexpr int32_t kInkLevel = 3001;

// An animation set with one scene and one drawing level. Frame 0 holds the 1,000 source strokes,
// all selected; frame 1 holds an empty drawing that receives the pastes. The clipboard benchmarks
// share it, so each must leave frame 0 current and frame 1 empty.
struct Clip
{
    Clip()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // This static holds a plain pointer to a member. It stays valid because TheClip never
        // deletes the fixture.
        CAnimationSetObj::s_pAS = &set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInkLevel));
        // Casting to a reference throws if the level is not a drawing level, so a wrong setup
        // stops here and not at a null pointer later.
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(kInkLevel));
        for (unsigned frame = 0; frame < 2; ++frame) {
            const DopeSheetDrawingId id = level.CreateDrawing(UT_String(frame ? "2" : "1"));
            level.GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
            level.SetCellDrawingId(id, frame, 1);
        }
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.Initialize(scene, scene->GetSPCompositionOrder());
        // MoveTo needs this column, so it must be found before the first move below.
        column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, kInkLevel);
        manager = std::make_unique<DT_DrawingToolManager>(&set);
        // Frame 0 has to be current before the drawing access is fetched further down, as the
        // strokes are created in the current drawing.
        MoveTo(0);
        context = manager->GetVectorContext();

        std::mt19937 random(11);
        std::uniform_real_distribution<double> where(0.0, 1000.0);
        std::uniform_real_distribution<double> bend(-20.0, 20.0);
        std::vector<GR_StrokeData*> data;
        for (int i = 0; i < 1000; ++i) {
            auto* stroke = new GR_StrokeData;
            const GR_Point2d a(where(random), where(random));
            stroke->m_path.Append(a, true);
            // Each offset is taken from the first point and not from the point before. A stroke
            // starting at (500, 300) therefore stays between 480 and 520 across and 280 and 320
            // down.
            stroke->m_path.Append(a + GR_Vector2d(bend(random), bend(random)), false);
            stroke->m_path.Append(a + GR_Vector2d(bend(random), bend(random)), false);
            stroke->m_path.Append(a + GR_Vector2d(bend(random), bend(random)), true);
            stroke->m_lineStyle = kInk;
            data.push_back(stroke);
        }
        GR_DrawingAccess& access = context->GetCurrentDrawingAccess();
        layer = access.CreateLayerAbove(data, GR_Layer::kLine, nullptr);
        if (!layer)
            std::abort();
        selection.AddToSelection(*layer);
        // The fixture's own edits leave the undo history, so the paste benchmark finds only its
        // own step there.
        set.GetUndoRedoManager()->ClearAll();
    }

    void MoveTo(int frame)
    {
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.SetSelection(frame, column, frame, column);
        cells.SetCurrentPos(frame, column);
        // Observers are told last, when both the selection and the current position already name
        // the new cell.
        cells.UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
    }
    // A new record, as each copy puts a new one on the clipboard.
    std::unique_ptr<DB_MemFile> Copy()
    {
        auto file = std::make_unique<DB_MemFile>();
        CPersistentStore store(*file, true);
        // Colours are written relative to this palette list and scene. The paste sets the same
        // pair on its store before reading.
        store.SetColorContext(set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        if (!DT_SelectToolClipboard::Copy(*context, selection, store))
            std::abort();
        return file;
    }
    // The reference value for the clipboard checks: x plus y over all points of the source layer.
    // What is read back is summed the same way and compared through Close.
    double PointSum() const
    {
        double sum = 0.0;
        for (const GR_VectorStroke* stroke : *layer)
            for (unsigned i = 0; i < stroke->GetPath().GetNumPoints(); ++i)
                sum += stroke->GetPath().GetPoint(i).m_x + stroke->GetPath().GetPoint(i).m_y;
        return sum;
    }

    // Declared first, so that the QApplication exists before the animation set and the tool
    // manager are constructed.
    QApplication& application = Application();
    CAnimationSetObj set;
    AS_COVisIdx column;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    // Not owned here: the layer belongs to the drawing of frame 0. Pastes go to the other drawing,
    // so the pointer stays good from one benchmark to the next.
    GR_Layer* layer = nullptr;
    DT_DrawingSelection selection;
};

Clip& TheClip()
{
    static Clip* clip = new Clip;
    return *clip;
}

double RecordSum(const DT_SelectToolClipboard::Record& record)
{
    double sum = 0.0;
    for (const auto& [position, container] : record.m_layers)
        for (const GR_StrokeData* data : container.m_strokes)
            for (unsigned i = 0; i < data->m_path.GetNumPoints(); ++i)
                sum += data->m_path.GetPoint(i).m_x + data->m_path.GetPoint(i).m_y;
    return sum;
}

// QDataStream writes no field names or types, so the readers must take the same fields in the same
// order and widths. In single precision a stroke needs 27 bytes before its path: 1 for the line
// type, 4 thickness, 8 colour, 12 for the two references and 2 for the stops.
void WritePeer(QDataStream& out, const GR_Layer& layer)
{
    out << qint16(layer.GetLayerType()) << quint32(layer.GetNumStrokes());
    for (const GR_VectorStroke* stroke : layer) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        out << quint8(style.GetLineType()) << style.GetRawThickness() << qint64(style.GetColorID().GetValue());
        // The two colour references a record holds, none for a line.
        out << qint16(0) << quint32(0) << qint16(0) << quint32(0);
        out << stroke->GetHeadStop() << stroke->GetTailStop();
        WritePath(out, stroke->GetPath());
    }
}

double ReadPeer(QDataStream& in, std::vector<GR_StrokeData>& strokes)
{
    qint16 type = 0;
    quint32 count = 0;
    in >> type >> count;
    // Sets every element back to a default stroke, so a vector reused over many iterations never
    // adds to the paths of the previous read.
    strokes.assign(count, GR_StrokeData());
    double sum = 0.0;
    for (GR_StrokeData& data : strokes) {
        quint8 lineType = 0;
        float thickness = 0;
        qint64 colour = 0;
        // Both colour references are read into the same two variables and dropped. They must still
        // be read to reach the stops behind them.
        qint16 marker = 0;
        quint32 index = 0;
        bool head = false;
        bool tail = false;
        in >> lineType >> thickness >> colour >> marker >> index >> marker >> index >> head >> tail;
        data.m_lineStyle = GR_LineStyle(static_cast<GR_LineStyle::LineType>(lineType), CM_ColorId_t(colour), thickness);
        data.m_headStop = head;
        data.m_tailStop = tail;
        ReadPath(in, data.m_path);
        for (unsigned i = 0; i < data.m_path.GetNumPoints(); ++i)
            sum += data.m_path.GetPoint(i).m_x + data.m_path.GetPoint(i).m_y;
    }
    return sum;
}

// Points are stored as floats on both sides.
bool Close(double a, double b)
{
    // The tolerance is relative for large sums and fixed at 0.001 for small ones. A sum near
    // 4,000,000, about what 4,000 points between 0 and 1,000 give, may differ by 4,000.
    return std::abs(a - b) <= 1e-3 * std::max(1.0, std::abs(b));
}

QByteArray PeerBytes(const GR_Layer& layer)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Makes every floating-point value 32 bits wide. A reader without the same setting would take
    // 64 bits for each and lose its place in the bytes.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    WritePeer(out, layer);
    return bytes;
}

void BM_Ours_Copy(benchmark::State& state)
{
    Clip& clip = TheClip();
    std::unique_ptr<DB_MemFile> file;
    for (auto _ : state)
        file = clip.Copy();
    // Copy leaves the file positioned behind what it wrote, so it is rewound before reading. Only
    // the record of the last iteration is checked, outside the timing.
    file->Reset();
    CPersistentStore store(*file, true);
    DT_SelectToolClipboard::Record record;
    if (!DT_SelectToolClipboard::ReadRecord(record, store) || !Close(RecordSum(record), clip.PointSum()))
        state.SkipWithError("the record does not give the strokes back");
    state.counters["bytes"] = double(file->GetLength());
}

void BM_Peer_QDataStreamWrite(benchmark::State& state)
{
    Clip& clip = TheClip();
    QByteArray bytes;
    for (auto _ : state) {
        // Clearing a QByteArray also gives up its storage, so each iteration grows it from
        // nothing, as each of our copies starts with a new file.
        bytes.clear();
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        WritePeer(out, *clip.layer);
    }
    std::vector<GR_StrokeData> strokes;
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    if (!Close(ReadPeer(in, strokes), clip.PointSum()))
        state.SkipWithError("the bytes do not give the strokes back");
    state.counters["bytes"] = double(bytes.size());
}

// Reading the record whole and checked, as the paste does first.
void BM_Ours_ReadRecord(benchmark::State& state)
{
    Clip& clip = TheClip();
    const std::unique_ptr<DB_MemFile> body = clip.Copy();
    DB_MemFile& file = *body;
    double sum = 0.0;
    for (auto _ : state) {
        // The read before left the file at its end; every iteration has to start again from the
        // first byte.
        file.Reset();
        CPersistentStore store(file, true);
        DT_SelectToolClipboard::Record record;
        // SkipWithError only records the failure and does not leave the loop, so the function
        // returns itself.
        if (!DT_SelectToolClipboard::ReadRecord(record, store)) {
            state.SkipWithError("the record was refused");
            return;
        }
        // Summing belongs to the timed work on both sides, since ReadPeer also adds up the points
        // as it reads.
        sum = RecordSum(record);
    }
    if (!Close(sum, clip.PointSum()))
        state.SkipWithError("the points read differ from the strokes");
}

void BM_Peer_QDataStreamRead(benchmark::State& state)
{
    Clip& clip = TheClip();
    const QByteArray bytes = PeerBytes(*clip.layer);
    std::vector<GR_StrokeData> strokes;
    double sum = 0.0;
    for (auto _ : state) {
        QDataStream in(bytes);
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        sum = ReadPeer(in, strokes);
    }
    if (!Close(sum, clip.PointSum()))
        state.SkipWithError("the points read differ from the strokes");
}

// The whole paste into the other drawing (read, check, move, a new layer
// built through the drawing access under one undo step), undone outside
// the timing.
void BM_Ours_Paste(benchmark::State& state)
{
    Clip& clip = TheClip();
    const std::unique_ptr<DB_MemFile> body = clip.Copy();
    DB_MemFile& file = *body;
    // The record was copied while frame 0 was current. Moving to frame 1 only now makes the paste
    // land in the empty drawing and leaves the source strokes as they are.
    clip.MoveTo(1);
    UT_UndoRedoManager& undo = *clip.set.GetUndoRedoManager();
    for (auto _ : state) {
        file.Reset();
        CPersistentStore store(file, true);
        store.SetColorContext(clip.set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        if (!DT_SelectToolClipboard::Paste(*clip.context, store, UT_Rect(0, 0, 1000, 1000))) {
            state.SkipWithError("the paste was refused");
            // Leaves the loop but not the function, so that the move back to frame 0 at the end
            // still takes place.
            break;
        }
        state.PauseTiming();
        const auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(clip.context->GetDrawingObj());
        // The drawing was empty before the paste, so the new layer is the one at index 0.
        const GR_Layer* pasted = drawing ? drawing->GetLayerAt(0u) : nullptr;
        if (!pasted || pasted->GetNumStrokes() != clip.layer->GetNumStrokes())
            state.SkipWithError("the pasted layer lacks strokes");
        // Takes the pasted layer out again, so every paste meets an empty drawing. Clearing the
        // history must come second: it drops the step left for redo, and done first it would leave
        // nothing to undo.
        undo.Undo();
        undo.ClearAll();
        state.ResumeTiming();
    }
    // The context is shared, and a later Copy expects the frame of the selected strokes to be
    // current.
    clip.MoveTo(0);
}

// The peer's paste: the strokes read from its bytes and put into a new
// layer of a drawing through a drawing access, as ours does.
void BM_Peer_QDataStreamPaste(benchmark::State& state)
{
    Clip& clip = TheClip();
    const QByteArray bytes = PeerBytes(*clip.layer);
    for (auto _ : state) {
        // Our paste goes into a drawing that already exists, so making the peer's drawing and
        // access is kept out of the timing.
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        state.ResumeTiming();
        QDataStream in(bytes);
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        qint16 type = 0;
        quint32 count = 0;
        in >> type >> count;
        std::vector<GR_StrokeData*> data;
        data.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            // ReadPeer is not used here: CreateLayerAbove takes pointers to separately allocated
            // strokes, and no sum is wanted in the timed part.
            auto* stroke = new GR_StrokeData;
            quint8 lineType = 0;
            float thickness = 0;
            qint64 colour = 0;
            qint16 marker = 0;
            quint32 index = 0;
            bool head = false;
            bool tail = false;
            in >> lineType >> thickness >> colour >> marker >> index >> marker >> index >> head >> tail;
            stroke->m_lineStyle
                = GR_LineStyle(static_cast<GR_LineStyle::LineType>(lineType), CM_ColorId_t(colour), thickness);
            stroke->m_headStop = head;
            stroke->m_tailStop = tail;
            ReadPath(in, stroke->m_path);
            data.push_back(stroke);
        }
        const GR_Layer* layer = access.CreateLayerAbove(data, GR_Layer::LayerType(type), nullptr);
        state.PauseTiming();
        if (!layer || layer->GetNumStrokes() != clip.layer->GetNumStrokes())
            state.SkipWithError("the peer's layer lacks strokes");
        // Frees the drawing while the timer is stopped. Left to the end of the scope, that would
        // happen after ResumeTiming and count as paste time.
        drawing.reset();
        state.ResumeTiming();
    }
}

// Any of these can be run alone through a filter, as each obtains the fixture itself and makes its
// own record or bytes.
BENCHMARK(BM_Ours_Copy);
BENCHMARK(BM_Peer_QDataStreamWrite);
BENCHMARK(BM_Ours_ReadRecord);
BENCHMARK(BM_Peer_QDataStreamRead);
BENCHMARK(BM_Ours_Paste);
BENCHMARK(BM_Peer_QDataStreamPaste);

} // namespace

// The generated main creates no QApplication, which is why both fixtures obtain it themselves.
BENCHMARK_MAIN();
