#pragma once

#include <cstdint>
#include <cstdio>
#include <ios>
#include <iosfwd>
#include <iterator>
#include <string>
#include <vector>

#include "UT_String.h"

class QString;

class QUrl;
class PL_FileSpec_iterator;

// The one value type through which the program names files and folders: an
// absolute path text with "/" separators, never ending with "/", stored as
// it was set (no case folding, normalisation or link resolution). The empty
// text names nothing.
//
// Results of int operations: 0 on success, -1 for a refused argument or a
// failed precondition, otherwise the errno of the failing system call. No
// operation throws, except that growing a SavableID may run out of memory.
class PL_FileSpec
{
public:
    enum SpecialFolderType : int32_t
    {
        kTemporaryFile = 1,
        kUserFolder = 2,
        kUserDocumentsFolder = 3,
        kUserPicturesFolder = 4,
        kUserMusicFolder = 5,
        kUserMoviesFolder = 6,
    };

    // A stored reference to a file: "PLS1", then a 32-bit little-endian byte
    // count and the UTF-8 absolute path, then a count and the UTF-8 path
    // relative to the folder of a base file (empty without a base). The
    // buffer always holds one byte more than the length.
    class SavableID
    {
    public:
        SavableID();

        const uint8_t* data() const { return m_bytes.data(); }
        uint8_t* data() { return m_bytes.data(); }
        uint32_t length() const { return static_cast<uint32_t>(m_bytes.size() - 1); }

        // Throws std::bad_alloc and leaves the bytes unchanged when memory
        // runs out.
        void resize(uint32_t n);
        void assign(const void* bytes, uint32_t n);

    private:
        std::vector<uint8_t> m_bytes;
    };

    PL_FileSpec() = default;
    PL_FileSpec(const UT_String& path);

    int IFileSpec();
    int IFileSpec(const PL_FileSpec& other);
    // Takes an absolute path (leading "/"), dropping every trailing "/";
    // other text leaves the path empty with -1. "/" alone gives the empty
    // path with 0: the root folder cannot be named.
    int IFileSpec(const UT_String& path);
    // Resolves a stored reference: the relative path first, when a base that
    // exists is given, then the absolute one. Malformed bytes give -1.
    int IFileSpec(const SavableID& id, const PL_FileSpec* base);
    int IFileSpec(SpecialFolderType type);

    int InitUserFolder();
    int InitUserDocumentsFolder();
    int InitUserPicturesFolder();
    int InitUserMusicFolder();
    int InitUserMoviesFolder();
    // A fresh temporary file, created empty and exclusively (0600) in this
    // process's own folder under "KelvaroTempDir" in the application-support
    // folder. Other instances of the same user have folders of their own;
    // this process's folder is removed when the process ends normally.
    int InitTempFile();
    // Whether this names a regular file (not a link) inside this process's
    // own temporary folder, the only place whose files the program may
    // delete on its own account.
    bool IsOwnTempFile() const;

    // Appends one component under an existing folder. Refuses the empty name,
    // names over 255 units, "." and "..", and names holding "?", "*", ":",
    // "/", "\" or NUL.
    int Add(const UT_String& name);
    void AddExtension(const UT_String& ext);
    void SetExtension(const UT_String& ext);
    int Up();

    UT_String GetName(bool withExtension) const;
    UT_String GetExtension() const;
    bool HasExtension(const UT_String& ext) const;
    const UT_String& GetFilePath() const { return m_path; }
    // Empty when the path holds an unpaired surrogate or NUL, or needs more
    // than 2,047 bytes.
    std::string GetUTF8Path() const;
    UT_String GetDisplayName() const;
    // The plain path when the item or its folder exists, else empty.
    UT_String GetDisplayFilePath(bool displayNames) const;
    QUrl GetCFURL() const;

    // These follow symbolic links.
    bool IsValid() const { return !m_path.empty(); }
    bool IsFile() const;
    bool IsFolder() const;
    int TestAccess(bool write) const;
    uint64_t GetFileLength() const;
    // Seconds since 1970-01-01 UTC; outputs unchanged on failure.
    int GetFileTime(int64_t& changed, int64_t& modified) const;

    // Checks every read, write and close; on failure a regular destination
    // file is removed again. Copying a file onto itself is refused (EINVAL).
    int Copy(const PL_FileSpec& dest) const;
    // Replaces an existing destination as rename(2) does; across file
    // systems a regular file is copied and the source removed.
    int Move(const PL_FileSpec& dest) const;
    // Renames inside the folder; never replaces an existing item (EEXIST).
    // A missing item is left alone with 0.
    int Rename(const UT_String& newName) const;
    // Removes a file, a link (never what it points to) or a folder tree. A
    // missing item gives 0. Stops at the first failure with its errno.
    int Delete() const;
    // Creates the folder and missing parents with 0777 reduced by the umask.
    int CreateFolder() const;
    // For folders the program keeps for itself: missing folders are created
    // 0700; the folder must be owned by the effective user and loses any
    // group or other permissions.
    int CreatePrivateFolder() const;

    FILE* get_fs(const char* mode) const;
    void get_fstream(std::ifstream& stream, std::ios_base::openmode mode) const;

    int GetSavableID(SavableID& id, const PL_FileSpec* base) const;

    PL_FileSpec_iterator begin() const;
    PL_FileSpec_iterator end() const;

    friend bool operator==(const PL_FileSpec& a, const PL_FileSpec& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const PL_FileSpec& a, const PL_FileSpec& b) { return a.m_path != b.m_path; }
    friend bool operator<(const PL_FileSpec& a, const PL_FileSpec& b) { return a.m_path < b.m_path; }

private:
    int FileSystemPath(std::string& out) const;
    int InitStandardFolder(int location);
    int InitCreatedFolder(const QString& dir, bool privateFolder);
    int InitApplicationSupportFolder();

    UT_String m_path;
};

// A folder listing in progress: entries in the order the system returns
// them, without "." and ".."; names that are not valid UTF-8 are skipped.
// Without an open listing it is the end iterator.
class PL_FileSpec_iterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PL_FileSpec;
    using difference_type = std::ptrdiff_t;
    using pointer = const PL_FileSpec*;
    using reference = const PL_FileSpec&;

    PL_FileSpec_iterator() = default;
    explicit PL_FileSpec_iterator(const PL_FileSpec& folder);
    // The copy opens a listing of its own at the same position.
    PL_FileSpec_iterator(const PL_FileSpec_iterator& other);
    PL_FileSpec_iterator& operator=(const PL_FileSpec_iterator& other);
    ~PL_FileSpec_iterator();

    const PL_FileSpec& operator*() const { return m_current; }
    const PL_FileSpec* operator->() const { return &m_current; }
    PL_FileSpec_iterator& operator++();

    // Iterators are compared with end() only: equal when neither is open.
    friend bool operator==(const PL_FileSpec_iterator& a, const PL_FileSpec_iterator& b)
    {
        return !a.m_dir && !b.m_dir;
    }
    friend bool operator!=(const PL_FileSpec_iterator& a, const PL_FileSpec_iterator& b) { return !(a == b); }

private:
    void Open();
    void Close();
    void ReadNext();

    PL_FileSpec m_current;
    UT_String m_folderText;
    void* m_dir = nullptr;
    // Raw entries read so far, so that a copy can reach the same position.
    uint64_t m_position = 0;
};
