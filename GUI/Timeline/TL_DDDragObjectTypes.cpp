/*
 * Looks up a drag type by position, testing the index before touching the vector.
 */
#include "TL_DDDragObjectTypes.h"

#include <cstddef>

TL_DDDragObjectTypes::~TL_DDDragObjectTypes() = default;

const DD_DragObjectType* TL_DDDragObjectTypes::GetDragObjectType(int index) const
{
    return index >= 0 && index < GetNumberOfObjectTypes() ? m_types[std::size_t(index)] : nullptr;
}
