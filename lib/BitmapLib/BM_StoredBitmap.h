#pragma once

#include <cstdint>
#include <string>

// An encoded image held in memory with the extension that names its format.
class BM_StoredBitmap
{
public:
    explicit BM_StoredBitmap(const char* extension = nullptr, uint32_t fileType = 0);
    ~BM_StoredBitmap();
    BM_StoredBitmap(const BM_StoredBitmap&) = delete;
    BM_StoredBitmap& operator=(const BM_StoredBitmap&) = delete;

    // Frees the buffer and allocates `size` bytes (none for 0); a failed
    // allocation leaves the buffer empty, without an exception.
    void Allocate(unsigned int size);
    // Copies `count` bytes to the start of the buffer; `count` is kept within
    // the size.
    void CopyBuffer(const char* source, unsigned int count);
    // Takes an array-new buffer; the previous one is freed.
    void SetBuffer(char* buffer, unsigned int size);
    void SetExtension(const char* extension) { m_extension = extension ? extension : ""; }

    char* GetBuffer() const { return m_buffer; }
    unsigned int GetBufferSize() const { return m_size; }
    const std::string& GetExtension() const { return m_extension; }
    uint32_t GetFileType() const { return m_fileType; }

private:
    char* m_buffer = nullptr;
    uint32_t m_size = 0;
    std::string m_extension;
    uint32_t m_fileType = 0;
};
