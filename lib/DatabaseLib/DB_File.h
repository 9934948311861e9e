#pragma once

#include "DB_Stream.h"

#include <cstdio>
#include <filesystem>

class PL_FileSpec;

// A stream over a file on disk (projects, drawings, catalogues, palette
// export files, templates), through a buffered C file stream.
class DB_File : public DB_Stream
{
public:
    DB_File();
    ~DB_File() override;
    DB_File(const DB_File&) = delete;
    DB_File& operator=(const DB_File&) = delete;

    // Each returns false and leaves the stream closed (the remembered path
    // unchanged) when the file cannot be opened; `Error()` then tells why.
    bool OpenForInput(const PL_FileSpec& file);
    bool CreateForOutput(const PL_FileSpec& file);
    bool OpenForAppend(const PL_FileSpec& file);
    bool OpenForInput(const std::filesystem::path& path);
    bool CreateForOutput(const std::filesystem::path& path);
    bool OpenForAppend(const std::filesystem::path& path);

    void Read(void* buffer, uint32_t length) override;
    void Write(const void* data, uint32_t length) override;
    UT_String GetStreamName() const override;
    void Reset() override;
    uint64_t Remaining() const override;

    // The byte position of an open file; 0 when closed.
    int64_t GetPos() const;
    // Moves an open file's position by `offset` from the current position.
    void Seek(int64_t offset);
    // Pushes buffered bytes to the file; a failure is a write error, which
    // a plain Close() could not report.
    void Flush();
    void Close();

    bool IsOpen() const { return m_file != nullptr; }
    const std::filesystem::path& GetPath() const { return m_path; }
    // The system error number of the last failed open (0 after a success).
    int Error() const { return m_error; }

private:
    enum class LastOp
    {
        None,
        Read,
        Write
    };

    bool Open(const std::filesystem::path& path, const char* mode);
    // C streams need a positioning call between a write and a read.
    void SwitchTo(LastOp op);

    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    LastOp m_lastOp = LastOp::None;
    // A file opened for reading only is taken not to change size meanwhile.
    bool m_readOnly = false;
    uint64_t m_size = kUnknownRemaining;
    // Position of a read-only file, kept here: asking the C stream costs a
    // system call on every read of counted data.
    uint64_t m_readPos = 0;
    int m_error = 0;
};
