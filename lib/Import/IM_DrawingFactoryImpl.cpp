/*
 * Lets an import plug-in build vector drawings through opaque handles, then places the finished
 * drawings in cells with undo steps. ImportDrawingsFromList sends ai and pdf files to the built-in
 * reader and the rest to RunImporter, which creates a factory per file. Within a factory,
 * BeginDrawing must come first, since strokes and layers are refused without a current drawing.
 * Colours, line style and path gather in m_strokeData until InsertStroke adds them to a layer, and
 * EndDrawing moves the drawing to the finished list. Edits go through m_access inside a batch,
 * opened on demand if the plug-in has not opened one.
 */
#include "IM_DrawingFactoryImpl.h"

#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "DC_CreateCellsCommand.h"
#include "DC_RemoveDrawingCommand.h"
#include "DD_DropMode.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "IM_FrameworkImpl.h"
#include "IM_IllustratorAi.h"
#include "IM_MessageHandlerImpl.h"
#include "IM_PaletteManagerImpl.h"
#include "IM_Strings.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <cmath>
#include <set>

namespace {

// Takes a void pointer so that colour, gradient and texture handles can share it. The cast adjusts
// nothing, so the handle must have been made from a CM_BaseColorObj pointer and not from a pointer
// to a derived class.
const CM_BaseColorObj* imdfColour(const void* handle)
{
    return static_cast<const CM_BaseColorObj*>(handle);
}

GR_Layer* imdfLayer(SDK_LayerID* layer)
{
    return reinterpret_cast<GR_Layer*>(layer);
}

GR_VectorStroke* imdfStroke(SDK_StrokeID* stroke)
{
    return reinterpret_cast<GR_VectorStroke*>(stroke);
}

SDK_StrokeID* imdfHandle(GR_VectorStroke* stroke)
{
    return reinterpret_cast<SDK_StrokeID*>(stroke);
}

GR_Matrix2x3 imdfMatrix(const SDK_Matrix2x3& m)
{
    return GR_Matrix2x3(
        GR_Vector2d(m.xAxisX, m.xAxisY), GR_Vector2d(m.yAxisX, m.yAxisY), GR_Point2d(m.originX, m.originY));
}

bool imdfFinite(const SDK_Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The extension alone decides, in either case: "Logo.AI" goes to the built-in reader without a
// look at its content.
bool imdfIsReaderFile(const PL_FileSpec& file)
{
    const UT_String extension = file.GetExtension();
    return UT_CompareNoCase(extension, UT_String("ai")) == 0 || UT_CompareNoCase(extension, UT_String("pdf")) == 0;
}

const UT_String& imdfLabel()
{
    static const UT_String label("Import Drawing");
    return label;
}

} // namespace

// m_access is given the bare pointer from m_ops, and members are built in the order the class
// declares them. m_ops must therefore stay declared before m_access.
IM_DrawingFactoryImpl::IM_DrawingFactoryImpl(UT_Progress* progress)
    : m_ops(std::make_unique<CGraphicOps>())
    , m_access(m_ops.get())
    , m_strokeData()
    , m_progress(progress)
{ }

// A drawing still open here was never finished, so its batch is ended with false, where EndDrawing
// passes true. m_access has to let go of the drawing now, because m_drawing is declared after it
// and so is destroyed first.
IM_DrawingFactoryImpl::~IM_DrawingFactoryImpl()
{
    if (m_drawing && m_access.IsInOperations())
        m_access.EndOperations(false);
    m_access.SetCurrentDrawing(nullptr);
}

// Does not test m_drawing; callers do that before they come here.
void IM_DrawingFactoryImpl::EnsureBatch()
{
    if (!m_access.IsInOperations())
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
}

// A side other than kSide0 means side 1 here, unlike in the SetCurrentColor overloads.
UT_SharedPtr<GR_Color>& IM_DrawingFactoryImpl::SideColor(StrokeSide side)
{
    return side == kSide0 ? m_strokeData.m_color0 : m_strokeData.m_color1;
}

// The handle given out is a bare pointer and holds no reference. The copy in m_shaders keeps the
// colour alive until the factory is destroyed, so a plug-in may use the handle for as long as the
// factory exists. An empty pointer gives a null handle and is not stored.
SDK_ShaderID* IM_DrawingFactoryImpl::KeepShader(const UT_SharedPtr<GR_Color>& shader)
{
    if (!shader)
        return nullptr;
    m_shaders.push_back(shader);
    return reinterpret_cast<SDK_ShaderID*>(shader.Get());
}

// Palettes are attached anew for each drawing from the framework's target, with scene id 0 when
// there is no scene. The current colours, line style and path in m_strokeData carry over from the
// previous drawing.
void IM_DrawingFactoryImpl::BeginDrawing()
{
    const CAnimationSetObj* set = IM_FrameworkImpl::GetInstance()->GetTarget();
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    m_ops->AttachPalettes(set ? set->GetCurrentPaletteList() : nullptr, scene ? scene->GetId() : AS_DopeSheetId(0));
    // A second call without EndDrawing discards the open drawing. Its batch is ended while the old
    // drawing still exists, before the assignment below destroys it.
    if (m_drawing && m_access.IsInOperations())
        m_access.EndOperations(false);
    m_drawing = std::make_unique<GR_VectorDrawingObj>();
    m_access.SetCurrentDrawing(m_drawing.get());
}

void IM_DrawingFactoryImpl::EndDrawing()
{
    if (!m_drawing)
        return;
    // A plug-in that forgot to close its batch still gets its strokes.
    if (m_access.IsInOperations())
        m_access.EndOperations(true);
    m_access.SetCurrentDrawing(nullptr);
    // A drawing without layers is dropped, so it takes up no frame later. After the move m_drawing
    // is already null, and the reset below matters just for the dropped one.
    if (m_drawing->GetLayerCount() > 0)
        m_finished.push_back(std::move(m_drawing));
    m_drawing.reset();
}

void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide side, SDK_ColorID const* colour)
{
    // Setting a colour, an unknown side counts as side 0.
    UT_SharedPtr<GR_Color>& target = side == kSide1 ? m_strokeData.m_color1 : m_strokeData.m_color0;
    // A null colour clears the side instead of leaving the earlier colour in place.
    target = colour ? GR_Color::CreateWith(imdfColour(colour)->GetColorId()) : UT_SharedPtr<GR_Color>();
}

