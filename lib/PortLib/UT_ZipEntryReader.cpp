/*
 * Opens an archive read-only and copies single entries into memory. The lookup and the read both
 * go through one check, which turns a name into an index and a size only if the entry passes every
 * condition. The read then trusts that size for its buffer but confirms it against the data. When
 * opening fails, the archive pointer stays null and each later request answers false.
 */
#include "UT_ZipEntryReader.h"

#include "PL_PathEncoding.h"

#include <sys/stat.h>
#include <zip.h>

UT_ZipEntryReader::UT_ZipEntryReader(const UT_String& archive)
{
    std::string path;
    if (archive.empty() || !PL_PathEncoding::ToUtf8(archive, path))
        return;
    // libzip opens a folder or a device too; only a regular file is an archive.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    int code = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
}

UT_ZipEntryReader::~UT_ZipEntryReader()
{
    // Discarding closes the archive without writing anything back.
    if (m_archive)
        zip_discard(m_archive);
}

bool UT_ZipEntryReader::Locate(
    const std::string& name, std::size_t maxBytes, unsigned long long& index, std::size_t& size) const
{
    if (!m_archive || name.empty())
        return false;
    const zip_int64_t found = zip_name_locate(m_archive, name.c_str(), ZIP_FL_ENC_RAW);
    if (found < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive, zip_uint64_t(found), 0, &st) != 0)
        return false;
    // libzip marks in valid which fields it filled in; size and encryption method mean nothing
    // unless their bits are set.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & needed) != needed || st.encryption_method != ZIP_EM_NONE || st.size > maxBytes)
        return false;
    // A folder entry is no file.
    if (!name.empty() && name.back() == '/')
        return false;
    index = zip_uint64_t(found);
    size = std::size_t(st.size);
    return true;
}

bool UT_ZipEntryReader::Has(const std::string& name, std::size_t maxBytes) const
{
    unsigned long long index = 0;
    std::size_t size = 0;
    return Locate(name, maxBytes, index, size);
}

bool UT_ZipEntryReader::Read(const std::string& name, std::size_t maxBytes, std::string& bytes) const
{
    bytes.clear();
    unsigned long long index = 0;
    std::size_t size = 0;
    if (!Locate(name, maxBytes, index, size))
        return false;
    zip_file_t* file = zip_fopen_index(m_archive, index, 0);
    if (!file)
        return false;
    // The size is at most maxBytes here, which bounds the allocation.
    bytes.resize(size);
    std::size_t done = 0;
    // One call may deliver less than asked for, so reading goes on until the announced size is
    // reached, or an error or early end stops it.
    while (done < size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, size - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    // An entry that holds more than it announced is refused too.
    char extra = 0;
    // Only a result of 0 means the end; 1 is surplus data and -1 a failed read. An empty entry
    // skips the loop but still passes through this test.
    const bool whole = done == size && zip_fread(file, &extra, 1) == 0;
    zip_fclose(file);
    if (!whole)
        bytes.clear();
    return whole;
}
