#pragma once

#include "AS_BaseLevelElement.h"
#include "AS_MediaObj.h"
#include "AS_NamedCellLevelInterface.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class AS_CommonSoundLevel;
class AS_MediaManager;
class AS_MediaName;
class AS_SoundCol;
class SP_Cube;
class TB_TemplateNode;

// One run of frames [start, stop) of a media-link level that shows
// consecutive frames of a linked animation, from the link offset on.
class AS_MediaSequence
{
public:
    // A stop frame that stands for the start plus the media's length.
    static constexpr uint32_t kToMediaEnd = UINT32_MAX;

    AS_MediaSequence() = default;
    AS_MediaSequence(AS_MediaObj* media, uint32_t start, uint32_t stop, uint32_t linkOffset = 0);

    uint32_t GetStartFrame() const { return m_start; }
    uint32_t GetStopFrame() const { return m_stop; }
    uint32_t GetLinkOffset() const { return m_linkOffset; }
    uint32_t GetLength() const { return m_stop - m_start; }
    AS_MediaObj* GetMediaObj() const { return m_media.Get(); }
    const UT_SharedPtr<AS_MediaObj>& GetMediaPtr() const { return m_media; }
    void SetStartFrame(uint32_t start) { m_start = start; }
    void SetStopFrame(uint32_t stop) { m_stop = stop; }
    void SetLinkOffset(uint32_t offset) { m_linkOffset = offset; }
    void SetMediaObj(AS_MediaObj* media) { m_media = media; }

    bool Covers(int64_t frame) const { return m_start <= frame && frame < m_stop; }
    // The frame of the linked animation that level frame `frame` shows.
    int64_t GetFrameInMediaObj(int64_t frame) const { return frame - m_start + m_linkOffset; }
    // The same, false (`linkFrame` untouched) outside the sequence.
    bool ConvertLevelIndexToLinkIndex(int frame, int& linkFrame) const;
    bool operator<(const AS_MediaSequence& other) const { return m_start < other.m_start; }
    // Whether the sequence shares a frame with [first, first + count).
    bool Overlapping(int64_t first, int64_t count) const;
    // Whether `next` follows on without a gap and continues the same media
    // without a jump.
    bool IsAdjacentCompatible(const AS_MediaSequence& next) const;
    void MergeAdjacent(const AS_MediaSequence& next) { m_stop = next.m_stop; }
    // One entry per clip of the linked animation's top-level sound levels,
    // moved onto the sequence's frames.
    void GetSoundBufferIds(AS_SoundCol& column, bool onlyStreamed) const;

private:
    uint32_t m_start = 0;
    uint32_t m_stop = 0;
    uint32_t m_linkOffset = 0;
    UT_SharedPtr<AS_MediaObj> m_media;
};

// An element whose cells show frames of linked animations: a sorted list of
// media sequences that do not overlap, with an index from every frame up to
// the last stop to the sequence that covers it (or the next one, in a
// gap). Cells are named and timed like drawing cells: the names of a linked
// animation are its frame numbers.
//
// Drops and deletions take the write kind (1 insert, 2 overwrite, 3 leave
// the cells unwritten) and the erase kind (0 close up the gap) of a drop
// mode.
class AS_MediaLinkLevelObj : public AS_BaseLevelElement, public AS_NamedCellLevelInterface
{
public:
    using SequenceList = std::vector<AS_MediaSequence>;

