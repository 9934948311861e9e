#pragma once

#include "AS_BaseLevelElement.h"
#include "AS_CommonDrawingLevel.h"
#include "AS_DopeSheetId.h"
#include "AS_NamedCellLevelInterface.h"
#include "CDopeSheetCellObj.h"
#include "GR_Vector2d.h"
#include "UT_Node.h"

#include <memory>
#include <set>
#include <vector>

class CM_PaletteList;
class DD_DragDataStore;
class DD_DragFrame;
class DD_DragSequence;
class DD_DrawingUpdateInfoCol;
class DD_SharedCellsBank;
class GR_DrawingObj;
class GR_VectorDrawingObj;
class UT_Command;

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
    // -1 beyond the cells. Inline: every composed frame asks it of each
    // drawing level.
    DopeSheetDrawingId GetCellDrawingId(unsigned frame) const
    {
        return frame < m_cells.size() ? m_cells[frame].m_drawingId : -1;
    }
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

    // Drag and drop ---------------------------------------------------------
    //
    // A frame range travels as a DD_DragSequence: one DD_DragFrame per cell
    // (null for an empty cell) with the drawing's name, template ids, the
    // cell's annotation and, unless only names are asked, the drawing's
    // content in a data store. Content shared by several frames is written
    // once per operation through its object list.

    // The cells from `first` over `count` frames; every drawing after them
    // when the mode asks. An undo snapshot carries names only and the start
    // offset UNDO_COMMAND_OFFSET.
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // One drawing, or every drawing in id order without one; `count` is
    // the number of frames.
    std::unique_ptr<DD_DragSequence> CreateDrawingSequence(AS_DopeSheetDrawingObj* drawing, DB_RegisterObjList& list,
        uint32_t& count, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps);
    // Dropped drawings map onto this level's drawings through the banks of
    // the operation (see AddToDrawingBank); the write kind says how cells
    // are written. A merge drop puts the dropped vector drawing into the
    // drawings at the frames as one grouped layer; levels whose drawings
    // are not vector drawings refuse it.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;
    // With auto-extended exposures in key-frame mode an insertion reaches
    // the last drawing and an overwrite the end of the exposure it lands in.
    int32_t ComputeDropSequenceRange(int32_t first, int32_t count, const DD_DropMode& mode) override;

    // The level's drag properties: the base level's, then the element's
    // (its animation and points). Cells and drawings travel as sequences.
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    // Reads on after the fields the drop side takes itself; the annotation
    // is taken only when `apply`.
    void DropProperties(DD_DragDataStore* data, bool apply) override;

    // A new data store holding `content`, written with the colour context.
    static std::unique_ptr<DD_DragDataStore> StoreDrawingToDataStore(DB_RegisterObjList& list, GR_DrawingObj* content,
        CM_PaletteList* palettes, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps);
    // The content a frame carries, kept by `list` until the operation ends;
    // null without content, or when it cannot be read.
    static GR_DrawingObj* LoadDrawingFromDataStore(DD_DragFrame* frame, DB_RegisterObjList& list,
        CM_PaletteList* palettes, bool updateColours, const AS_DopeSheetId& scene);
    // A frame for the drawing (an empty one without a drawing).
    void StoreDrawingIntoSequence(AS_DopeSheetDrawingObj* drawing, const UT_String& annotation, bool withContent,
        DD_DragSequence& sequence, DB_RegisterObjList& list, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps);
    // The drawing a dropped frame becomes: the one this operation already
    // made for the label, the same-named drawing when the mode replaces
    // drawings (its old content kept in the level bank for undo), or a new
    // one. The level takes a copy of `content`, which stays the operation's.
    virtual AS_DopeSheetDrawingObj* AddToDrawingBank(const AS_DopeSheetId& scene, DD_DragFrame* frame,
        DB_RegisterObjList& list, const DD_DropMode& mode, DD_SharedCellsBank* global, DD_SharedCellsBank* level,
        GR_DrawingObj* content, const UT_String& label);
    // One content into a new drawing, shown at `frame` unless the mode
    // writes drawings only.
    void DropDrawing(
        std::unique_ptr<GR_DrawingObj> content, unsigned frame, const DD_DropMode& mode, DD_SharedCellsBankList& banks);
    // Gives the drawing the content kept in `data`; unreadable content
    // changes nothing.
    void SetDrawingFromDataStore(DopeSheetDrawingId id, DD_DragDataStore* data, const AS_DopeSheetId& scene);
    // The merge of a dropped vector drawing (the dropped selection, or every
    // layer) into `target` as one grouped layer moved by the drop offset;
    // the undo command of the edit when `recordUndo`. Null, changing
    // nothing, without the drawing tools.
    std::unique_ptr<UT_Command> PrepareDroppedDrawingForMerge(CGraphicOps* ops, bool useDroppedSelection,
        GR_VectorDrawingObj* dropped, bool recordUndo, GR_VectorDrawingObj* target);

    // Updates from library templates: the drawings of a template sequence
    // match this level's drawings by template drawing id, by name or both,
    // as `info` asks.
    void QueryUpdateDrawings(CPersistentObjBase& sequence, const DD_DropMode& mode, DD_DrawingUpdateInfoCol& info);
    // Gives the authorised drawings the template's content and adds the
    // authorised new ones. Content read goes into `loaded`; the object list
    // keeps it, so it goes into `used` as well.
    bool UpdateDrawings(CPersistentObjBase& sequence, DD_SharedCellsBankList& banks, DB_RegisterObjList& list,
        const DD_DropMode& mode, const DD_DrawingUpdateInfoCol& info, std::set<CPersistentObjBase*>& loaded,
        std::set<CPersistentObjBase*>& used, const AS_DopeSheetId& scene);

    // Set by the drop code before a merge drop.
    void SetDropOffset(const GR_Vector2d& offset) { m_dropOffset = offset; }
    const GR_Vector2d& GetDropOffset() const { return m_dropOffset; }
    void SetDroppedSelection(const std::vector<UT_NodePosition>& layers) { m_droppedSelection = layers; }
    // Not owned.
    void SetDroppedVectorDrObj(GR_VectorDrawingObj* drawing) { m_droppedDrawing = drawing; }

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
    DD_SharedCellsBank* FindOrAddLevelBank(DD_SharedCellsBankList& banks);
    // A deep copy for this level; null when it cannot be made.
    std::unique_ptr<GR_DrawingObj> CopyContent(const GR_DrawingObj* content, const AS_DopeSheetId& scene) const;
    // The content a drawing takes for dropped `content`: `fresh` itself when
    // it holds that object, else a copy (read again from the drag data the
    // operation's global bank names for it, when it names one).
    std::unique_ptr<GR_DrawingObj> ContentFor(GR_DrawingObj* content, const DD_DropMode& mode,
        const AS_DopeSheetId& scene, const DD_SharedCellsBank* global, std::unique_ptr<GR_DrawingObj>* fresh) const;
    // AddToDrawingBank, taking `fresh` over where the drawing takes its
    // object.
    AS_DopeSheetDrawingObj* PlaceDrawing(const AS_DopeSheetId& scene, DD_DragFrame* frame, DB_RegisterObjList& list,
        const DD_DropMode& mode, DD_SharedCellsBank* global, DD_SharedCellsBank* level, GR_DrawingObj* content,
        const UT_String& label, std::unique_ptr<GR_DrawingObj>* fresh);
    // How many frames after `frame` show the drawing shown there.
    int32_t ExposureAfter(int64_t frame) const;
    // The element's animation takes the drop; whether it changed.
    bool DropElementTransformation(int32_t first, int32_t count, const DD_DragSequence& sequence,
        const DD_DropMode& mode, DB_RegisterObjList& list, const AS_DopeSheetId& scene);
    bool MergeDroppedDrawing(
        int32_t frame, const DD_DropMode& mode, const AS_DopeSheetId& scene, UT_ComplexCommand* undo);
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
    GR_Vector2d m_dropOffset;
    std::vector<UT_NodePosition> m_droppedSelection;
    GR_VectorDrawingObj* m_droppedDrawing = nullptr;
};
