// Level records as a project or a payload brings them: levels framed by
// their class ids with their shared data (drawings included), read through
// one store so that clones find their data again. The first byte picks the
// store: bit 0 self-contained, the rest the file version (30, 31, 51 to 58,
// or a payload version 10001 to 10005). Every failure must be the storage
// error; what was read is then stored again and must read back the same.
// Media records (links to library templates) come the same way, and so do
// the level list and level descriptors of a dragged set of levels.
// The level, shared data and content classes are those of the library's
// tests.
#include "../RecordRoundTrip.h"
#include "AS_CompositionOrder.h"
#include "AS_MediaObj.h"
#include "AS_TestLevels.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_PersistentClasses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};

constexpr std::size_t kMaxObjects = 64;

std::vector<std::unique_ptr<CPersistentObjBase>> ReadAll(DB_Stream& stream, bool selfContained, int32_t version)
{
    return fuzz_support::ReadAll(stream, selfContained, version, kMaxObjects);
}

using fuzz_support::WriteAll;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool installed = (DD_InstallPersistentClasses(), true);
    (void)installed;
    const bool selfContained = data[0] & 1;
    const int32_t version = kVersions[(data[0] >> 1) % std::size(kVersions)];
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    std::vector<std::unique_ptr<CPersistentObjBase>> objects;
    try {
        objects = ReadAll(file, selfContained, version);
    } catch (const DB_Exception&) {
        return 0;
    }
    for (const auto& object : objects) {
        if (!dynamic_cast<AS_DopeSheetLevelObj*>(object.get()) && !dynamic_cast<AS_CommonLevel*>(object.get())
            && !dynamic_cast<AS_CompositionOrder*>(object.get()) && !dynamic_cast<AS_MediaObj*>(object.get())
            && !dynamic_cast<DD_DragLevelList*>(object.get())
            && !dynamic_cast<DD_DragLevelDescriptorList*>(object.get()))
            return 0;
    }
    // What was read is written in the current layout and must come back
    // unchanged.
    std::vector<uint8_t> first;
    try {
        first = WriteAll(objects, selfContained);
    } catch (const DB_Exception&) {
        // An object whose shared data was of another class has none to write.
        return 0;
    }
    DB_BufferFile again;
    again.SetBuffer(first.data(), static_cast<uint32_t>(first.size()), false);
    const auto reread = ReadAll(again, selfContained, CPersistentStore::kCurrentVersion);
    if (WriteAll(reread, selfContained) != first)
        std::abort();
    return 0;
}