    // For loading.
    AS_MediaLinkLevelObj();
    AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common);
    // The element's animation starts as a copy of `peg`'s.
    AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common, AS_CommonPegLevel* peg);
    ~AS_MediaLinkLevelObj() override;

    // A level on new shared data of that name, whose common id is the
    // level id.
    static AS_MediaLinkLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    // The element record, the sequences (each with its media object shared
    // within the store), the element properties. Shared data of another
    // kind, a sequence count beyond the bytes left, a sequence that is
    // empty, reaches past kMaxFrame or overlaps another is the storage
    // error; sequences out of order are sorted.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;

    int Range() const override;
    bool IsEmpty(int32_t first, int32_t last) override;
    int FirstFrame() const override;
    int LastFrame() const override;
    int LastDrawableFrame() const override { return LastFrame(); }
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override;
    void Draw(CGraphicOps& ops, int frame) override;
    // Empties the list and lets the manager drop what nobody uses.
    void PurgeForDelete() override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withData) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withData) override;
    bool IsClonable() const override { return true; }
    // The element data, the sequences (sharing the media), the index and
    // the manager.
    void CloneData(AS_MediaLinkLevelObj* target) const;
    AS_CommonSoundLevel* GetCommon() const;

    // The project's media; set when the level joins a scene. Sequences
    // whose media the manager does not know are adopted by it; a media
    // object the manager holds another instance of is replaced by that one.
    void SetMediaManager(AS_MediaManager* manager);
    AS_MediaManager* GetMediaManager() const { return m_mediaManager; }

    const SequenceList& GetSequences() const { return m_sequences; }
    // Takes the list in place of the current one, as it stands (an earlier
    // list of this level put back); BuildCellCol brings the cells in line.
    void SetSequences(SequenceList sequences) { m_sequences = std::move(sequences); }
    const std::vector<int32_t>& GetFrameIndex() const { return m_frameIndex; }
    // Puts a sequence into the list in order; false, nothing changed, when
    // it is empty, reaches past kMaxFrame or overlaps another.
    bool AddSequence(const AS_MediaSequence& sequence);

    // Frame queries -----------------------------------------------------
    // The sequence the index gives for `frame` when it starts before
    // `frame` + `count`; null otherwise. With count 1: the one covering it.
    const AS_MediaSequence* GetMediaSequenceUnderSeq(int64_t frame, int64_t count) const;
    // The 1-based media frame shown at the frame; false for an empty one.
    bool GetCellFrameSequence(int frame, int& mediaFrame) const;
    // "| n" with the 1-based media frame when the frame before shows the
    // same media, else the media's name; false and empty for an empty frame.
    bool GetCellName(int frame, UT_String& name) const;
    // The exposure sheet's note on a cell; empty for an empty frame.
    UT_String GetMediaAnnotation(int frame) const;
    // The linked animation's cube at a frame; the motion path's cube under a
    // matrix stays the element's.
    void GetBoundingCube(int frame, SP_Cube& cube) const;
    using AS_PegLevelBase::GetBoundingCube;
    GR_Box2d GetBBox(int frame) const override;
    bool IsIntersecting(int frame, const GR_BezierPath2d& path) const override;
    // The sounds of the linked animations, moved onto the level's frames.
    void GetSoundBufferIds(AS_SoundCol& column, bool onlyStreamed) const;

    // Named cells ---------------------------------------------------------
    // One record per media (of length above 0), named "1" to its length.
    void GetNameCol(std::vector<AS_MediaName>& names) override;
    void SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count) override;
    // The media's name and the 1-based media frame; the media is not set.
    void GetCellName(unsigned frame, AS_MediaName& name) override;
    // Holds one media frame (0-based) over `count` frames from `frame`.
    void SetCellName(AS_MediaObj* media, int mediaFrame, int frame, int count);
    bool CanCreateDrawing() override { return false; }
    DopeSheetDrawingId CreateDrawing() override { return -1; }
    DopeSheetDrawingId CreateDrawing(const UT_String&) override { return -1; }
    DopeSheetDrawingId FindDrawing(const UT_String&) override { return -1; }
    void SetCellDrawingId(DopeSheetDrawingId, unsigned) override { }
    void SetCellDrawingId(DopeSheetDrawingId, unsigned, unsigned) override { }
    // Every exposure starting in [frame, frame + count) becomes a hold of
    // `length` frames; `first` is the first exposure changed and `next`
    // the frame after the last (-1 both beyond the level).
    void SetTiming(unsigned frame, int count, int length, int& first, int& next) override;
    // The length of the exposure (a run of frames showing one media frame)
    // at `frame`, which moves to its start; in a gap the frames up to the
    // next sequence.
    int GetCurrentExposure(int& frame) override;
    int GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths) override;
    // With `move`, opens `count` frames at the frame.
    void CreateCells(int frame, bool move, int count) override;
    // Removes the frames (closing up with erase kind 0); the element's
    // animation loses them too when the mode has any peg-function flag.
    void DeleteCells(int first, int count, const DD_DropMode& mode) override;
    using AS_NamedCellLevelInterface::DeleteCells;

    // Level operations ----------------------------------------------------
    // Sequences at or after the frame move down by `count`; one running
    // across it is split there. Nothing moves when a sequence would pass
    // kMaxFrame.
    void MoveAllMediaSequenceAfterFrame(int frame, int count);
    void MergeAdjacentSequences();
    // Sequences touching [frame, frame + count] show their media from its
    // first frame over its whole length (up to the next sequence); whether
    // any changed.
    bool ExtendSequenceUnderSeq(int frame, int count);
    void BuildCellCol();
    // Moves every sequence so that the first starts at `frame` (at least 0).
    void SetFirstFrame(int frame);
    void SetElementStartFrame(int frame) { SetFirstFrame(frame); }
    // Places the template's animation at the frame (inserting with write
    // kind 1; otherwise only on an empty frame). False when the mode writes
    // nothing, without a manager or when the media is not loaded; `count`
    // is the number of frames placed.
    bool DropMedia(const TB_TemplateNode& node, int frame, const DD_DropMode& mode, int& count);

    // Drag and drop ---------------------------------------------------------
    // The base level's properties, then the element's.
    void CreateDragProperties(DD_DragDataStore* data) const;
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool apply) override;
    // A DD_DragDataStore with the sequences overlapping the range, relative
    // to `first`, and the start offset of the element's animation
    // (UNDO_COMMAND_OFFSET for an undo snapshot).
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // Writes such a record at `first`. The record is read and checked before
    // anything changes: a sequence count beyond the bytes left, a sequence
    // that is empty, not in order or reaching past `count` is the storage
    // error. False for write kind 3, foreign data or without a manager.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;

private:
    void LoadBody(CPersistentStore& store);
    void StoreBody(CPersistentStore& store) const;
    // The position of the sequence the index gives for the frame; the list's
    // size beyond the index.
    std::size_t IndexAt(int64_t frame) const;
    // Whether `count` frames can be opened at the frame without a sequence
    // passing kMaxFrame.
    bool CanOpen(int64_t frame, int64_t count) const;
    // Inserts before the first sequence that does not start before it.
    SequenceList::iterator InsertSorted(const AS_MediaSequence& sequence);
    // Swaps a media object for the manager's own, or lets the manager adopt
    // it; the store's later references follow when `list` is given.
    void Reconcile(UT_SharedPtr<AS_MediaObj>& media, DB_RegisterObjList* list);
    void CleanupMedia();
    void DeleteSequenceFrames(int64_t first, int64_t count, bool closeUp);

    SequenceList m_sequences;
    std::vector<int32_t> m_frameIndex;
    AS_MediaManager* m_mediaManager = nullptr;
    // The sequences came from a file naming templates by path.
    bool m_pathVersionMedia = false;
};
