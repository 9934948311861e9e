#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetRenderData.h"
#include "FL_Info.h"
#include "UT_String.h"
#include "VL_DrawingView.h"
#include "VS_Matrix.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class CDopeSheetObj;
class CM_PaletteList;
class FL_ExportBitmap;
class FL_ExportDrawing;
class FL_ExportMatrix;
class FL_ExportSound;
class FL_SizeReporter;
class GR_VectorDrawingObj;
class PL_FileSpec;
class UT_Progress;
class flaFrame;
class flaMovie;
struct flaMatrix;

// Turns the scenes of a project into one SWF movie. The caller runs
// PrepareScene over every scene (frames, largest scales, masks, streamed
// sound), BeginExport, ExportScene over the same scenes (each drawing,
// bitmap and sound defined once and placed wherever a frame shows it), then
// EndExport, which writes the file.
class FL_FlashExport
{
public:
    FL_FlashExport(bool scenePlanning, unsigned frameRate, unsigned width, unsigned height, bool exportClips,
        bool exportPalette, unsigned jpegQuality, bool compression, const CM_PaletteList& palettes,
        const AS_DopeSheetId& scene, const VL_DrawingView* view, UT_Progress* progress);
    ~FL_FlashExport();
    FL_FlashExport(const FL_FlashExport&) = delete;
    FL_FlashExport& operator=(const FL_FlashExport&) = delete;

    void PrepareScene(const AS_CellIterator& iterator);
    // Writes the streamed sound of the first `frames` movie frames.
    void BeginExport(int frames);
    void ExportScene(const AS_CellIterator& iterator);
    // Writes the file. A write that fails goes to the warnings and leaves
    // the report without its header line.
    void EndExport(const PL_FileSpec& file);

    FL_SizeReporter* GetSizeReporter() const { return m_sizeReporter.get(); }
    const std::list<UT_String>* GetWarnings() const { return &m_warnings; }
    // After EndExport: whether the file went out compressed.
    bool IsCompressed() const { return m_compression; }
    // The movie being built; null after EndExport.
    flaMovie* GetMovie() const { return m_movie.get(); }
    // Movie frames produced by the scenes finished in the current pass.
    unsigned GetFrameTotal() const { return m_frameTotal; }
    // The largest scale a level is seen at; 0 for a level never seen.
    float GetLevelMaxScale(const AS_DopeSheetLevelObj* level) const;
    bool IsMaskDrawing(const GR_VectorDrawingObj* drawing) const;
    const VS_Matrix& GetStageMatrix() const { return m_stageMatrix; }

    // The composed entries of a render list as this export places them:
    // effect groups and media links opened, the mask of a clip effect
    // carrying the number of depths it clips.
    void AddLevels(FL_Info::LevelList& list, const AS_DopeSheetRenderData& data, int frame);
    void RenderLevels(flaFrame& frame, unsigned sceneFrame, FL_Info::LevelList& list, int depth, unsigned parentItem);

private:
    using PassFn = bool (FL_FlashExport::*)(AS_CellIterator&, FL_Info::LevelList&, flaFrame&, unsigned);

    bool AdvanceProgressBar(bool step);
    void SceneLoop(CDopeSheetObj& scene, AS_CellIterator& iterator);
    void InitIterator(const AS_CellIterator& iterator);
    bool PrepareLoopEndFrame(AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame, unsigned index);
    bool ExportLoopEndFrame(AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame, unsigned index);
    void AddEntries(FL_Info::LevelList& list, const AS_DopeSheetRenderData& data, bool inMaskGroup);
    void AddEntry(FL_Info::LevelList& list, const AS_DopeSheetRenderData::LevelInfo& entry, int maskCount);
    static int CountDepths(const FL_Info::LevelList& list, size_t from);
    flaMatrix* PlacementMatrix(const FL_Info& info, unsigned sceneFrame) const;
    bool ExportDrawingLevel(flaFrame& frame, const FL_Info& info, unsigned sceneFrame, AS_DrawingLevelObj& level,
        int& depth, unsigned parentItem);
    unsigned GetLevelCostCode(const AS_DopeSheetLevelObj* level, unsigned parentItem);

    PassFn m_pass = nullptr;
    std::unique_ptr<FL_SizeReporter> m_sizeReporter;
    std::list<UT_String> m_warnings;
    std::map<const AS_DopeSheetLevelObj*, unsigned> m_levelCostCodes;
    std::map<const AS_DopeSheetLevelObj*, float> m_levelMaxScales;
    std::map<const GR_VectorDrawingObj*, bool> m_maskDrawings;
    std::unique_ptr<flaMovie> m_movie;
    uint32_t m_width;
    uint32_t m_height;
    float m_aspect;
    bool m_exportClips;
    bool m_compression;
    unsigned m_sceneItem = 0;
    UT_Progress* m_progress;
    bool m_scenePlanning;
    AS_DopeSheetRenderData m_renderData;
    unsigned m_frameTotal = 0;
    const CM_PaletteList* m_palettes;
    AS_DopeSheetId m_sceneId;
    VS_Matrix m_stageMatrix;
    std::unique_ptr<FL_ExportBitmap> m_bitmaps;
    std::unique_ptr<FL_ExportDrawing> m_drawings;
    std::unique_ptr<FL_ExportSound> m_sounds;
    std::unique_ptr<FL_ExportMatrix> m_matrices;
    VL_DrawingView m_view;
};