void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide side, SDK_GradientID const* gradient, SDK_Matrix2x3 const& m)
{
    UT_SharedPtr<GR_Color>& target = side == kSide1 ? m_strokeData.m_color1 : m_strokeData.m_color0;
    target
        = gradient ? GR_Color::CreateWith(imdfColour(gradient)->GetColorId(), imdfMatrix(m)) : UT_SharedPtr<GR_Color>();
}

void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide side, SDK_TextureID const* texture, SDK_Matrix2x3 const& m)
{
    UT_SharedPtr<GR_Color>& target = side == kSide1 ? m_strokeData.m_color1 : m_strokeData.m_color0;
    target
        = texture ? GR_Color::CreateWith(imdfColour(texture)->GetColorId(), imdfMatrix(m)) : UT_SharedPtr<GR_Color>();
}

void IM_DrawingFactoryImpl::SetCurrentStrokeStyle(StrokeStyle style)
{
    // A style outside the range is ignored and the previous one stays current.
    if (style >= kStyle0 && style <= kThickLine)
        m_strokeData.m_lineStyle.SetLineType(GR_LineStyle::LineType(style));
}

void IM_DrawingFactoryImpl::SetCurrentStrokeColor(SDK_ColorID const* colour)
{
    // Without a colour the line style gets the id -1.
    m_strokeData.m_lineStyle.SetColorID(colour ? imdfColour(colour)->GetColorId() : CM_ColorId_t(-1));
}

void IM_DrawingFactoryImpl::SetCurrentStrokeWidth(float width)
{
    if (std::isfinite(width))
        m_strokeData.m_lineStyle.SetThickness(width);
}

