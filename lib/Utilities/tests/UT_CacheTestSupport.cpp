/*
 * Writes a fake payload's bytes to real files and counts writes, loads and frees, so tests can
 * tell which way a cache took. FreeMemoryToFile relies on WriteFile and drops the bytes only if
 * that succeeds; Load brings them back and clears the freed mark.
 */
#include "UT_CacheTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace pellar::test {

FakePayload::FakePayload(std::vector<uint8_t> bytes, uint32_t size)
    : m_bytes(std::move(bytes))
    , m_size(size)
{ }

FakePayload::~FakePayload()
{
    if (m_destroyed)
        *m_destroyed = true;
}

int32_t FakePayload::FreeMemoryToFile(UT_String& path)
{
    const int32_t result = WriteFile(path);
    if (result >= 0) {
        m_bytes.clear();
        m_freed = true;
    }
    return result;
}

int32_t FakePayload::WriteFile(UT_String& path)
{
    if (m_failWrites)
        return -1;
    // An existing file gives success and its size without being written or counted, so changed
    // bytes need a new path.
    struct stat st;
    if (stat(path.utf8().c_str(), &st) == 0)
        return static_cast<int32_t>(st.st_size);
    std::ofstream out(path.utf8(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    if (!out.flush())
        return -1;
    ++m_writes;
    return static_cast<int32_t>(m_bytes.size());
}

bool FakePayload::FreeMemory()
{
    m_bytes.clear();
    m_freed = true;
    ++m_frees;
    return false;
}

void FakePayload::Load(const UT_String& path, uint32_t size)
{
    ++m_loads;
    std::ifstream in(path.utf8(), std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    m_freed = false;
}

UT_String FakePayload::GetFilePath(const UT_String& name) const
{
    // Shorter names are returned as they are, because the unsigned subtraction below would wrap
    // round.
    if (name.size() < 3)
        return name;
    return name.substr(0, name.size() - 3) + UT_String(u".bin");
}

} // namespace pellar::test
