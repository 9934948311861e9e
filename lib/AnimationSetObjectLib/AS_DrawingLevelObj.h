#pragma once

#include "AS_BaseLevelElement.h"
#include "AS_CommonDrawingLevel.h"
#include "AS_DopeSheetId.h"
#include "AS_NamedCellLevelInterface.h"
#include "CDopeSheetCellObj.h"

#include <vector>

class CM_PaletteList;
class GR_DrawingObj;

// An element whose content is a set of drawings exposed frame by frame:
// one cell per frame names a drawing of the shared drawing data, so clones
// show the same drawings with exposures of their own. The common base of
// vector and bitmap drawing levels.
class AS_DrawingLevelObj : public AS_BaseLevelElement, public AS_NamedCellLevelInterface
{
public:
    // The last frame a cell list may reach; cells past it come only from
    // malformed records.
    static constexpr int32_t kMaxFrames = 1'000'000;

    ~AS_DrawingLevelObj() override;

    // The element record, then its properties and the cells (before file
    // version 32: the cells, a level kind read and dropped, then the
    // properties). Shared data of another kind, a cell count beyond the
    // bytes left or past kMaxFrames is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    void ClearModifiedFlag(bool all) override;
    int Range() const override;
    bool IsEmpty(int32_t first, int32_t last) override;
    // The first and last cell that show a drawing; 0 when none does.
    int FirstFrame() const override;
    int LastFrame() const override;
    int LastDrawableFrame() const override { return LastFrame(); }
    void SetRootDir(const PL_FileSpec& folder) override;
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override;
    void Draw(CGraphicOps& ops, int frame) override;
    // Drops the loaded content when this is the last clone.
    void PurgeForDelete() override;
    void DeleteAllFiles() override;
    bool IsIntersecting(int frame, const GR_BezierPath2d& path) const override;

    // Cells and exposures (an exposure is a run of cells showing one
    // drawing).
    void CreateCells(int frame, bool insert, int count) override;
    void DeleteCells(int first, int count, const DD_DropMode& mode) override;
    // Holds the drawing before the range over the cleared frames when the
    // mode extends exposures.
    void DeleteCells(int first, int count, const DD_DropMode& mode, int limit) override;
    int ComputeDeleteCellsRange(int first, int count, const DD_DropMode& mode, int limit) override;
    // Gives every exposure from `frame` over `frames` frames the length
    // `hold`.
    void SetTiming(unsigned frame, int frames, int hold, int& first, int& last) override;
    // The length of the exposure at `frame`, which moves to its start.
    int GetCurrentExposure(int& frame) override;
    int GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths) override;
    bool CanCreateDrawing() override { return true; }
    DopeSheetDrawingId CreateDrawing() override;
    DopeSheetDrawingId CreateDrawing(const UT_String& name) override;
    // Ignoring case; -1 when absent.
    DopeSheetDrawingId FindDrawing(const UT_String& name) override;
    void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame) override;
    void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame, unsigned count) override;
    void GetNameCol(std::vector<AS_MediaName>& names) override;
    void SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count) override;
    void GetCellName(unsigned frame, AS_MediaName& name) override;

    void LockDrawing(const DopeSheetDrawingId& id, bool locked);
    // Puts the element's pivot into content that has none; nothing here.
    virtual void CopyPivotToDrawing(GR_DrawingObj* content);

    // The index of the last cell, whatever it shows; 0 without cells.
    int ComputeMaxRange() const;
    const std::vector<CDopeSheetCellObj>& GetCells() const { return m_cells; }
    // -1 beyond the cells.
    DopeSheetDrawingId GetCellDrawingId(unsigned frame) const;
    AS_DopeSheetDrawingObj* GetDrawing(unsigned frame);
    AS_DopeSheetDrawingObj* GetDrawing(DopeSheetDrawingId id);
    AS_DopeSheetDrawingObj* GetDrawing(const UT_String& name);
    // Clears the cells as a default deletion does, the transformation's
    // frames too when `withPeg`.
    void EmptyCells(unsigned first, unsigned count, bool withPeg);
    UT_String GetCellAnnotation(int frame) const;
    void SetCellAnnotation(int frame, const UT_String& annotation);
    // One cell record; an empty cell's beyond the cells.
    void StoreCell(CPersistentStore& store, unsigned frame) const;
    // A frame past kMaxFrames is the storage error.
    void LoadCell(CPersistentStore& store, unsigned frame);

    // A new drawing under the next id. The name is not checked: callers
    // look for it first.
    AS_DopeSheetDrawingObj* CreateDopeSheetDrawingObj(const UT_String& name);
    AS_DopeSheetDrawingObj* CreateDopeSheetDrawingObj();
    UT_String GetNextDrawingName() const;
    // Cells that show it then show nothing.
    void DeleteDrawing(const DopeSheetDrawingId& id);
    AS_CommonDrawingLevel::DrawingMap::iterator BeginDrawing();
    AS_CommonDrawingLevel::DrawingMap::iterator EndDrawing();
    // The level name, "-" and the drawing name; empty for an empty cell.
    UT_String GetCellName(unsigned frame);
    // The cells from `frame` on show the drawing of that name, or nothing
    // when there is none.
    void SetCellName(const UT_String& drawingName, unsigned frame, unsigned count);

    void SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    const AS_DopeSheetId& GetDopeSheetId() const { return m_sceneId; }
    DopeSheetDrawingId LoadDrawing(CPersistentStore& store);
    void StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id);
    AS_CommonDrawingLevel* GetCommonDrawingLevel() const;

    // The element's data, then the cells.
    void CloneData(AS_DrawingLevelObj* target) const;
    void CloneCore(AS_DrawingLevelObj* target);

    // How far clearing `count` frames from `first` reaches when the
    // exposure of the last cleared drawing goes with it, not running into
    // the block of `count` frames at `limit` (negative: no limit).
    int GetNumberFrameToRemove(int first, int count, int limit) const;
    // Whether `a` sorts before `b`: by the numbers the names start with
    // when both have one and they differ, else code unit by code unit.
    static bool DrawingNameSortPred(const UT_String& a, const UT_String& b);

protected:
    AS_DrawingLevelObj(AS_CommonDrawingLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type,
        const AS_CommonPegLevel* source = nullptr);
    // Whether shared data read from a record is of this level's kind.
    virtual bool IsOwnCommonKind(const AS_CommonLevel* common) const = 0;

private:
    // The deletion without the exposure rules.
    void DeleteCellRange(int first, int count, const DD_DropMode& mode, bool withPeg);
    void LoadBody(CPersistentStore& store);
    void StoreBody(CPersistentStore& store) const;
    void LoadCells(CPersistentStore& store);
    void StoreCells(CPersistentStore& store) const;
    void GrowTo(int64_t size);

    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId;
    std::vector<CDopeSheetCellObj> m_cells;
};
