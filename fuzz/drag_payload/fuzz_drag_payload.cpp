// Drag, clipboard and undo payloads come from any process. The first byte
// picks the reader, the second the file version of the stream where one is
// needed; the rest is the input:
//   0  a stored drag object through DD_DragUtil::GetDragObjectFromStore, then
//      its shape check, drag rectangle, compare string and render answers;
//   1  the toolkit payload as the drop receiver reads it when a drag enters
//      and again at the drop;
//   2  a "text/uri-list" as dropped from the desktop;
//   3  one payload record of a class picked by the next byte, and a record
//      that reads (at a version up to 58) is stored and read again to the
//      same bytes.
// Every failure must be a DB_Exception; anything else, a crash, a hang or a
// large allocation is a finding.
#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragObject.h"
#include "DD_DragUtil.h"
#include "DD_DropReceiver.h"
#include "DD_PersistentClasses.h"
#include "DD_QtUtility.h"

#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kVersions[] = {30, 31, 44, 45, 50, 51, 53, 54, 56, 57, 58, 10001, 10002, 10003, 10004, 10005, 0, -1};

template <class F> void Attempt(F action)
{
    try {
        action();
    } catch (const DB_Exception&) { }
}

struct Receivers
{
    DD_DropReceiver cells;
    DD_DropReceiver levels;
    DD_DropReceiver files;

    Receivers()
    {
        cells.AddSupportedObject(*DD_DragLevelDescriptorList::s_pObjectType);
        levels.AddSupportedObject(*DD_DragLevelDescriptor::s_pObjectType);
        files.AddSupportedObject(*DD_DragFileDescriptor::s_pObjectType);
        files.AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    }
};

void Inspect(const DD_DragObjectDescriptor* descriptor, const CPersistentObjBase* data)
{
    if (!descriptor)
        abort();
    if (!DD_DragUtil::IsShapeConsistent(descriptor, data))
        abort();
    if (const auto* list = dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor)) {
        long left = 0, top = 0, right = 0, bottom = 0;
        list->GetDragRectangle(left, top, right, bottom);
        if (left != 0 || right != long(list->CountObjectDescriptor()) - (list->CountObjectDescriptor() ? 1 : 0))
            abort();
        if (list->GetDragCompareInfo().size() != 3 * size_t(list->CountObjectDescriptor()))
            abort();
    }
    static Receivers receivers;
    for (const DD_DropReceiver* receiver : {&receivers.cells, &receivers.levels, &receivers.files}) {
        const int answer = receiver->CanRenderWith(*descriptor);
        if (answer < 0 || answer > 2)
            abort();
    }
}

void ReadStoredDragObject(const uint8_t* data, size_t size, int32_t version)
{
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data), static_cast<uint32_t>(size), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    DD_DropMode mode;
    Attempt([&] {
        std::unique_ptr<DD_DragObject> drag(DD_DragUtil::GetDragObjectFromStore(store, mode, version & 1));
        Inspect(drag->GetDragObjectDescriptor(), drag->GetDragDataObject());
    });
    if (store.GetFileVersion() != version)
        abort();
}

void ReadToolkitPayload(const uint8_t* data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    DD_DragPayloadHeader header;
    Attempt([&] {
        DD_QtUtility::ReadPayloadHeader(payload, header);
        std::unique_ptr<CPersistentObjBase> read(DD_QtUtility::ReadPayloadData(payload, header.m_version));
        Inspect(header.m_descriptor.get(), read.get());
    });
}

void ReadUriList(const uint8_t* data, size_t size)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::vector<UT_String> uris;
    for (const QUrl& url : mime.urls())
        uris.emplace_back(url.toString(QUrl::FullyEncoded));
    const DD_DragExternalFileDescriptor files(uris);
    for (const UT_String& path : files.GetFilePaths()) {
        if (path.empty() || path[0] != u'/')
            abort();
    }
}

std::vector<uint8_t> Written(const CPersistentObjBase& object, int32_t version)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    store.SetFileVersion(version);
    store.StoreObject(&object);
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

std::unique_ptr<CPersistentObjBase> ReadBack(const std::vector<uint8_t>& bytes, int32_t version)
{
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    return std::unique_ptr<CPersistentObjBase>(store.LoadDynamic());
}

void ReadRecord(const uint8_t* data, size_t size, int32_t version)
{
    if (size < 1)
        return;
    // One of the payload classes, ids 50 to 77.
    const uint16_t id = uint16_t(50 + data[0] % 28);
    std::vector<uint8_t> framed {uint8_t(id & 0xff), uint8_t(id >> 8)};
    framed.insert(framed.end(), data + 1, data + size);
    std::unique_ptr<CPersistentObjBase> object;
    Attempt([&] { object = ReadBack(framed, version); });
    // The ids of the second version family are read but never written.
    if (!object || version > 58)
        return;
    const std::vector<uint8_t> first = Written(*object, version);
    const std::vector<uint8_t> second = Written(*ReadBack(first, version), version);
    if (first != second)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (DD_InstallPersistentClasses(), true);
    (void)installed;
    if (size < 2)
        return 0;
    const int32_t version = kVersions[data[1] % std::size(kVersions)];
    data += 2;
    size -= 2;
    switch (data[-2] % 4) {
    case 0:
        ReadStoredDragObject(data, size, version);
        break;
    case 1:
        ReadToolkitPayload(data, size);
        break;
    case 2:
        ReadUriList(data, size);
        break;
    default:
        ReadRecord(data, size, version);
        break;
    }
    return 0;
}
