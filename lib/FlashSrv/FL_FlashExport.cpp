/*
 * Runs each scene twice through SceneLoop, which composes a frame, flattens it into a level list
 * and hands it to the current pass. PrepareScene gathers what must be known before any shape is
 * defined: the largest scale of each level, the drawings used as masks, the streamed sounds and
 * the frame total. BeginExport writes the streams and restarts the frame count, then ExportScene
 * places the levels. Scenes must be exported in the order they were prepared, because both passes
 * number movie frames by the running total. EndExport writes the movie and lets it go, so it comes
 * last.
 */
#include "FL_FlashExport.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "CDopeSheetObj.h"
#include "FL_ExportBitmap.h"
#include "FL_ExportDrawing.h"
#include "FL_ExportMatrix.h"
#include "FL_ExportSound.h"
#include "FL_SizeReporter.h"
#include "FX_Base.h"
#include "GR_VectorDrawingObj.h"
#include "MMX_SoundBuffer.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaMatrix.h"
#include "flaMovie.h"

#include <cmath>
#include <vector>

namespace {
constexpr const char* flfeStringTable = "FL_Strings";

bool flfeIsKind(const AS_DopeSheetLevelObj* level, AS_DopeSheetLevelType kind)
{
    return level && level->GetLevelType() == kind;
}
} // namespace

FL_FlashExport::FL_FlashExport(bool scenePlanning, unsigned frameRate, unsigned width, unsigned height,
    bool exportClips, bool exportPalette, unsigned jpegQuality, bool compression, const CM_PaletteList& palettes,
    const AS_DopeSheetId& scene, const VL_DrawingView* view, UT_Progress* progress)
    : m_sizeReporter(std::make_unique<FL_SizeReporter>(*this))
    , m_movie(std::make_unique<flaMovie>())
    , m_width(width ? width : 1)
    , m_height(height ? height : 1)
    , m_aspect(float(m_width) / float(m_height))
    , m_exportClips(exportClips)
    , m_compression(compression)
    , m_progress(progress)
    , m_scenePlanning(scenePlanning)
    , m_palettes(&palettes)
    , m_sceneId(scene)
{
    if (view)
        m_view = *view;
    // Neutral values only: FL_ExportMatrix copies the view and sets the stage's aspect on the
    // copy.
    m_view.SetAspectRatio(1.0);
    m_view.m_targetAspectRatio = 1.0;
    if (m_progress)
        m_progress->SetRange(0, 100, 1);
    m_renderData.SetPaletteList(const_cast<CM_PaletteList*>(&palettes));
    m_renderData.SetScene(scene);
    m_movie->SetFrameSize(int(m_width), int(m_height));
    m_movie->SetFrameRate(int(frameRate));
    m_movie->SetExportPaletteInformation(exportPalette);
    m_stageMatrix = VS_Matrix::CreateIdentity();
    // Drawing units, 5000 to a stage width with y upwards, become stage widths with y downwards.
    // The drawing origin lands on the stage centre, at (0.5, 0.375) for a 4:3 movie.
    // FL_ExportMatrix::Unstage undoes exactly this step, so the two must change together.
    m_stageMatrix.Scale(1.0f / 5000.0f, -1.0f / 5000.0f, 1.0f);
    m_stageMatrix.Translate(0.5f, 0.5f / m_aspect, 0.0f);
    // The bitmap exporter is built first because the drawing exporter is given a reference to it.
    m_bitmaps = std::make_unique<FL_ExportBitmap>(*m_movie, jpegQuality, m_stageMatrix, *m_sizeReporter);
    m_drawings
        = std::make_unique<FL_ExportDrawing>(*m_movie, *m_bitmaps, palettes, m_stageMatrix, *m_sizeReporter, scene);
    m_sounds = std::make_unique<FL_ExportSound>(*this, *m_movie, *m_sizeReporter);
}

FL_FlashExport::~FL_FlashExport() = default;

float FL_FlashExport::GetLevelMaxScale(const AS_DopeSheetLevelObj* level) const
{
    // A level the preparing pass never met, or met only with scales that weren't finite, answers
    // 0.
    const auto found = m_levelMaxScales.find(level);
    return found == m_levelMaxScales.end() ? 0.0f : found->second;
}

bool FL_FlashExport::IsMaskDrawing(const GR_VectorDrawingObj* drawing) const
{
    return m_maskDrawings.count(drawing) != 0;
}

