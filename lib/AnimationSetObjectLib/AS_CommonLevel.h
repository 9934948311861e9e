#pragma once

#include "AS_DopeSheetLevelType.h"
#include "CPersistentObjBase.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

class AS_CommonEffect;
class AS_CommonPegLevel;
class DD_DragDataStore;

// The content that clones of a level share: the name every clone shows, the
// counter that numbers the clones and the id of the data within its scene.
// Every clone holds it through a counted pointer; the last one deletes it.
class AS_CommonLevel : public CPersistentObjBase, public UT_ShareBase
{
public:
    AS_CommonLevel() = default;
    explicit AS_CommonLevel(const UT_String& name, AS_CommonLevelId id = -1);
    ~AS_CommonLevel() override;

    // Name, clone counter, common level id (an unused number before file
    // version 32).
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    virtual void SetLevelName(const UT_String& name);
    virtual const UT_String& GetLevelName() const;
    virtual void ClearModifiedFlag(bool all);
    // The data as a peg's or an effect's, without a run-time type query
    // (every matrix and effect of a frame asks); null for other kinds.
    virtual AS_CommonPegLevel* AsCommonPegLevel() { return nullptr; }
    virtual AS_CommonEffect* AsCommonEffect() { return nullptr; }

    AS_CommonLevelId GetId() const { return m_commonLevelId; }
    void SetId(const AS_CommonLevelId& id) { m_commonLevelId = id; }
    // The next clone number; the first level built on new data gets 0.
    int32_t NextCloneNumber() { return ++m_cloneCounter; }
    int32_t GetCloneCounter() const { return m_cloneCounter; }

    void StoreLevelProperties(CPersistentStore& store) const;
    // Reads the record and drops it: dropped properties never rename or
    // renumber existing shared data.
    static void LoadLevelProperties(CPersistentStore& store);

private:
    UT_String m_levelName;
    int32_t m_cloneCounter = -1;
    AS_CommonLevelId m_commonLevelId = -1;
};

// Shared data of sound and media-link levels: nothing beyond the name.
class AS_CommonSoundLevel : public AS_CommonLevel
{
public:
    using AS_CommonLevel::AS_CommonLevel;
};

// Shared data of parameter groups: nothing beyond the name.
class AS_CommonParamGroupLevel : public AS_CommonLevel
{
public:
    using AS_CommonLevel::AS_CommonLevel;

    // Drag data carries the shared-data record; a drop reads and drops it.
    void CreateLevelProperties(DD_DragDataStore* store) const;
    void DropLevelProperties(DD_DragDataStore* store);
};
