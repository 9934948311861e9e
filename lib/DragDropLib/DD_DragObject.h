#pragma once

#include <cstdint>

class CPersistentObjBase;
class DD_DragBmpList;
class DD_DragObjectDescriptor;
class DD_NativeDragObject;

// What is dragged, copied or pasted: the data (levels with their cells, a
// library file, several parts), the descriptor that tells its kind without
// reading it, the bitmap files it refers to and the version the data was
// written with. Data that came from a platform drag is decoded from its
// native object the first time it is asked for. Owns all its parts.
class DD_DragObject
{
public:
    // The version every store of the system writes.
    static constexpr int32_t kCurrentDataVersion = 58;

    DD_DragObject() = default;
    DD_DragObject(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps,
        int32_t dataVersion = kCurrentDataVersion);
    DD_DragObject(DD_NativeDragObject* native, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps);
    DD_DragObject(const DD_DragObject&) = delete;
    DD_DragObject& operator=(const DD_DragObject&) = delete;
    virtual ~DD_DragObject();

    DD_DragObjectDescriptor* GetDragObjectDescriptor() const { return m_descriptor; }
    DD_DragBmpList* GetDragBmpList() const { return m_bitmaps; }
    // Decodes the native data first when there is no data yet; a payload
    // that cannot be read is the storage error of its stream.
    CPersistentObjBase* GetDragDataObject() const;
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
    mutable CPersistentObjBase* m_data = nullptr;
    DD_NativeDragObject* m_native = nullptr;
    // The native data is decoded once, even when the result was handed out.
    mutable bool m_converted = false;
};
