#pragma once

#include "AS_ClonableLevel.h"

class AS_CommonParamGroupLevel;

// A column without frames that gathers, below an effect level, the levels
// that serve as the effect's parameters (the mask of a clip effect). It
// keeps the name it was built with.
class AS_ParamGroupLevel : public AS_ClonableLevel
{
public:
    // For loading.
    AS_ParamGroupLevel();
    AS_ParamGroupLevel(AS_CommonParamGroupLevel* common, DopeSheetLevelId id);
    ~AS_ParamGroupLevel() override;

    static AS_ParamGroupLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    UT_String GetDecoratedLevelName() const override { return GetLevelName(); }
    void SetLevelName(const UT_String&) override { }
    void ClearModifiedFlag(bool) override { }
    int Range() const override { return 0; }
    int FirstFrame() const override { return 0; }
    int LastFrame() const override { return 0; }
    UT_String GetExtension() const override { return UT_String(); }
    UT_String GetSubDir() const override { return UT_String(); }
    void Draw(CGraphicOps&, int) override { }
    AS_ClonableLevel* Clone(const DopeSheetLevelId&, bool) override { return nullptr; }
    bool IsClonable() const override { return false; }

    // The base's drag properties, then the shared data's, which a drop reads
    // and drops: a parameter group keeps its name and takes no annotation.
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* store, bool apply) override;
};
