/*
 * Turns a drag into a self-contained byte array and back. WritePayload fixes the order of the
 * fields, and ReadHeader has to follow it step by step, since the stream is read strictly in
 * sequence. The header can be read alone before the drop; ReadPayloadData parses it again to bring
 * the stream to the data. Both readers work on a private memory copy and report bad input through
 * the store's ThrowUnexpectedData.
 */
#include "DD_QtUtility.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DD_DataVersion.h"
#include "DD_DragBmpList.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragObjectDescriptor.h"
#include "DD_DragUtil.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <cmath>
#include <limits>

namespace {

// Compared as unsigned, so 57 has no bitmap flag, 58 has one, and a negative version would count
// as a high one.
constexpr int32_t kLastVersionWithoutBitmaps = 57;

// A double of any value as a float, without the undefined conversion of
// values beyond the float range.
float Narrow(double value)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    // A finite 1e39 lies beyond the float range and becomes infinity, and -1e39 becomes negative
    // infinity.
    if (value > kMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

void CopyInto(DB_MemFile& memory, const QByteArray& payload, CPersistentStore& store)
{
    // Tested before the cast below: the limit is 268435456 bytes, so an accepted size fits in 32
    // bits.
    if (payload.size() > DD_QtUtility::kMaxPayload)
        store.ThrowUnexpectedData();
    if (!payload.isEmpty())
        memory.Write(payload.constData(), static_cast<uint32_t>(payload.size()));
    // The callers read from this same memory next, hence the reset after the write.
    memory.Reset();
}

// The fields before the data, read with the stream switched to the
// payload's version.
void ReadHeader(CPersistentStore& store, DD_DragPayloadHeader& header)
{
    store >> header.m_mode;
    store >> header.m_version;
    // Checked before the version is given to the stream, so no later field is read under an
    // unknown one.
    if (!DD_IsKnownDataVersion(header.m_version))
        store.ThrowUnexpectedData();
    store.SetFileVersion(header.m_version);
    if (static_cast<uint32_t>(header.m_version) > kLastVersionWithoutBitmaps) {
        bool hasBitmaps = false;
        store >> hasBitmaps;
        // Without bitmaps m_bitmaps stays null.
        if (hasBitmaps)
            header.m_bitmaps = DD_LoadTyped<DD_DragBmpList>(store);
    }
    // Six doubles in the writer's order: x, y, z of the minimum, then x, y, z of the maximum.
    for (float& value : header.m_previewSize) {
        double wide = 0.0;
        store >> wide;
        value = Narrow(wide);
    }
    store >> header.m_dragId;
    header.m_descriptor = DD_LoadTyped<DD_DragObjectDescriptor>(store);
}

} // namespace

DD_DragPayloadHeader::DD_DragPayloadHeader() = default;
DD_DragPayloadHeader::DD_DragPayloadHeader(DD_DragPayloadHeader&&) noexcept = default;
DD_DragPayloadHeader& DD_DragPayloadHeader::operator=(DD_DragPayloadHeader&&) noexcept = default;
DD_DragPayloadHeader::~DD_DragPayloadHeader() = default;

QString DD_QtUtility::MimeType()
{
    const UT_Config* config = UT_Config::Instance();
    const UT_String type = config ? config->GetConfig(UT_ConfigKey::kDragMimeType) : UT_String();
    // The built-in type stands in when there is no configuration or its entry is empty.
    return type.empty() ? QStringLiteral("application/pellar.dd") : type.ToQString();
}

QByteArray DD_QtUtility::WritePayload(const DD_DropMode& mode, const DD_DragObject& drag, const VS_Vector& previewMin,
    const VS_Vector& previewMax, const UT_Id& dragId)
{
    DB_MemFile memory;
    {
        // The store is destroyed at the end of this scope, so the buffer is taken only once
        // writing is over.
        CPersistentStore store(&memory, true);
        store << mode;
        int32_t version = drag.GetDataVersion();
        // Replaced before it is written, so that the version in the payload is the one the objects
        // are stored with.
        if (version == 30 || version == 31)
            version = store.GetFileVersion();
        store << version;
        store.SetFileVersion(version);
        if (static_cast<uint32_t>(version) > kLastVersionWithoutBitmaps) {
            const DD_DragBmpList* bitmaps = drag.GetDragBmpList();
            store << (bitmaps != nullptr);
            if (bitmaps)
                store.StoreObject(bitmaps);
        }
        for (const VS_Vector& v : {previewMin, previewMax})
            store << double(v.m_x) << double(v.m_y) << double(v.m_z);
        store << dragId;
        store.StoreObject(drag.GetDragObjectDescriptor());
        store.StoreObject(drag.GetDragDataObject());
    }
    // QByteArray copies the bytes, so the result outlives `memory`.
    return QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()), qsizetype(memory.GetLength()));
}

void DD_QtUtility::ReadPayloadHeader(const QByteArray& payload, DD_DragPayloadHeader& header)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    CopyInto(memory, payload, store);
    DD_DragPayloadHeader read;
    ReadHeader(store, read);
    // Moved out only after a complete read; if an error is thrown, the caller's header is
    // unchanged.
    header = std::move(read);
}

CPersistentObjBase* DD_QtUtility::ReadPayloadData(const QByteArray& payload, int32_t dataVersion)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    CopyInto(memory, payload, store);
    DD_DragPayloadHeader header;
    ReadHeader(store, header);
    // The version the header was read with must be the one the drop expects.
    if (header.m_version != dataVersion)
        store.ThrowUnexpectedData();
    // Held by a unique_ptr so that the data is freed if the shape check throws; ownership passes
    // to the caller at the return.
    std::unique_ptr<CPersistentObjBase> data(DD_LoadDragData(store));
    if (!DD_DragUtil::IsShapeConsistent(header.m_descriptor.get(), data.get()))
        store.ThrowUnexpectedData();
    return data.release();
}
