#pragma once

#include "UT_CacheableObj.h"

#include <cstdint>
#include <vector>

class BM_Bitmap;
class UT_String;

// The pixel bytes of one bitmap as a payload of the caches: it can write its
// owner bitmap to a TGA file of the disk cache, free the bytes, and read them
// back into the owner's pixel type.
class BM_CacheableBitmapBuffer : public UT_CacheableObj
{
public:
    BM_CacheableBitmapBuffer(BM_Bitmap* owner, unsigned char* bytes, unsigned size, bool ownsBytes, bool noWrite);
    ~BM_CacheableBitmapBuffer() override;
    BM_CacheableBitmapBuffer(const BM_CacheableBitmapBuffer&) = delete;
    BM_CacheableBitmapBuffer& operator=(const BM_CacheableBitmapBuffer&) = delete;

    void TransferData(BM_Bitmap* owner, unsigned char* bytes, unsigned size, bool ownsBytes, bool noWrite);

    int32_t FreeMemoryToFile(UT_String& path) override;
    int32_t WriteFile(UT_String& path) override;
    bool FreeMemory() override;
    void Load(const UT_String& path, uint32_t size) override;
    uint32_t Size() const override { return m_size; }
    bool NeedsRestore() const override { return m_bytes == nullptr; }
    void RemovedFromCache(const UT_String& path) const override;
    UT_String GetFilePath(const UT_String& name) const override;

    unsigned char* Bytes() const { return m_bytes; }
    bool OwnsBytes() const { return m_ownsBytes; }
    bool NoWrite() const { return m_noWrite; }
    BM_Bitmap* Owner() const { return m_owner; }

private:
    // Fills freshly allocated owner bytes from a decoded cache image.
    bool RestoreFrom(const BM_Bitmap& decoded);

    unsigned char* m_bytes = nullptr;
    uint32_t m_size = 0;
    bool m_ownsBytes = false;
    bool m_noWrite = false;
    BM_Bitmap* m_owner = nullptr;
    // The owner's annotation records, which the cache file does not hold,
    // kept while the pixels are swapped out.
    std::vector<unsigned char> m_annotations;
};