bool FL_FlashExport::AdvanceProgressBar(bool step)
{
    if (!m_progress)
        return true;
    // Stepping is for the exporting pass, one step a frame. Preparation only pumps messages, as
    // the frame total isn't known yet, but it can be cancelled all the same.
    if (step)
        m_progress->NextStep();
    else
        m_progress->PeekAndPump();
    return !m_progress->Cancelled();
}

void FL_FlashExport::InitIterator(const AS_CellIterator& iterator)
{
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    // The matrices belong to one scene's camera and order, so both passes rebuild them for each
    // scene. Without scene planning the nulls do no harm: PlacementMatrix then takes the drawing
    // view overload, which reads neither.
    if (m_scenePlanning && scene)
        m_matrices = std::make_unique<FL_ExportMatrix>(
            scene->GetCurrentCamera(), iterator.GetCompositionOrder(), double(m_aspect));
    else
        m_matrices = std::make_unique<FL_ExportMatrix>(nullptr, nullptr, double(m_aspect));
}

void FL_FlashExport::PrepareScene(const AS_CellIterator& iterator)
{
    m_pass = &FL_FlashExport::PrepareLoopEndFrame;
    // This has to come before SceneLoop, which adds the scene's frames to m_frameTotal; until then
    // the total is the scene's first movie frame.
    m_sounds->CollectStreamedSounds(iterator, m_frameTotal, !m_exportClips);
    InitIterator(iterator);
    AS_CellIterator copy(iterator);
    if (CDopeSheetObj* scene = copy.GetDopeSheet())
        SceneLoop(*scene, copy);
    if (m_progress)
        m_progress->SetRange(0, m_frameTotal, 1);
}

void FL_FlashExport::BeginExport(int frames)
{
    m_sounds->ExportAllStreams(frames);
    // The exporting pass counts from movie frame 0 again and so meets the frames that the
    // preparing pass created.
    m_frameTotal = 0;
}

void FL_FlashExport::ExportScene(const AS_CellIterator& iterator)
{
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    if (!scene)
        return;
    m_sceneItem = m_sizeReporter->AddItem(scene->GetName(), 0);
    m_pass = &FL_FlashExport::ExportLoopEndFrame;
    InitIterator(iterator);
    AS_CellIterator copy(iterator);
    SceneLoop(*scene, copy);
}

void FL_FlashExport::EndExport(const PL_FileSpec& file)
{
    // The movie is released below, so a second call does nothing. The drawing, bitmap and sound
    // exporters were built on that movie and must not be used after this.
    if (!m_movie)
        return;
    flaDump dump(int(m_width), m_sizeReporter.get());
    const bool written = m_movie->DumpMovieToFile(file, dump, m_compression);
    if (written) {
        m_sizeReporter->AddHeader(UT_FormatMessage(UT_LoadString(UT_String(u"IDS_FL_REPORT_DUMP"), flfeStringTable),
            file.GetFilePath(), unsigned(m_sizeReporter->GetTotalSize() / 8), unsigned(m_width), unsigned(m_height),
            m_movie->GetFrameRate()));
    } else {
        // A movie that never reached the disk must not read as exported.
        m_compression = false;
        m_warnings.push_back(
            UT_FormatMessage(UT_LoadString(UT_String(u"IDS_FL_WRITE_FAILED"), flfeStringTable), file.GetFilePath()));
    }
    m_movie.reset();
}

void FL_FlashExport::SceneLoop(CDopeSheetObj& scene, AS_CellIterator& iterator)
{
    // False also when the iterator already stands on its first frame.
    iterator.FirstFrame();
    unsigned count = 0;
    AS_DopeSheetCompositor compositor;
    compositor.SetIncludeSoundLevels(true);
    for (;;) {
        // m_frameTotal stays at the scene's first movie frame until the loop ends, so the passes
        // can add their own index to it. If earlier scenes had 40 frames, the third frame here is
        // movie frame 42.
        const int index = int(m_frameTotal + count);
        m_movie->CreateFrameUpTo(index + 1);
        flaFrame* frame = m_movie->GetFrame(index);
        if (!frame)
            break;
        const VS_RGBA background = scene.GetBackgroundColor();
        frame->SetBackGroundColor(background.m_red, background.m_green, background.m_blue, background.m_alpha);
        if (m_scenePlanning)
            compositor.Compose(&m_renderData, iterator.GetCompositionOrder(), iterator.GetCurrentFrame(),
                DopeSheetLevelId(-1), nullptr, false, false, false, true, 1);
        else
            compositor.ComposeDM(&m_renderData, &iterator, iterator.GetCurrentFrame());
        FL_Info::LevelList list;
        AddLevels(list, m_renderData, int(count));
        const bool goOn = (this->*m_pass)(iterator, list, *frame, count);
        // Counted before the tests, so the last frame, or the one where the user cancelled, is
        // part of the total.
        ++count;
        if (!goOn || iterator.IsLastDrawableFrame() || !iterator.NextFrame())
            break;
    }
    m_frameTotal += count;
}

