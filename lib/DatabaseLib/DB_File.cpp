/*
 * Implements the stream interface on a C file stream. The open methods differ only in the mode
 * string they pass on, and a successful open resets the position, size and last operation that
 * later calls rely on. Reads and writes first go through a check for a change of direction. For a
 * read-only file, the bytes left come from a size taken at opening and a running position; for
 * other files the system is asked each time.
 */
#include "DB_File.h"

#include "DB_Exception.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <cerrno>

#include <sys/stat.h>

DB_File::DB_File() = default;

DB_File::~DB_File()
{
    if (m_file)
        Close();
}

bool DB_File::OpenForInput(const PL_FileSpec& file)
{
    return OpenForInput(std::filesystem::path(file.GetUTF8Path()));
}

bool DB_File::CreateForOutput(const PL_FileSpec& file)
{
    return CreateForOutput(std::filesystem::path(file.GetUTF8Path()));
}

bool DB_File::OpenForAppend(const PL_FileSpec& file)
{
    return OpenForAppend(std::filesystem::path(file.GetUTF8Path()));
}

bool DB_File::OpenForInput(const std::filesystem::path& path)
{
    return Open(path, "rb");
}

bool DB_File::CreateForOutput(const std::filesystem::path& path)
{
    // This mode empties an existing file and allows reading back what was written.
    return Open(path, "w+b");
}

bool DB_File::OpenForAppend(const std::filesystem::path& path)
{
    return Open(path, "a+b");
}

bool DB_File::Open(const std::filesystem::path& path, const char* mode)
{
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) {
        // The fallback keeps Error() nonzero after a failed open even when the library set no
        // reason.
        m_error = errno ? errno : EIO;
        return false;
    }
    if (m_file)
        Close();
    m_file = file;
    m_path = path;
    m_readOnly = mode[0] == 'r';
    m_readPos = 0;
    m_size = kUnknownRemaining;
    struct stat st;
    // Pipes and devices have no meaningful size, so for them the size stays unknown and
    // Remaining() says so.
    if (m_readOnly && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode))
        m_size = static_cast<uint64_t>(st.st_size);
    m_lastOp = LastOp::None;
    m_error = 0;
    return true;
}

void DB_File::SwitchTo(LastOp op)
{
    // A seek by zero keeps the position but satisfies the C rule for changing direction. The first
    // operation after opening or repositioning needs none.
    if (m_lastOp != LastOp::None && m_lastOp != op)
        std::fseek(m_file, 0, SEEK_CUR);
    m_lastOp = op;
}

void DB_File::Read(void* buffer, uint32_t length)
{
    if (length == 0)
        return;
    if (!m_file)
        throw DB_Exception(DB_LoadText("IDS_DB_ERROR_READING_FROM_FILE"));
    SwitchTo(LastOp::Read);
    const size_t got = std::fread(buffer, 1, length, m_file);
    // Counted before the error check, so Remaining() also holds after a short read.
    m_readPos += got;
    if (got < length) {
        if (std::feof(m_file))
            throw DB_Exception(DB_LoadText("IDS_DB_READING_PAST_EOF"));
        throw DB_Exception(DB_LoadText("IDS_DB_ERROR_READING_FROM_FILE"));
    }
}

void DB_File::Write(const void* data, uint32_t length)
{
    if (length == 0)
        return;
    if (!m_file)
        throw DB_Exception("Unable to write to file");
    SwitchTo(LastOp::Write);
    // Success may only mean that the bytes are buffered; a full disk can show up as late as
    // Flush().
    if (std::fwrite(data, 1, length, m_file) < length)
        throw DB_Exception("Unable to write to file");
}

UT_String DB_File::GetStreamName() const
{
    return UT_String(m_path.filename().c_str());
}

void DB_File::Reset()
{
    if (!m_file)
        return;
    std::rewind(m_file);
    m_lastOp = LastOp::None;
    m_readPos = 0;
}

uint64_t DB_File::Remaining() const
{
    if (!m_file)
        return 0;
    if (m_readOnly) {
        if (m_size == kUnknownRemaining)
            return kUnknownRemaining;
        // With a size of 100 and 30 bytes read, 70 remain; a position at or past the end gives 0
        // instead of wrapping around.
        return m_readPos >= m_size ? 0 : m_size - m_readPos;
    }
    // Bytes still in the write buffer are not yet in the file's size.
    if (m_lastOp == LastOp::Write)
        std::fflush(m_file);
    struct stat st;
    if (fstat(fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))
        return kUnknownRemaining;
    const long pos = std::ftell(m_file);
    if (pos < 0)
        return kUnknownRemaining;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const uint64_t at = static_cast<uint64_t>(pos);
    return at >= size ? 0 : size - at;
}

int64_t DB_File::GetPos() const
{
    if (!m_file)
        return 0;
    return std::ftell(m_file);
}

void DB_File::Seek(int64_t offset)
{
    if (!m_file)
        return;
    std::fseek(m_file, static_cast<long>(offset), SEEK_CUR);
    // The seek itself allows either direction next, so SwitchTo() need not add another.
    m_lastOp = LastOp::None;
    const long pos = std::ftell(m_file);
    // The position is asked for again rather than computed, because a failed seek leaves it where
    // it was.
    m_readPos = pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

void DB_File::Flush()
{
    if (m_file && std::fflush(m_file) != 0)
        throw DB_Exception("Unable to write to file");
}

void DB_File::Close()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    m_lastOp = LastOp::None;
}