// onCurve lists the indices of the on-curve points within the points array, and the points between
// two of them are control points. The last index also gives the array's extent: points must hold
// at least onCurve[count - 1] + 1 entries. The stroke takes the current colours and line style,
// and its path replaces whatever AppendPoint had gathered.
SDK_StrokeID* IM_DrawingFactoryImpl::AddStroke(SDK_LayerID* layer, int count, int const* onCurve, SDK_Point* points)
{
    if (count < 2 || !onCurve || !points || !layer || !m_drawing)
        return nullptr;
    // Indices must be non-negative and strictly rising. The loops below rely on it, both to stay
    // inside the array and to use the last index as the highest.
    for (int k = 0; k < count; ++k)
        if (onCurve[k] < 0 || (k > 0 && onCurve[k] <= onCurve[k - 1]))
            return nullptr;
    // Checking starts at point 0 even when onCurve[0] is higher, so a non-finite value in a point
    // that is not used also refuses the stroke. The old path is still untouched at this stage.
    for (int i = 0; i <= onCurve[count - 1]; ++i)
        if (!imdfFinite(points[i]))
            return nullptr;
    m_strokeData.m_path.Clear();
    // Each pass adds a segment's start point and its control points, but not its end, which is the
    // next segment's start. With onCurve 0, 3, 6 the passes add points 0 to 2 and 3 to 5, marking
    // 0 and 3 as on the curve; point 6 follows after the loops.
    for (int k = 0; k + 1 < count; ++k)
        for (int i = onCurve[k]; i < onCurve[k + 1]; ++i)
            m_strokeData.m_path.Append(GR_Point2d(points[i].x, points[i].y), i == onCurve[k]);
    const SDK_Point& last = points[onCurve[count - 1]];
    m_strokeData.m_path.Append(GR_Point2d(last.x, last.y), true);
    return InsertStroke(layer);
}

SDK_StrokeID* IM_DrawingFactoryImpl::copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke)
{
    if (!layer || !stroke || !m_drawing)
        return nullptr;
    EnsureBatch();
    return imdfHandle(m_access.Copy(imdfStroke(stroke), imdfLayer(layer)));
}

int IM_DrawingFactoryImpl::getLayerType(SDK_LayerID* layer)
{
    return layer ? int(imdfLayer(layer)->GetLayerType()) : 0;
}

// Batches do not nest: a second call while one is open does nothing, and a single endOperations
// closes it.
void IM_DrawingFactoryImpl::beginOperations()
{
    if (m_drawing && !m_access.IsInOperations())
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
}

SDK_LayerID* IM_DrawingFactoryImpl::createLayerAbove(int layerType)
{
    if (!m_drawing)
        return nullptr;
    EnsureBatch();
    return reinterpret_cast<SDK_LayerID*>(m_access.CreateLayerAbove(GR_Layer::LayerType(layerType), nullptr));
}

void IM_DrawingFactoryImpl::endOperations()
{
    if (m_drawing && m_access.IsInOperations())
        m_access.EndOperations(true);
}

SDK_LayerID* IM_DrawingFactoryImpl::getDrawingLayer(int index)
{
    if (!m_drawing || index < 0)
        return nullptr;
    return reinterpret_cast<SDK_LayerID*>(m_drawing->GetLayerAt(unsigned(index)));
}

int IM_DrawingFactoryImpl::getNumLayer()
{
    return m_drawing ? int(m_drawing->GetLayerCount()) : 0;
}

SDK_StrokeID* IM_DrawingFactoryImpl::getFirstStroke(SDK_LayerID* layer)
{
    if (!layer || imdfLayer(layer)->GetNumStrokes() == 0)
        return nullptr;
    return imdfHandle(*imdfLayer(layer)->begin());
}

