// Parses arbitrary bytes as a file header for each kind of file. Every
// failure must be a DB_Exception; a header that parses must leave a
// supported version on the store.
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_FileIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data), static_cast<uint32_t>(size), false);
    for (const auto type : {DB_FileIO::kAnimationSet, DB_FileIO::kVectorDrawing, DB_FileIO::kCatalogRoot}) {
        CPersistentStore store(file, false);
        store.Rewind();
        try {
            DB_FileIO().ParseHeader(store, type);
            if (!DB_FileIO::IsSupportedVersion(store.GetFileVersion()))
                std::abort();
        } catch (const DB_Exception&) { }
    }
    return 0;
}
