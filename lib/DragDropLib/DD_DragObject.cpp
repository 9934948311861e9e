/*
 * Holds the parts of a drag and gives them up one at a time. Data comes either ready-made or from
 * a native object that GetDragDataObject converts on demand, which is why a const method changes
 * m_data and m_converted. The Release methods null their member, so the destructor deletes only
 * what was not handed out.
 */
#include "DD_DragObject.h"

#include "CPersistentObjBase.h"
#include "DD_DragBmpList.h"
#include "DD_DragObjectDescriptor.h"
#include "DD_NativeDragObject.h"

#include <utility>

DD_DragObject::DD_DragObject(
    CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps, int32_t dataVersion)
    : m_dataVersion(dataVersion)
    , m_descriptor(descriptor)
    , m_bitmaps(bitmaps)
    , m_data(data)
{ }

DD_DragObject::DD_DragObject(DD_NativeDragObject* native, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps)
    : m_descriptor(descriptor)
    , m_bitmaps(bitmaps)
    , m_native(native)
{ }

DD_DragObject::~DD_DragObject()
{
    SetParts(nullptr, nullptr, nullptr);
    delete m_native;
}

void DD_DragObject::SetParts(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps)
{
    // A part already held must not be passed in again: it would be deleted here and still be
    // pointed to.
    delete std::exchange(m_data, data);
    delete std::exchange(m_descriptor, descriptor);
    delete std::exchange(m_bitmaps, bitmaps);
}

CPersistentObjBase* DD_DragObject::GetDragDataObject() const
{
    if (!m_data && m_native && !m_converted) {
        m_data = m_native->ConvertNativeData();
        // Set after the conversion, so one that throws is tried again at the next call, while one
        // that gave null is not.
        m_converted = true;
    }
    return m_data;
}

CPersistentObjBase* DD_DragObject::ReleaseDragDataObject()
{
    // Converts first, so a caller who never asked for the data before still receives it.
    GetDragDataObject();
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
