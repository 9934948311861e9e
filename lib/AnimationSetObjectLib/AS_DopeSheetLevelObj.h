#pragma once

#include "AS_CommonLevelId.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"
#include "PL_FileSpec.h"
#include "UT_String.h"

#include <cstdint>

// The kind of a level; 6 names no level class.
enum AS_DopeSheetLevelType : int32_t
{
    AS_VECTOR_LEVEL = 0,
    AS_BITMAP_LEVEL = 1,
    AS_SOUND_LEVEL = 2,
    AS_PEG_LEVEL = 3,
    AS_CAMERA_LEVEL = 4,
    AS_MEDIA_LINK_LEVEL = 5,
    AS_EFFECT_LEVEL = 7,
    AS_PARAM_GROUP_LEVEL = 8
};

// A column of a scene: the base of every level kind. It writes the first
// fields of every level record: the level id, the annotation and, from
// version 57, the scene-planning lock.
class AS_DopeSheetLevelObj : public CPersistentObjBase
{
public:
    AS_DopeSheetLevelObj(const DopeSheetLevelId& id, AS_DopeSheetLevelType type)
        : m_levelId(id)
        , m_levelType(type)
    { }
    ~AS_DopeSheetLevelObj() override = default;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual AS_CommonLevelId GetCommonLevelId() const = 0;
    virtual UT_String GetLevelName() const = 0;
    virtual UT_String GetDecoratedLevelName() const { return GetLevelName(); }
    virtual void SetLevelName(const UT_String& name) = 0;
    virtual void ClearModifiedFlag(bool) { }
    virtual int Range() const { return 0; }
    virtual int FirstFrame() const { return -1; }
    virtual int LastFrame() const { return -1; }
    virtual int LastDrawableFrame() const { return -1; }
    virtual void SetRootDir(const PL_FileSpec& folder) { m_rootDir = folder; }
    virtual PL_FileSpec GetRootDir() const { return m_rootDir; }
    virtual void PurgeForDelete() { }
    virtual void DeleteAllFiles() { }

    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetLevelType GetLevelType() const { return m_levelType; }
    UT_String GetAnnotation() const { return m_annotation; }
    void SetAnnotation(const UT_String& annotation) { m_annotation = annotation; }
    void SetScenePlanningLock(bool locked) { m_scenePlanningLock = locked; }
    bool IsScenePlanningLocked() const { return m_scenePlanningLock; }

protected:
    DopeSheetLevelId m_levelId;

private:
    AS_DopeSheetLevelType m_levelType;
    UT_String m_annotation;
    PL_FileSpec m_rootDir;
    bool m_scenePlanningLock = false;
};