SDK_StrokeID* IM_DrawingFactoryImpl::getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke)
{
    if (!layer || !stroke)
        return nullptr;
    // A stroke is its own list node, so the iterator is made straight from the handle without a
    // search. The stroke must belong to the given layer, because the end of that layer's list is
    // what stops the walk.
    GR_Layer::StrokeList::iterator it(static_cast<GR_Layer::StrokeList::Node*>(imdfStroke(stroke)));
    ++it;
    return it == imdfLayer(layer)->end() ? nullptr : imdfHandle(*it);
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(SDK_ColorID const* colour)
{
    return createShaderWith(imdfColour(colour), GR_Matrix2x3());
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(SDK_GradientID const* gradient, SDK_Matrix2x3 const& matrix)
{
    return createShaderWith(imdfColour(gradient), imdfMatrix(matrix));
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(SDK_TextureID const* texture, SDK_Matrix2x3 const& matrix)
{
    return createShaderWith(imdfColour(texture), imdfMatrix(matrix));
}

// The other overloads end here, so this null test covers their handles too.
SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(CM_BaseColorObj const* colour, GR_Matrix2x3 const& matrix)
{
    return colour ? KeepShader(GR_Color::CreateWith(colour->GetColorId(), matrix)) : nullptr;
}

SDK_ShaderID* IM_DrawingFactoryImpl::createEraser()
{
    return KeepShader(GR_Color::CreateWith(CM_ColorId_t(1)));
}

SDK_ShaderID* IM_DrawingFactoryImpl::createClipShader()
{
    return KeepShader(GR_Color::CreateWith(CM_ColorId_t(2)));
}

SDK_Framework* IM_DrawingFactoryImpl::GetFramework()
{
    return IM_FrameworkImpl::GetInstance();
}

bool IM_DrawingFactoryImpl::CancelImport()
{
    // Without a progress object an import cannot be cancelled. With one, messages are pumped first
    // so that a cancel still waiting can show in the answer.
    if (!m_progress)
        return false;
    m_progress->PeekAndPump();
    return m_progress->Cancelled();
}

SDK_box IM_DrawingFactoryImpl::getModelBox()
{
    if (!m_drawing)
        return SDK_box(true, 0.0, 0.0, 0.0, 0.0);
    const GR_Box2d box = m_drawing->GetWorldBBox();
    return SDK_box(box.IsEmpty(), box.m_min.m_x, box.m_min.m_y, box.m_max.m_x, box.m_max.m_y);
}

void IM_DrawingFactoryImpl::changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style)
{
    // Only the line types the drawing model knows reach a stroke.
    if (!stroke || !m_drawing || style < kStyle0 || style > kThickLine)
        return;
    EnsureBatch();
    // The style is built from scratch with colour id 0 and thickness 1, not from the current
    // stroke colour and width.
    m_access.SetLineStyle(imdfStroke(stroke), GR_LineStyle(GR_LineStyle::LineType(style), CM_ColorId_t(0), 1.0f));
}

void IM_DrawingFactoryImpl::setShader(SDK_StrokeID* stroke, StrokeSide side, SDK_ShaderID* shader)
{
    if (!stroke || !m_drawing)
        return;
    // A null shader yields an empty pointer, which is passed on as no colour for that side.
    UT_SharedPtr<GR_Color> colour(reinterpret_cast<GR_Color*>(shader));
    EnsureBatch();
    m_access.SetColor(imdfStroke(stroke), colour, side == kSide0 ? GR_VectorStroke::Side0 : GR_VectorStroke::Side1);
}

SDK_ShaderID* IM_DrawingFactoryImpl::getCurrentColor(StrokeSide side)
{
    return KeepShader(SideColor(side));
}

// Overwrites the current stroke data, so whatever AppendPoint and the colour setters had prepared
// gives way to the stroke's own values.
void IM_DrawingFactoryImpl::getStrokeData(SDK_StrokeID* stroke)
{
    if (stroke)
        imdfStroke(stroke)->GetStrokeData(m_strokeData);
}

// Nothing here clears the path afterwards. A plug-in that builds its next stroke with AppendPoint
// calls clearStrokeData first, or the new points extend the old path.
SDK_StrokeID* IM_DrawingFactoryImpl::InsertStroke(SDK_LayerID* layer)
{
    if (!layer || !m_drawing)
        return nullptr;
    EnsureBatch();
    return imdfHandle(m_access.Insert(m_strokeData, imdfLayer(layer)));
}

void IM_DrawingFactoryImpl::setCurrentShader(StrokeSide side, SDK_ShaderID* shader)
{
    SideColor(side) = UT_SharedPtr<GR_Color>(reinterpret_cast<GR_Color*>(shader));
}

void IM_DrawingFactoryImpl::clearStrokeData()
{
    // Colours and line style stay, ready for the next stroke.
    m_strokeData.m_path.Clear();
}

void IM_DrawingFactoryImpl::AppendPoint(SDK_Point const& point, bool onCurve)
{
    // A point with a NaN or infinite coordinate is skipped without notice, and the path goes on
    // with the next one.
    if (imdfFinite(point))
        m_strokeData.m_path.Append(GR_Point2d(point.x, point.y), onCurve);
}

bool IM_DrawingFactoryImpl::closePath()
{
    const GR_BezierPath2d& path = m_strokeData.m_path;
    // The ends are compared exactly. Points (0,0), (1,0), (1,1) get closed and give true; with a
    // further (0,0) at the end the path already meets its start and the result is false.
    if (path.GetNumPoints() < 2 || path.GetPoint(0) == path.GetPoint(path.GetNumPoints() - 1))
        return false;
    m_strokeData.m_path.ClosePath();
    return true;
}

std::vector<std::unique_ptr<GR_VectorDrawingObj>> IM_DrawingFactoryImpl::TakeDrawings()
{
    return std::move(m_finished);
}

bool IM_DrawingFactoryImpl::InsertDrawingIntoCell(
    CAnimationSetObj* animationSet, AS_CellIterator& cursor, GR_VectorDrawingObj* drawing)
{
    return InsertDrawingIntoCell(animationSet, cursor, drawing, imdfLabel());
}

void IM_DrawingFactoryImpl::MoveToNextFrame(AS_CellIterator& cursor)
{
    const int32_t frame = cursor.GetCurrentFrame() + 1;
    const AS_COVisIdx column = cursor.GetCurrentVisIdx();
    cursor.SetSelection(frame, column, frame, column);
    cursor.SetCurrentPos(frame, column);
}

bool IM_DrawingFactoryImpl::InsertDrawingIntoCell(
    CAnimationSetObj* animationSet, AS_CellIterator& cursor, GR_VectorDrawingObj* drawing, const UT_String& label)
{
    // Ownership is taken before the first test, so every early return below deletes the drawing.
    std::unique_ptr<GR_VectorDrawingObj> owned(drawing);
    CDopeSheetObj* scene = cursor.GetDopeSheet();
    UT_UndoRedoManager* undo = animationSet ? animationSet->GetUndoRedoManager() : nullptr;
    if (!owned || !scene || !undo)
        return false;
    const AS_DopeSheetId sceneId = scene->GetId();
    DD_DropMode mode;
    mode.m_writeKind = DD_DropMode::kInsertCells;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    DC_CreateCellsCommand create(animationSet, true, 1, true, cursor, mode, sceneId);
    // The command lives on the stack and just creates the cell. Undoing is left to the separate
    // heap object passed to AddUndo under the same label.
    if (!undo->ExecuteCommand(&create, label))
        return false;
    AS_DopeSheetDrawingObj* cell = cursor.GetDrawing();
    if (!cell)
        return false;
    // The new cell's own drawing goes before ours is set; release hands ownership to the cell.
    cell->DeleteDrawing();
    cell->SetDrawingObj(owned.release());
    const int32_t frame = cursor.GetCurrentFrame();
    // The selection is narrowed to this one cell before the undo command is built from the cursor.
    cursor.SetSelection(frame, cursor.GetCurrentVisIdx(), frame, cursor.GetCurrentVisIdx());
    undo->AddUndo(new DC_RemoveDrawingCommand(animationSet, true, cursor, sceneId), label);
    return true;
}

int IM_DrawingFactoryImpl::RunImporter(SDK_DrawingImporter* importer, const PL_FileSpec& file,
    CAnimationSetObj* animationSet, AS_CellIterator& cursor, UT_Progress* progress)
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    // The target must be set before the plug-in runs, since BeginDrawing reads its palettes and
    // scene from it.
    framework->SetTarget(animationSet);
    int result = -1;
    {
        // The inner block ends the factory's life, and with it the shaders it kept, before the
        // palette manager's undo state is reset below.
        IM_DrawingFactoryImpl factory(progress);
        const UT_String& path = file.GetFilePath();
        std::vector<unsigned short> buffer(path.units(), path.units() + path.size());
        buffer.push_back(0);
        // A plug-in's own failure must not end the program's event loop.
        try {
            result = importer->ImportFile(buffer.data(), &factory);
        } catch (...) {
            result = -1;
        }
        // Drawings finished before a failure or an exception are placed too, although the result
        // stays negative and the file is not counted as imported.
        for (auto& drawing : factory.TakeDrawings()) {
            // The cursor advances only after a successful placement, so a failed one leaves no gap
            // in the column.
            if (InsertDrawingIntoCell(animationSet, cursor, drawing.release()))
                MoveToNextFrame(cursor);
        }
    }
    framework->GetPaletteManagerImpl()->ResetUndoRedo();
    return result;
}

// Works in two passes, reader files first and then plug-in files. Order is kept within each group
// but not between them: a.svg, b.ai, c.svg is handled as b.ai, a.svg, c.svg.
bool IM_DrawingFactoryImpl::ImportDrawingsFromList(const AS_CellIterator& cursor, const std::vector<PL_FileSpec>& files,
    CAnimationSetObj* animationSet, UT_String& errors, UT_Progress* progress)
{
    std::vector<PL_FileSpec> readerFiles;
    std::vector<PL_FileSpec> pluginFiles;
    for (const PL_FileSpec& file : files)
        (imdfIsReaderFile(file) ? readerFiles : pluginFiles).push_back(file);

    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    IM_MessageHandlerImpl* handler = framework->GetMessageHandlerImpl();
    // Reports left from a plug-in run outside this list belong to no file here.
    std::set<SDK_MessageHandler::UnsupportedFeature> features;
    handler->Reset(features);
    int imported = 0;
    UT_String messages;
    if (!readerFiles.empty()) {
        IM_IllustratorAi reader(cursor, readerFiles, animationSet);
        if (reader.IsUsable()) {
            Import_MessageHandler collector;
            {
                // The collector receives messages just while the reader runs; leaving the block
                // ends that before they are fetched.
                UT_MsgHandlerSetter install(&collector);
                imported = reader.Import(false, progress);
            }
            collector.GetMessages(messages);
        }
    }
    UT_String collected;
    UT_String report;
    handler->GetReport(report);
    if (!report.empty()) {
        collected += IM_LoadString("IDS_IM_PDF_REPORT_HEADER");
        collected += report;
        collected += messages;
    } else {
        collected += messages;
    }
    handler->Reset(features);

    std::vector<PL_FileSpec> unsupported;
    // One cursor copy serves the whole loop and is moved on by RunImporter, so a file's drawings
    // start below those of the file before it, while the caller's cursor stays put.
    AS_CellIterator at(cursor);
    for (const PL_FileSpec& file : pluginFiles) {
        // Cancelling skips the remaining files, but what was collected so far is still reported
        // below.
        if (progress && progress->Cancelled())
            break;
        SDK_DrawingImporter* importer = framework->GetDrawingImporterFor(file);
        if (!importer) {
            unsupported.push_back(file);
            continue;
        }
        // A cut path would name another file: refuse it instead.
        if (file.GetFilePath().size() > kMaxPluginPath) {
            collected += UT_FormatMessage(IM_LoadString("IDS_IM_PATH_TOO_LONG"), file.GetFilePath());
            collected += UT_String("\n");
            continue;
        }
        // Zero counts as success; a negative result alone means failure.
        if (RunImporter(importer, file, animationSet, at, progress) >= 0)
            ++imported;
        UT_String fileReport;
        handler->GetReport(fileReport);
        if (!fileReport.empty()) {
            collected += file.GetFilePath();
            collected += UT_String(":\n");
            collected += fileReport;
        }
        // Cleared after each file, so that the next report does not repeat this one under another
        // path.
        handler->Reset(features);
    }
    errors += collected;
    if (!unsupported.empty()) {
        errors += UT_String("\n");
        errors += IM_LoadString("IDS_IM_UNSUPPORTED_FILE_FORMAT");
        for (const PL_FileSpec& file : unsupported) {
            errors += file.GetFilePath();
            errors += UT_String("\n");
        }
    }
    // One success is enough: with two of three files failing the result is still true, and the
    // failures show in the error text.
    return imported != 0;
}
