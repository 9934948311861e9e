#pragma once

#include "AS_CellLevelInterface.h"
#include "AS_ClonableLevel.h"
#include "AS_DopeSheetSoundCell.h"
#include "MMX_SoundData.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_CommonSoundLevel;
class CLipSyncProgressCallBack;
class DD_SharedCellsBank;
class MMX_SoundBuffer;

// A column of sound clips: cells sorted by start frame, no two covering one
// frame, each with a buffer no other cell of the level holds. Every buffer
// in the level is its cells' own (AS_DopeSheetSoundCell): removing a cell
// lets its buffer go unless an undo snapshot or another copy of the cell
// still holds it. Clones share the shared data (the name).
// Frames and seconds meet through the current animation set's frame rate.
//
// Drops and deletions take the two kinds of a drop mode: the write kind (1
// insert, 2 overwrite, 3 leave the cells unwritten) and the erase kind (0
// close up the gap, other values leave it).
class AS_SoundLevel : public AS_ClonableLevel, public AS_CellLevelInterface
{
public:
    using CellList = std::vector<AS_DopeSheetSoundCell>;

    // The longest level in frames a record may describe: counts of cells and
    // mouth shapes read from streams are bounded by it.
    static constexpr uint32_t kMaxFrames = 1u << 20;
    // The write kinds of a drop.
    static constexpr int kWriteInsert = 1;
    static constexpr int kWriteOverwrite = 2;
    static constexpr int kWriteNothing = 3;
    // The erase kind that closes up deleted frames.
    static constexpr int kEraseCloseUp = 0;

    // For loading: no shared data yet.
    AS_SoundLevel();
    AS_SoundLevel(const DopeSheetLevelId& id, AS_CommonSoundLevel* common);
    ~AS_SoundLevel() override;

