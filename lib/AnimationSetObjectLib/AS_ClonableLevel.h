#pragma once

#include "AS_CommonLevel.h"
#include "AS_DopeSheetLevelObj.h"
#include "UT_SharedPtr.h"

// A level whose content lives in shared data, so that clones of it show the
// same drawings, sound, motion or effect with exposures of their own. Every
// level kind derives from it.
class AS_ClonableLevel : public AS_DopeSheetLevelObj
{
public:
    ~AS_ClonableLevel() override;

    // The base record, the clone number and the shared data, written once
    // per store and afterwards as a reference.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    AS_CommonLevelId GetCommonLevelId() const override;
    UT_String GetLevelName() const override;
    // The name, followed by the clone number in parentheses while the data
    // has two or more owners.
    UT_String GetDecoratedLevelName() const override;
    void SetLevelName(const UT_String& name) override;

    virtual bool IsLastClone();
    virtual void StoreWithoutCommon(CPersistentStore& store);
    virtual void LoadWithoutCommon(CPersistentStore& store);
    virtual bool IsCloneBrotherLevel(const AS_DopeSheetLevelObj* other);
    // A level without shared data takes `brother`'s; one with data keeps it.
    virtual void SetCloneBrother(AS_ClonableLevel* brother);
    virtual AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent);
    virtual bool IsDuplicatable() const;
    virtual AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withContent);
    virtual bool IsClonable() const;

    AS_CommonLevel* GetCommon() const { return m_common.Get(); }
    // The next clone number of the shared data; 0 without shared data.
    int32_t GetNextCloneId();
    int32_t GetCloneNumber() const { return m_cloneNumber; }

protected:
    // Takes one reference on `common` and, when there is one, its next clone
    // number.
    AS_ClonableLevel(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type);

private:
    int32_t m_cloneNumber = 0;
    UT_SharedPtr<AS_CommonLevel> m_common;
};
