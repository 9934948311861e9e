#pragma once

#include "AS_PlaceholderLevel.h"

// A level of vector drawings.
class AS_VectorGraphicLevelObj : public AS_PlaceholderLevel
{
public:
    AS_VectorGraphicLevelObj()
        : AS_PlaceholderLevel(kVectorDrawingLevel)
    { }

    static AS_VectorGraphicLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    void SetElementType(int32_t type) { m_elementType = type; }
    int32_t GetElementType() const { return m_elementType; }

private:
    int32_t m_elementType = 0;
};
