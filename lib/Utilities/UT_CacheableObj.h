#pragma once

#include "UT_String.h"

#include <cstdint>

// Base of the large payloads held through UT_CacheablePtr (pixel buffers,
// shaders, images): what the disk cache needs to swap one out and back in.
class UT_CacheableObj
{
public:
    virtual ~UT_CacheableObj();

    // Writes the bytes to `path` (which the payload may extend, for example by
    // an extension) and frees them. Returns the size to record, or a negative
    // value when the write failed: the bytes must then stay in memory, and
    // the disk cache records nothing.
    virtual int32_t FreeMemoryToFile(UT_String& path) = 0;
    // As FreeMemoryToFile, keeping the bytes in memory.
    virtual int32_t WriteFile(UT_String& path) = 0;
    // Frees the bytes without writing (their file is current). Answers
    // whether bytes stay in memory: false once they are freed, true for a
    // payload that holds bytes it may not free.
    virtual bool FreeMemory() = 0;
    // Reads the bytes back from `path`; `size` is what the write returned.
    virtual void Load(const UT_String& path, uint32_t size) = 0;
    virtual uint32_t Size() const = 0;
    // True while the bytes are freed.
    virtual bool NeedsRestore() const = 0;
    // The disk cache dropped its record of this payload; `path` was its file.
    virtual void RemovedFromCache(const UT_String& path) const = 0;
    // The file name this payload type uses for the cache name `name`.
    virtual UT_String GetFilePath(const UT_String& name) const { return name; }
};
