#include "DD_DragObject.h"

#include "CPersistentObjBase.h"
#include "DD_DragBmpList.h"
#include "DD_DragObjectDescriptor.h"

#include <utility>

DD_DragObject::DD_DragObject(
    CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps, int32_t dataVersion)
    : m_dataVersion(dataVersion)
    , m_descriptor(descriptor)
    , m_bitmaps(bitmaps)
    , m_data(data)
{ }

DD_DragObject::~DD_DragObject()
{
    SetParts(nullptr, nullptr, nullptr);
}

void DD_DragObject::SetParts(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps)
{
    delete std::exchange(m_data, data);
    delete std::exchange(m_descriptor, descriptor);
    delete std::exchange(m_bitmaps, bitmaps);
}

CPersistentObjBase* DD_DragObject::ReleaseDragDataObject()
{
    return std::exchange(m_data, nullptr);
}

DD_DragObjectDescriptor* DD_DragObject::ReleaseDragObjectDescriptor()
{
    return std::exchange(m_descriptor, nullptr);
}

DD_DragBmpList* DD_DragObject::ReleaseDragBmpList()
{
    return std::exchange(m_bitmaps, nullptr);
}
