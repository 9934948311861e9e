#pragma once

#include "AS_DopeSheetLevelObj.h"

// A level of any kind that holds only a name: no shared data (the level id
// stands for it), no frames and nothing to draw. For tests that need a level
// of a kind and nothing of its content.
class AS_PlaceholderLevel : public AS_DopeSheetLevelObj
{
public:
    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(GetLevelId()); }
    UT_String GetLevelName() const override { return m_name; }
    void SetLevelName(const UT_String& name) override { m_name = name; }
    UT_String GetDecoratedLevelName() const override { return GetLevelName(); }
    void ClearModifiedFlag(bool) override { }
    int Range() const override { return 0; }
    int FirstFrame() const override { return -1; }
    int LastFrame() const override { return -1; }
    void Draw(CGraphicOps&, int) override { }

protected:
    explicit AS_PlaceholderLevel(AS_DopeSheetLevelType type)
        : AS_DopeSheetLevelObj(DopeSheetLevelId(), type)
    { }

    UT_String m_name;
};
