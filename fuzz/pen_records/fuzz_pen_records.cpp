// Loads arbitrary bytes as a pen-preset list record. The first byte picks the
// file version (versions around the smoothing field's arrival, and the old
// 8-bit strings); the rest is the record. Every failure must be a
// DB_Exception; a list that loads must hold pens within the limits and store
// and load again to the same bytes.
#include "CPenStyle.h"
#include "CPenStyleList.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> Stored(const CPenStyleList& list, int32_t version)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    list.Store(store);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr int32_t versions[] = {31, 40, 41, 51, 52, 58};
    const int32_t version = versions[data[0] % std::size(versions)];

    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    CPenStyleList list;
    try {
        list.Load(store);
    } catch (const DB_Exception&) {
        return 0;
    }
    for (auto it = list.Begin(); it != list.End(); ++it) {
        const CPenStyle& pen = **it;
        if (pen.m_minSize > CPenStyle::PRESSURE_MAX || pen.m_maxSize > CPenStyle::PRESSURE_MAX
            || pen.m_smooth > CPenStyle::SMOOTH_MAX || pen.m_name.find(u'\0') != UT_String::npos)
            std::abort();
    }
    // What was read stores and reads back unchanged (in the current format:
    // the old 8-bit strings are only read).
    const std::vector<uint8_t> once = Stored(list, CPersistentStore::kCurrentVersion);
    DB_MemFile again;
    again.Write(once.data(), static_cast<uint32_t>(once.size()));
    CPersistentStore reread(again, true);
    CPenStyleList copy;
    copy.Load(reread);
    if (Stored(copy, CPersistentStore::kCurrentVersion) != once)
        std::abort();
    return 0;
}