bool FL_FlashExport::PrepareLoopEndFrame(AS_CellIterator&, FL_Info::LevelList& list, flaFrame&, unsigned index)
{
    m_movie->ForceBackgroundColour(int(m_frameTotal + index));
    std::vector<const FL_Info::LevelList*> pending {&list};
    while (!pending.empty()) {
        const FL_Info::LevelList* current = pending.back();
        pending.pop_back();
        for (const auto& entry : *current) {
            if (flfeIsKind(entry.first, kEffectLevel) && entry.second->GetChildren()) {
                pending.push_back(entry.second->GetChildren());
                continue;
            }
            if (!flfeIsKind(entry.first, kVectorDrawingLevel))
                continue;
            VS_Matrix linear = entry.second->GetMatrix();
            // With the translation cleared, only scale and rotation are measured; otherwise a
            // level far from the centre would seem enlarged. The diagonal (1, 1) has length
            // sqrt(2), so dividing by that makes a uniform scale of 2 come out as 2.
            linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0f;
            const VS_Vector v = linear.TransformVector(VS_Vector(1.0f, 1.0f, 0.0f));
            const float scale = std::sqrt(v.m_x * v.m_x + v.m_y * v.m_y + v.m_z * v.m_z) / std::sqrt(2.0f);
            // An infinite or NaN scale would spoil the maximum for good. The largest value over
            // all frames is kept because a cell's shape is defined once and has to serve its
            // biggest placement.
            if (std::isfinite(scale)) {
                auto found = m_levelMaxScales.find(entry.first);
                if (found == m_levelMaxScales.end())
                    m_levelMaxScales[entry.first] = scale;
                else if (scale > found->second)
                    found->second = scale;
            }
            auto* level = dynamic_cast<AS_DrawingLevelObj*>(entry.first);
            AS_DopeSheetDrawingObj* cell = level ? level->GetDrawing(unsigned(entry.second->GetFrame())) : nullptr;
            auto* drawing = cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
            // The mark is on the drawing, not the level, so a drawing that masks in one frame is
            // exported as a mask wherever it appears.
            if (drawing && entry.second->GetMaskCount() > 0)
                m_maskDrawings[drawing] = true;
        }
    }
    return AdvanceProgressBar(false);
}

bool FL_FlashExport::ExportLoopEndFrame(
    AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame, unsigned index)
{
    const int depth = frame.GetCharacterCount() == 0 ? 1 : frame.GetMinDepth() + 1;
    RenderLevels(frame, unsigned(iterator.GetCurrentFrame()), list, depth, m_sceneItem);
    // Cancelling leaves before the report entry is made; SceneLoop sees the false and stops after
    // counting this frame.
    if (!AdvanceProgressBar(true))
        return false;
    const unsigned item = m_sizeReporter->AddItem(
        UT_FormatMessage(UT_LoadString(UT_String(u"IDS_FL_FRAME_REPORT"), flfeStringTable), int(index + 1)),
        m_sceneItem);
    frame.SetCostCode(item);
    return true;
}

void FL_FlashExport::AddLevels(FL_Info::LevelList& list, const AS_DopeSheetRenderData& data, int)
{
    AddEntries(list, data, false);
}

void FL_FlashExport::AddEntry(FL_Info::LevelList& list, const AS_DopeSheetRenderData::LevelInfo& entry, int maskCount)
{
    const AS_DopeSheetRenderData* owner = entry.m_nestedData;
    // Palette list and scene are switched as a pair, and only if the nested data brings its own
    // palettes, because colours have to be looked up in the scene they come from.
    const CM_PaletteList* palettes = owner && owner->GetPaletteList() ? owner->GetPaletteList() : m_palettes;
    const AS_DopeSheetId scene = owner && owner->GetPaletteList() ? owner->GetScene() : m_sceneId;
    list.emplace_back(entry.m_level,
        new FL_Info(
            entry.m_colorAdd, entry.m_colorMul, entry.m_matrix, palettes, scene, entry.m_frame, maskCount, nullptr));
}