    // A level on new shared data of that name, whose common id is the
    // level id.
    static AS_SoundLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);
    // The current animation set's frame rate; 12 without one, and at least 1.
    static int GetFrameRate();

    // The clonable level's record, the cells, the streamed flag.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;

    void ClearModifiedFlag(bool all) override;
    int Range() const override;
    bool IsEditable(int32_t first, int32_t last) override;
    bool IsEmpty(int32_t first, int32_t last) override;
    int FirstFrame() const override;
    int LastFrame() const override;
    void Draw(CGraphicOps&, int) override { }
    void PurgeForDelete() override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withContent) override;
    bool IsClonable() const override { return true; }
    // Appends a clone of every cell to the target.
    void CloneData(AS_SoundLevel* target) const;

    bool IsStreamed() const { return m_streamed; }
    void SetStreamed(bool streamed) { m_streamed = streamed; }

    // Per frame: the cell covering it (start <= frame < stop), or nothing.
    AS_DopeSheetSoundCell* GetSoundCellAt(int32_t frame);
    const AS_DopeSheetSoundCell* GetSoundCellAt(int32_t frame) const;
    MMX_SoundBuffer* GetBufferAt(int32_t frame) const;
    UT_SharedPtr<MMX_SoundData> GetSoundData(int32_t frame) const;
    void GetSoundDesc(int32_t frame, MMX_SoundBufferDesc& desc) const;
    bool SetSoundDesc(int32_t frame, const MMX_SoundBufferDesc& desc);
    int32_t FindSoundStartFrame(int32_t frame) const;
    bool GetSoundRangeAt(int32_t frame, int32_t& first, int32_t& last) const;
    bool GetCellName(int32_t frame, UT_String& name) const;
    // 2 no cell, 0 the cell shows its lip-sync, 1 it shows its sound.
    int GetSoundCellType(int32_t frame) const;
    bool IsLipSyncValid(int32_t frame) const;
    bool InLipSyncMode(int32_t frame) const;
    // 1 to 8; 0 without a cell or a shape.
    int GetLipSyncInfo(int32_t frame) const;
    void GetLipSyncName(int32_t frame, UT_String& name) const;
    bool ContainLipSync() const;
    // The sound time one frame covers: its start, start + 1 / frame rate,
    // and that end clipped to the out point.
    bool GetInfoForWaveCell(int32_t frame, double& start, double& end, double& clippedEnd) const;
    // The overview of a frame range: 1500 (left, right) peaks a second of
    // scene time, (0, 0) where nothing plays.
    void GetWaveFormAmplitude(int32_t first, int32_t last, MMX_SoundData::WaveForm& pairs, bool& stereo) const;
    void GetBuffers(std::vector<MMX_SoundBuffer*>& buffers) const;
    // Clones of every cell, each with a new buffer that is the caller's: it
    // deletes them, or hands the list back to SetSoundCellList.
    void GetSoundCellList(CellList& cells) const;
    const CellList& GetCells() const { return m_cells; }
    // Takes the cells in place of the current ones, and with them their
    // buffers: a caller's buffer becomes the level's, and a buffer already
    // the cells' own is shared with any copy of the list the caller kept.
    void SetSoundCellList(CellList cells);

    // Opens a gap of count frames at the frame (the clip there is split);
    // no cell is made. The flag is not used.
    void CreateCells(int frame, bool flag, int count) override;
    void DeleteCells(int first, int count, const DD_DropMode& mode) override;
    using AS_CellLevelInterface::DeleteCells;
    bool DeleteCells(int32_t frame, int32_t count, int eraseKind);
    void EmptyCells(int32_t frame, int32_t count);
    bool Remove(int32_t frame);
    bool Remove(AS_DopeSheetSoundCell* cell);
    void SplitSoundCell(AS_DopeSheetSoundCell* cell, int32_t frame);
    void MergeSoundCells();
    void ShiftSoundCell(AS_DopeSheetSoundCell* cell, int32_t delta);
    int32_t MoveAllSoundCellAfterFrame(int32_t first, int32_t last, int32_t delta);

    // The length in frames of the placed clip; 0 when nothing was placed.
    int32_t Import(UT_SharedPtr<MMX_SoundData> sound, int32_t frame);
    int32_t Import(const PL_FileSpec& file, int32_t frame);
    int32_t Import(UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc);
    // Brings sound bytes in through the project's sounds and places them at
    // the frame as the write kind says. False when the sound is refused;
    // `count` is the placed length.
    bool DropSound(const unsigned char* bytes, uint32_t length, const UT_String& name, int32_t frame, int writeKind,
        int32_t& count);
    // The same, placed as the drop mode's write kind says.
    bool DropSound(const unsigned char* bytes, uint32_t length, const UT_String& name, int32_t frame,
        const DD_DropMode& mode, int32_t& count);

    void ComputeLipSync(int32_t frame, CLipSyncProgressCallBack* progress);
    void SetActiveLipSync(int32_t frame, CLipSyncProgressCallBack* progress);
    void SetLipSyncInfo(int32_t frame, int shape);
    void SetLipSyncName(int32_t frame, const UT_String& name);
    void ValidateLipSync(int32_t frame);

    // Drag data: the level properties (the base's, then the streamed flag)
    // and the cells of a frame range. DropProperties starts after the level
    // id, name and common id, which the drop side reads itself, and takes
    // nothing unless `apply`.
    void CreateDragProperties(DD_DragDataStore* store) const;
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* store, bool apply) override;
    // A DD_DragDataStore with the part of every clip inside the frames. A
    // sound already in `list` (carried by an earlier level of the same drag)
    // travels by name only.
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // Places the clips of a DD_DragDataStore at `first` as the write kind
    // says. Every sound level of one drop shares one bank of the sounds the
    // drop brought in, so a sound carried once is found by the others.
    // Answers false, whatever it placed.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;
    // The name of the bank the sound levels of one drop share.
    static const UT_String& SharedBankName();

private:
    // The drag record of a frame range, and its reading: the whole record
    // is read and its sounds checked before the level changes.
    void StoreCells(int32_t first, int32_t count, CPersistentStore& store, DB_RegisterObjList& list) const;
    void DropCells(int32_t frame, int32_t count, CPersistentStore& store, int writeKind, DD_SharedCellsBank& bank,
        DB_RegisterObjList& list);

    // The cells and the streamed flag, after the clonable level's record.
    void StoreOwnRecord(CPersistentStore& store) const;
    void LoadOwnRecord(CPersistentStore& store);
    // Index of the covering cell, or -1.
    int64_t IndexAt(int32_t frame) const;
    // Inserts before the first cell starting later than the new one.
    void InsertSorted(AS_DopeSheetSoundCell cell);
    void SortCells();

    CellList m_cells;
    bool m_streamed = false;
};
