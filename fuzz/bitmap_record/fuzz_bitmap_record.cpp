// Loads arbitrary bytes as the body of a bitmap record. The first byte is the
// file version (so inline records of both pixel layouts and path records are
// reached); the rest is the record. A record that reads must describe a
// bitmap whose size matches its rows; every failure must be a DB_Exception.
#include "BM_CacheableBitmapBuffer.h"
#include "BM_QYRBitmap.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_cacheReady = [] {
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 30);
        return true;
    }();
    (void)s_cacheReady;
    if (size < 1)
        return 0;
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(data[0]);
    BM_QYRBitmap record;
    try {
        record.Load(store);
    } catch (const DB_Exception&) {
        return 0;
    }
    const uint64_t width = record.GetWidth();
    const uint64_t height = record.GetHeight();
    if ((record.GetSize() == 0) != (width == 0 || height == 0))
        std::abort();
    return 0;
}