int FL_FlashExport::CountDepths(const FL_Info::LevelList& list, size_t from)
{
    int count = 0;
    // Sounds take no depth in RenderLevels, so they mustn't widen the range a mask clips.
    for (size_t i = from; i < list.size(); ++i)
        if (!flfeIsKind(list[i].first, kSoundLevel))
            ++count;
    return count;
}

void FL_FlashExport::AddEntries(FL_Info::LevelList& list, const AS_DopeSheetRenderData& data, bool)
{
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
        AS_DopeSheetLevelObj* level = entry.m_level;
        if (!level)
            continue;
        if (flfeIsKind(level, kEffectLevel)) {
            if (!entry.m_nestedData)
                continue;
            const AS_EffectLevel* effectLevel = level->AsEffectLevel();
            FX_Base* effect = effectLevel ? effectLevel->GetEffect() : nullptr;
            if (!effect || effect->GetEffectType() != FX_Base::kClipMaskEffect) {
                // The compositor has already given the covered entries the
                // group's colours.
                AddEntries(list, *entry.m_nestedData, false);
                continue;
            }
            // The masked entries come first; the first vector drawing among
            // them is the mask, the others stay hidden.
            const AS_DopeSheetRenderData::LevelInfo* mask = nullptr;
            for (const AS_DopeSheetRenderData::LevelInfo& inner : entry.m_nestedData->GetRenderingList())
                if (inner.m_maskGroup != 0 && !mask && flfeIsKind(inner.m_level, kVectorDrawingLevel))
                    mask = &inner;
            const size_t at = list.size();
            // Content first into the list, then the mask slotted in before it
            // with the depths it clips.
            for (const AS_DopeSheetRenderData::LevelInfo& e : entry.m_nestedData->GetRenderingList()) {
                // Everything in the mask group is passed over here; the chosen mask is added
                // afterwards, once the depths of the content can be counted.
                if (e.m_maskGroup != 0 || !e.m_level)
                    continue;
                if ((flfeIsKind(e.m_level, kEffectLevel) || flfeIsKind(e.m_level, kMediaLinkLevel)) && e.m_nestedData)
                    AddEntries(list, *e.m_nestedData, false);
                else if (!flfeIsKind(e.m_level, kEffectLevel))
                    AddEntry(list, e, 0);
            }
            if (mask) {
                FL_Info::LevelList head;
                // The extra one keeps the count above 0 even for empty content, which is how the
                // preparing pass recognises a mask. Three drawings and a sound give 4, and
                // RenderLevels takes the one off again when it skips hidden content.
                AddEntry(head, *mask, CountDepths(list, at) + 1);
                // Placed ahead of its content because RenderLevels hands out rising depths in list
                // order and a mask clips the depths above its own.
                list.insert(list.begin() + std::ptrdiff_t(at), head.front());
                head.clear();
            }
            continue;
        }
        if (flfeIsKind(level, kMediaLinkLevel)) {
            // Flattened into the main timeline.
            if (entry.m_nestedData)
                AddEntries(list, *entry.m_nestedData, false);
            continue;
        }
        AddEntry(list, entry, 0);
    }
}

flaMatrix* FL_FlashExport::PlacementMatrix(const FL_Info& info, unsigned sceneFrame) const
{
    if (!m_matrices)
        return nullptr;
    if (m_scenePlanning) {
        // The cube comes from the frame composed last, so this may only be called while SceneLoop
        // is handling that frame. The caller owns the matrix; null means the level can't be shown.
        SP_Cube cube;
        m_renderData.GetBoundingCube(cube);
        return m_matrices->BuildMatrix(info.GetMatrix(), sceneFrame, cube);
    }
    return m_matrices->BuildMatrix(info.GetMatrix(), m_view);
}

unsigned FL_FlashExport::GetLevelCostCode(const AS_DopeSheetLevelObj* level, unsigned parentItem)
{
    // An override replaces the level's own code and is also stored, so the level keeps it after
    // the override is lifted. Otherwise a level gets one report item, under the parent of its
    // first appearance.
    const unsigned override = m_sizeReporter->GetCostCodeOverride();
    if (override != 0)
        return m_levelCostCodes[level] = override;
    const auto found = m_levelCostCodes.find(level);
    if (found != m_levelCostCodes.end())
        return found->second;
    const unsigned code = m_sizeReporter->AddItem(level->GetLevelName(), parentItem);
    m_levelCostCodes[level] = code;
    return code;
}

