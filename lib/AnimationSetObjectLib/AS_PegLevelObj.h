#pragma once

#include "AS_ClonableLevel.h"
#include "AS_PegLevelBase.h"

class AS_CommonPegLevel;
class DD_DropMode;

// A level without drawings whose content is an animated transformation:
// the levels below it in the level tree move with it. Clones share the
// animation and keep their own start frame, offsets and loop setting.
class AS_PegLevelObj : public AS_ClonableLevel, public AS_PegLevelBase
{
public:
    // For loading.
    AS_PegLevelObj();
    AS_PegLevelObj(DopeSheetLevelId id, AS_CommonPegLevel* common);
    // A clone: shares `source`'s animation.
    AS_PegLevelObj(AS_PegLevelObj* source, DopeSheetLevelId id);
    ~AS_PegLevelObj() override;

    // New shared data with the default animation of `duration` frames.
    static AS_PegLevelObj* BuildPeg(const UT_String& name, const DopeSheetLevelId& id, int duration);
    static AS_PegLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    // The clonable level's record, from file version 57 an element block
    // that pegs do not use (neutral), then the peg's own properties.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    UT_String GetDecoratedLevelName() const override { return AS_ClonableLevel::GetDecoratedLevelName(); }
    void ClearModifiedFlag(bool) override { }
    // The animation's span, loops included.
    int Range() const override;
    int FirstFrame() const override;
    // The end of the first cycle.
    int LastFrame() const override;
    void GetMatrix(VS_Matrix& matrix, double frame) override;
    AS_PegLevelBase* AsPegLevel() override { return this; }
    void Draw(CGraphicOps&, int) override { }
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withContent) override;
    bool IsClonable() const override { return true; }

    // Inserted cells before the start move the animation later; inside it
    // they open frames.
    // A drag offset: the start frame relative to `first`, or the exact
    // restore mark for an undo snapshot.
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // Merges the dropped animation read by DropProperties at `first` (once
    // per shared data and drop: clones merged already take the start offset
    // alone), or restores the level exactly from an undo snapshot.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;

    void CreateCells(int at, bool insert, int count);
    void DeleteCells(int from, int count, const DD_DropMode& mode);
    void DeleteCells(int from, int count, const DD_DropMode& mode, int extra);

    DopeSheetLevelId GetLevelId() const override { return AS_DopeSheetLevelObj::GetLevelId(); }
    AS_CommonPegLevel* GetCommonPegLevel() const override;
    void GetTranslationRotationMatrix(VS_Matrix& matrix, double frame) override;
    void GetInvTranslationRotationMatrix(VS_Matrix& matrix, double frame) override;

    void CloneCore(AS_PegLevelObj* source);

    // The level base's drag properties, the shared animation's record and
    // this peg's properties.
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    // Reads on past the part the drop side takes itself: the base's
    // properties, then the peg's part below. Nothing changes when the store
    // is short.
    void DropProperties(DD_DragDataStore* data, bool apply) override;
    // The peg's part of the drag properties: the shared animation's record
    // and this peg's properties.
    void CreateLevelProperties(CPersistentStore& store) const;
    // Reads what CreateLevelProperties wrote into the dropped records (into
    // this peg's own record at once when `apply`).
    void DropProperties(CPersistentStore& store, bool apply);
    // The exact restore of an undo snapshot: the dropped properties, with
    // their start frame, and the dropped animation become this peg's;
    // nothing when no dropped animation was read.
    void RestoreDroppedPeg();

private:
    void LoadPegRecord(CPersistentStore& store);
    void StorePegRecord(CPersistentStore& store) const;
};
