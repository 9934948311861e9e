#pragma once

#include <cstdint>

class CPersistentObjBase;
class DD_DragBmpList;
class DD_DragObjectDescriptor;

// What is dragged, copied or pasted: the data (levels with their cells, a
// library file, several parts), the descriptor that tells its kind without
// reading it, the bitmap files it refers to and the version the data was
// written with. Owns all three.
class DD_DragObject
{
public:
    // The version every store of the system writes.
    static constexpr int32_t kCurrentDataVersion = 58;

    DD_DragObject() = default;
    DD_DragObject(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps,
        int32_t dataVersion = kCurrentDataVersion);
    DD_DragObject(const DD_DragObject&) = delete;
    DD_DragObject& operator=(const DD_DragObject&) = delete;
    virtual ~DD_DragObject();

    DD_DragObjectDescriptor* GetDragObjectDescriptor() const { return m_descriptor; }
    DD_DragBmpList* GetDragBmpList() const { return m_bitmaps; }
    CPersistentObjBase* GetDragDataObject() const { return m_data; }
    int32_t GetDataVersion() const { return m_dataVersion; }

    // Each hands its part to the caller.
    CPersistentObjBase* ReleaseDragDataObject();
    DD_DragObjectDescriptor* ReleaseDragObjectDescriptor();
    DD_DragBmpList* ReleaseDragBmpList();

protected:
    void SetParts(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps);

private:
    int32_t m_dataVersion = kCurrentDataVersion;
    DD_DragObjectDescriptor* m_descriptor = nullptr;
    DD_DragBmpList* m_bitmaps = nullptr;
    CPersistentObjBase* m_data = nullptr;
};