bool FL_FlashExport::ExportDrawingLevel(flaFrame& frame, const FL_Info& info, unsigned sceneFrame,
    AS_DrawingLevelObj& level, int& depth, unsigned parentItem)
{
    AS_DopeSheetDrawingObj* cell = level.GetDrawing(unsigned(info.GetFrame()));
    if (!cell)
        return false;
    std::unique_ptr<flaMatrix> matrix(PlacementMatrix(info, sceneFrame));
    if (!matrix)
        return false;
    const unsigned cost = GetLevelCostCode(&level, parentItem);
    const auto* drawing = dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj());
    const bool isMask = drawing && IsMaskDrawing(drawing);
    const CM_PaletteList* savedPalettes = m_drawings->GetPaletteList();
    // Copied by value because GetScene returns a reference to the member that holds the exporter's
    // current scene. The entry's own palettes and scene apply to this one drawing, then the
    // earlier pair is put back for the next caller.
    const AS_DopeSheetId savedScene = m_drawings->GetScene();
    m_drawings->SetColorContext(info.GetPaletteList(), info.GetSceneId());
    const bool placed = m_drawings->ExportDrawing(frame, depth, cell, *matrix, cost, info.GetFlaColorTransform(),
        info.GetMaskCount(), GetLevelMaxScale(&level), isMask);
    m_drawings->SetColorContext(savedPalettes, savedScene);
    return placed;
}

void FL_FlashExport::RenderLevels(
    flaFrame& frame, unsigned sceneFrame, FL_Info::LevelList& list, int depth, unsigned parentItem)
{
    for (size_t i = 0; i < list.size(); ++i) {
        AS_DopeSheetLevelObj* level = list[i].first;
        const FL_Info& info = *list[i].second;
        switch (level ? level->GetLevelType() : kParamGroupLevel) {
        case kVectorDrawingLevel: {
            auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(level);
            const bool placed
                = drawingLevel && ExportDrawingLevel(frame, info, sceneFrame, *drawingLevel, depth, parentItem);
            if (!placed && info.GetMaskCount() > 1) {
                // A mask that shows nothing hides what it masks.
                int hidden = 0;
                // A mask count of 4 passes over the next three entries that take a depth. Sounds
                // lying between them are skipped too, without being counted. The loop also stops
                // at the end of the list.
                while (hidden < info.GetMaskCount() - 1 && i + 1 < list.size()) {
                    ++i;
                    if (!flfeIsKind(list[i].first, kSoundLevel))
                        ++hidden;
                }
            }
            break;
        }
        case kBitmapDrawingLevel: {
            auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(level);
            if (drawingLevel && drawingLevel->GetDrawing(unsigned(info.GetFrame()))) {
                std::unique_ptr<flaMatrix> matrix(PlacementMatrix(info, sceneFrame));
                if (matrix)
                    m_bitmaps->ExportLevel(frame, unsigned(info.GetFrame()), matrix.get(), *drawingLevel,
                        GetLevelCostCode(level, parentItem), depth, info.GetFlaColorTransform(), info.GetMaskCount());
            }
            // Unlike a vector drawing, which moves the depth on only when placed, a bitmap level
            // uses up its depth even if its cell is empty or can't be shown.
            ++depth;
            break;
        }
        case kSoundLevel: {
            auto* sound = dynamic_cast<AS_SoundLevel*>(level);
            if (!sound)
                break;
            if (sound->IsStreamed()) {
                std::vector<MMX_SoundBuffer*> buffers;
                sound->GetBuffers(buffers);
                // A streamed level is left out if it has no buffers or if at least one of them was
                // mixed into the stream, since it would otherwise sound twice. If none was, it is
                // exported as an event sound instead.
                bool streamed = buffers.empty();
                for (const MMX_SoundBuffer* buffer : buffers)
                    streamed = streamed || m_sounds->AlreadyExportAsStream(buffer);
                if (streamed)
                    break;
            }
            m_sounds->ExportLevel(frame, unsigned(info.GetFrame()), sound, GetLevelCostCode(level, parentItem));
            break;
        }
        // Pegs and cameras draw nothing but still take a depth, in step with CountDepths, which
        // counts them in a mask's range.
        case kPegLevel:
        case kCameraLevel:
            ++depth;
            break;
        default:
            break;
        }
    }
}
