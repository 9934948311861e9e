#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetLevelType.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class AS_BaseLevelElement;
class AS_EffectLevel;
class AS_PegLevelBase;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CGraphicOps;
class DB_RegisterObjList;
class DD_DragBmpList;
class DD_DragDataStore;
class DD_DragMode;
class DD_DropMode;
class DD_SharedCellsBankList;
class UT_ComplexCommand;
class VS_Matrix;

// One column of a scene: a drawing, sound, peg, camera, media-link, effect or
// parameter-group level. Holds what every level has and the interface
// through which the scene, the level tree, the renderer and the commands
// treat every kind alike. The scene owns its levels by id.
class AS_DopeSheetLevelObj : public CPersistentObjBase
{
public:
    AS_DopeSheetLevelObj(const AS_DopeSheetLevelObj&) = delete;
    AS_DopeSheetLevelObj& operator=(const AS_DopeSheetLevelObj&) = delete;
    ~AS_DopeSheetLevelObj() override;

    // The level id, the annotation and, from file version 57, the
    // scene-planning lock. The kind is not written: the class id framing the
    // record tells it.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual AS_CommonLevelId GetCommonLevelId() const = 0;
    virtual UT_String GetLevelName() const = 0;
    virtual UT_String GetDecoratedLevelName() const = 0;
    virtual void SetLevelName(const UT_String& name) = 0;
    virtual void ClearModifiedFlag(bool all) = 0;
    // The number of frames the level occupies.
    virtual int Range() const = 0;
    virtual bool IsEditable(int32_t first, int32_t last);
    // Whether the inclusive frame range holds no content.
    virtual bool IsEmpty(int32_t first, int32_t last);
    virtual int FirstFrame() const = 0;
    virtual int LastFrame() const = 0;
    // -1: nothing to draw.
    virtual int LastDrawableFrame() const;
    virtual void SetRootDir(const PL_FileSpec& folder);
    virtual PL_FileSpec GetRootDir() const;
    virtual UT_String GetExtension() const;
    virtual UT_String GetSubDir() const;
    // Places the level in its parent's space at a frame; the identity for
    // levels that do not move.
    virtual void GetMatrix(VS_Matrix& matrix, double frame);
    // The level as an element, as the carrier of an animated transformation
    // and as an effect level, without a run-time type query (the hot paths
    // of composition and drawing ask for every level); null for the kinds
    // that are not.
    virtual AS_BaseLevelElement* AsLevelElement() { return nullptr; }
    virtual const AS_BaseLevelElement* AsLevelElement() const { return nullptr; }
    virtual AS_PegLevelBase* AsPegLevel() { return nullptr; }
    virtual AS_EffectLevel* AsEffectLevel() { return nullptr; }
    virtual const AS_EffectLevel* AsEffectLevel() const { return nullptr; }
    // The drag data of the cells from `first` over `count` frames; null for
    // kinds that carry none.
    virtual std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps);
    // Writes dragged data at `first`; commands that undo parts of it join
    // `undo` when given. False when nothing was written.
    virtual bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo);
    // How many frames a drop of `count` frames at `first` touches.
    virtual int32_t ComputeDropSequenceRange(int32_t first, int32_t count, const DD_DropMode& mode);
    virtual void Draw(CGraphicOps& ops, int frame) = 0;
    virtual void PurgeForDelete();
    virtual void DeleteAllFiles();

    // Drag properties: what a dragged level carries besides its cells. The
    // drop side reads the level id, the name and the shared data id itself
    // (DD_CellItrDragUtil::ExtractProperty); this reads on: the annotation,
    // taken only when `apply`, and, from file version 57, the scene-planning
    // lock, taken always. A short store is the storage error and leaves the
    // level as it was.
    virtual void DropProperties(DD_DragDataStore* store, bool apply);
    // A new store holding the level's drag properties: the base's alone for
    // kinds that add none.
    virtual std::unique_ptr<DD_DragDataStore> CreateLevelProperties();

    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    void SetLevelId(DopeSheetLevelId id) { m_levelId = id; }
    AS_DopeSheetLevelType GetLevelType() const { return m_levelType; }
    UT_String GetAnnotation() const { return m_annotation; }
    void SetAnnotation(const UT_String& annotation) { m_annotation = annotation; }
    void SetScenePlanningLock(bool locked) { m_scenePlanningLock = locked; }
    bool IsScenePlanningLocked() const { return m_scenePlanningLock; }
    // Copies the annotation and the root folder into `target`.
    void CloneCore(AS_DopeSheetLevelObj* target) const;
    // Nothing at this level; the kinds copy their content.
    void CloneData(AS_DopeSheetLevelObj* target) const;
    // The level id, the name, the shared data id, the annotation and, from
    // file version 57, the scene-planning lock.
    void CreateDragProperties(DD_DragDataStore* store) const;

protected:
    AS_DopeSheetLevelObj(DopeSheetLevelId id, AS_DopeSheetLevelType type);

    // The base's part of dropped drag properties, read before anything is
    // applied so that a short store changes nothing.
    struct DroppedProperties
    {
        UT_String m_annotation;
        bool m_hasLock = false;
        bool m_locked = false;
    };
    static DroppedProperties ReadDroppedProperties(CPersistentStore& store);
    void ApplyDroppedProperties(const DroppedProperties& properties, bool apply);

private:
    DopeSheetLevelId m_levelId;
    AS_DopeSheetLevelType m_levelType;
    UT_String m_annotation;
    PL_FileSpec m_rootDir;
    bool m_scenePlanningLock = false;
};
