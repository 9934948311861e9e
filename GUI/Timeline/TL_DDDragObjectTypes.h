#pragma once

#include "TL_DragObjectTypes.h"

#include <vector>

class DD_DragObjectType;

// The program's drag kinds a timeline window accepts, in order. The types
// are the descriptors' static tags: not owned.
class TL_DDDragObjectTypes : public TL_DragObjectTypes
{
public:
    TL_DDDragObjectTypes() = default;
    TL_DDDragObjectTypes(const TL_DDDragObjectTypes& other) = default;
    ~TL_DDDragObjectTypes() override;

    void AddObjectType(const DD_DragObjectType& type) { m_types.push_back(&type); }
    int GetNumberOfObjectTypes() const { return int(m_types.size()); }
    // Null outside the list.
    const DD_DragObjectType* GetDragObjectType(int index) const;

private:
    std::vector<const DD_DragObjectType*> m_types;
};
