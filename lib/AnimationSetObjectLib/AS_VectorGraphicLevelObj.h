#pragma once

#include "AS_DopeSheetLevelObj.h"

// A level of vector drawings.
class AS_VectorGraphicLevelObj : public AS_DopeSheetLevelObj
{
public:
    AS_VectorGraphicLevelObj()
        : AS_DopeSheetLevelObj(DopeSheetLevelId(), AS_VECTOR_LEVEL)
    { }

    static AS_VectorGraphicLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(m_levelId); }
    UT_String GetLevelName() const override { return m_name; }
    void SetLevelName(const UT_String& name) override { m_name = name; }
    void SetElementType(int32_t type) { m_elementType = type; }
    int32_t GetElementType() const { return m_elementType; }

private:
    UT_String m_name;
    int32_t m_elementType = 0;
};
