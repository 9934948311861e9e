/*
 * Packs a folder tree into a zip archive and unpacks one, using libzip and descriptor-relative
 * POSIX calls. Packing lists the tree into PackItem records, queues each with libzip and lets
 * zip_close do the writing. Unpacking, from a file or from memory, runs in a fixed order: raw
 * names in the central directory are scanned, libzip opens the archive, PlanUnpack turns its
 * entries into checked UnpackItem records, and only then does Unpack write. A shared Created
 * record lists what an unpack made, so a failure part-way can remove it. Failures go through Fail,
 * which logs the reason, fills the optional error string and returns false.
 */
#include "UT_ZipUnzipUtils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QtGlobal>

#include "PL_FilePath.h"
#include "PL_FileTree.h"
#include "PL_PathEncoding.h"

namespace {

// Level 1 deflate: the working folders are dominated by bitmaps, where the
// higher levels cost several times the time for a few percent of size.
constexpr zip_uint32_t kDeflateLevel = 1;
constexpr std::size_t kCopyBuffer = 256 * 1024;
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxComponentBytes = 255;

// Returns false in every case, so a caller can report and leave with a single "return Fail(...)".
bool Fail(UT_String* error, const std::string& text)
{
    // The text goes in as an argument, not as the format, because it can hold file names with
    // percent signs.
    qWarning("ERROR: %s", text.c_str());
    if (error)
        *error = PL_PathEncoding::FromUtf8Lossy(text);
    return false;
}

// Takes the code as an argument, so errno has to be read before another call can change it.
std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// Owns one file descriptor and closes it on every way out of a scope. A negative value means
// nothing is owned, so the result of a failed open can be passed in and tested afterwards.
struct FdCloser
{
    int fd = -1;
    explicit FdCloser(int f)
        : fd(f)
    { }
    ~FdCloser()
    {
        if (fd >= 0)
            close(fd);
    }
    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // in between.
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
};

// ---------------------------------------------------------------- packing

struct PackItem
{
    std::string name; // name inside the archive; folders end with "/"
    std::string path; // file-system path
    // Taken once while listing; AddItem uses it for the item's kind, modification time and mode.
    struct stat st;
};

// Files whose content is compressed already gain nothing from deflate.
bool IsCompressedMedia(std::string_view name)
{
    static constexpr std::array<std::string_view, 16> kSuffixes = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".mp3",
        ".m4a", ".aac", ".ogg", ".mp4", ".m4v", ".mov", ".zip", ".gz", ".bz2", ".xz"};
    // The comparison ignores case: "Photo.JPG" gives ".jpg" and is stored, while a name without a
    // dot is deflated.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string suffix(name.substr(dot));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kSuffixes.begin(), kSuffixes.end(), suffix) != kSuffixes.end();
}

// Lists regular files and folders below folderFd in name order, never
// following a symbolic link. Top-level names beginning with "." are left
// out, as a shell "*" would leave them out.
bool CollectItems(int folderFd, const std::string& path, const std::string& prefix, int depth,
    const struct stat& archiveStat, bool haveArchive, std::vector<PackItem>& items, UT_String* error)
{
    // The top folder has depth 0. Each level of recursion keeps one descriptor open, so this limit
    // also bounds the open descriptors.
    if (depth > PL_FileTree::kMaxDepth)
        return Fail(error, "Folder tree too deep: " + path);
    std::vector<std::string> names;
    if (const int err = PL_FileTree::ReadFolderNames(folderFd, names))
        return Fail(error, "Cannot list " + path + ": " + ErrnoText(err));
    // Sorting makes the entry order independent of the order in which the file system returns
    // names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (depth == 0 && name[0] == '.')
            continue;
        PackItem item;
        // Without AT_SYMLINK_NOFOLLOW a link would show the type of its target and be packed as
        // that file or folder.
        if (fstatat(folderFd, name.c_str(), &item.st, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail(error, "Cannot examine " + path + "/" + name + ": " + ErrnoText(errno));
        item.path = path + "/" + name;
        if (S_ISREG(item.st.st_mode)) {
            // Never pack the archive being written into itself.
            if (haveArchive && item.st.st_dev == archiveStat.st_dev && item.st.st_ino == archiveStat.st_ino)
                continue;
            item.name = prefix + name;
            items.push_back(std::move(item));
        } else if (S_ISDIR(item.st.st_mode)) {
            item.name = prefix + name + "/";
            // Both strings are copied before the item is moved into the list, because the
            // recursion and its messages still need them. Pushing the folder first puts it ahead
            // of its contents.
            const std::string childPrefix = item.name;
            const std::string childPath = item.path;
            items.push_back(std::move(item));
            // Opening relative to folderFd with O_NOFOLLOW makes the open fail if the name has
            // become a link since fstatat looked at it.
            FdCloser child(openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.fd < 0)
                return Fail(error, "Cannot open " + childPath + ": " + ErrnoText(errno));
            if (!CollectItems(child.fd, childPath, childPrefix, depth + 1, archiveStat, haveArchive, items, error))
                return false;
        }
        // Links, sockets, devices and pipes have no place in a project.
    }
    return true;
}

bool AddItem(zip_t* za, const PackItem& item, UT_String* error)
{
    zip_int64_t index;
    const bool folder = S_ISDIR(item.st.st_mode);
    if (folder) {
        index = zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_GUESS);
    } else {
        // The source only refers to the file; libzip reads the content during zip_close, so the
        // file must still be there then.
        zip_source_t* source = zip_source_file(za, item.path.c_str(), 0, 0);
        if (!source)
            return Fail(error, "Cannot read " + item.path + ": " + zip_strerror(za));
        index = zip_file_add(za, item.name.c_str(), source, ZIP_FL_ENC_GUESS);
        // libzip takes over the source only when the add succeeds; after a failure it still
        // belongs to this function.
        if (index < 0)
            zip_source_free(source);
    }
    if (index < 0)
        return Fail(error, "Cannot add " + item.path + ": " + zip_strerror(za));
    const auto entry = static_cast<zip_uint64_t>(index);
    if (!folder) {
        const bool store = IsCompressedMedia(item.name);
        zip_set_file_compression(za, entry, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : kDeflateLevel);
    }
    zip_file_set_mtime(za, entry, item.st.st_mtime, 0);
    // Unix archives keep the file mode in the upper 16 bits of the external attributes. A regular
    // file with mode 0644 is 0x81A4 and becomes 0x81A40000; PlanUnpack shifts it back to find the
    // file type.
    const zip_uint32_t mode = static_cast<zip_uint32_t>(item.st.st_mode) & 0xFFFFu;
    zip_file_set_external_attributes(za, entry, 0, ZIP_OPSYS_UNIX, mode << 16);
    return true;
}

// --------------------------------------------------------------- unpacking

struct UnpackItem
{
    // Position in the archive, by which ExtractFile opens the entry, so the content read belongs
    // to the entry that was checked.
    zip_uint64_t index = 0;
    // Cleaned components from SplitEntryName, never empty for a planned item; ExtractFile relies
    // on that when it takes the last one as the file name.
    std::vector<std::string> parts;
    bool folder = false;
    // Announced unpacked size, left at 0 for folders; ExtractFile requires the content to match it
    // exactly.
    uint64_t size = 0;
    time_t mtime = 0;
    bool hasTime = false;
};

// Joins the first count components: {"a", "b", "c"} with count 2 gives "a/b", and count 0 gives an
// empty string.
std::string Join(const std::vector<std::string>& parts, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    return out;
}

// Splits an entry name into safe components, or explains why it is refused.
bool SplitEntryName(const std::string& name, std::vector<std::string>& parts, std::string& why)
{
    // The comma expression sets why and then returns false, so each refusal carries its own
    // reason.
    if (name.empty())
        return why = "an entry without a name", false;
    if (name.size() > kMaxNameBytes)
        return why = "an over-long name", false;
    if (name.front() == '/')
        return why = "the absolute name " + name, false;
    if (name.find('\\') != std::string::npos)
        return why = "the name with a backslash " + name, false;
    if (name.find(':') != std::string::npos)
        return why = "the name with a drive or colon " + name, false;
    std::size_t start = 0;
    // The condition includes start == size, so a trailing slash gives one last empty part, which
    // is dropped. "a//./b/" therefore yields "a" and "b", and "./" yields no parts at all.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        // Only a whole component of two dots is refused; a name such as "a..b" passes.
        if (part == "..")
            return why = "the name leaving its folder " + name, false;
        if (part.size() > kMaxComponentBytes)
            return why = "an over-long name " + name, false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// One entry's ratio, checked on its own: a whole-archive ratio is diluted
// by any amount of incompressible filler.
bool PlausibleRatio(uint64_t size, uint64_t compressed, const UT_ZipUnzipUtils::Limits& limits)
{
    // The division rounds down, so a ratio of 200.9 still passes a limit of 200. A compressed size
    // of 0 counts as exceeding any ratio, which also avoids dividing by zero. With the default
    // limits, 100 MiB from 400 KiB is 256:1 and refused, while 10 MiB at the same ratio passes
    // because it lies below entryRatioFloor and under maxEntryRatio.
    const auto exceeds = [&](uint64_t ratio) { return compressed == 0 || size / compressed > ratio; };
    if (size > limits.entryRatioFloor && exceeds(limits.maxRatio))
        return false;
    return !(size > limits.entryBombFloor && exceeds(limits.maxEntryRatio));
}

// Reads the whole central directory and decides about the archive before a
// single byte is written.
bool PlanUnpack(zip_t* za, const UT_ZipUnzipUtils::Limits& limits, std::vector<UnpackItem>& plan, UT_String* error)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return Fail(error, "Unreadable archive directory");
    if (static_cast<uint64_t>(count) > limits.maxEntries)
        return Fail(error, "The archive holds too many entries (" + std::to_string(count) + ")");

    // Both sets hold cleaned paths, so entries spelled "a//b" and "./a/b" count as the same file.
    std::set<std::string> files;
    std::set<std::string> folders;
    uint64_t total = 0;
    uint64_t compressed = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Fail(error, std::string("Unreadable archive entry: ") + zip_strerror(za));
        const std::string name = st.name;
        UnpackItem item;
        item.index = i;
        std::string why;
        if (!SplitEntryName(name, item.parts, why))
            return Fail(error, "The archive was refused: it holds " + why);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
            return Fail(error, "Unreadable attributes of " + name);
        // The type bits mean something only when the entry was made on Unix; otherwise type stays
        // 0 and the trailing slash alone decides. Attributes 0xA1FF0000 give 0xA000, a symbolic
        // link, and refuse the archive.
        const mode_t type = opsys == ZIP_OPSYS_UNIX ? ((attributes >> 16) & S_IFMT) : 0;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return Fail(error, "The archive was refused: " + name + " is a link or special file");
        // Calling back() needs a non-empty name, which SplitEntryName has already ensured.
        item.folder = name.back() == '/' || type == S_IFDIR;
        if (item.parts.empty()) {
            if (item.folder)
                continue; // "./" names the target folder itself
            return Fail(error, "The archive was refused: it holds an entry without a name");
        }
        // Only folders count towards the depth: the file "a/b/c.txt" has three parts but lies two
        // folders deep.
        if (item.parts.size() - (item.folder ? 0 : 1) > UT_ZipUnzipUtils::kMaxFolderDepth)
            return Fail(error, "The archive was refused: its folders lie too deep");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Fail(error, "The archive was refused: " + name + " is encrypted");
        if (!item.folder) {
            if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD))
                return Fail(error, "Unreadable sizes of " + name);
            if (!zip_compression_method_supported(static_cast<zip_int32_t>(st.comp_method), 0))
                return Fail(error, "The archive was refused: " + name + " uses an unsupported compression");
            // total never exceeds maxTotalSize, so the subtraction cannot wrap; adding first could
            // overflow on a huge announced size.
            if (st.size > limits.maxTotalSize - total)
                return Fail(error,
                    "The archive was refused: it would unpack to more than " + std::to_string(limits.maxTotalSize)
                        + " bytes");
            if (!PlausibleRatio(st.size, st.comp_size, limits))
                return Fail(error, "The archive was refused: " + name + " has an implausible compression ratio");
            total += st.size;
            // Announced compressed sizes have no limit of their own, so the sum stops at
            // UINT64_MAX instead of wrapping to a small number.
            compressed += std::min<uint64_t>(st.comp_size, UINT64_MAX - compressed);
            item.size = st.size;
        }
        if (st.valid & ZIP_STAT_MTIME) {
            item.mtime = st.mtime;
            item.hasTime = true;
        }

        const std::string key = Join(item.parts, item.parts.size());
        // Parents count as folders even without an entry of their own: "a/b/c.txt" adds "a" and
        // "a/b". Unlike files, folders may appear more than once.
        for (std::size_t n = 1; n < item.parts.size(); ++n)
            folders.insert(Join(item.parts, n));
        if (item.folder)
            folders.insert(key);
        else if (!files.insert(key).second)
            return Fail(error, "The archive was refused: it holds " + key + " twice");
        plan.push_back(std::move(item));
    }
    // This has to wait until all entries are seen, because a file "a" can come before the entry
    // "a/b" that makes "a" a folder.
    for (const std::string& file : files)
        if (folders.count(file))
            return Fail(error, "The archive was refused: " + file + " is both a file and a folder");
    // Catches many entries that are each too small for the per-entry check but together unpack to
    // an implausible size.
    if (total > limits.ratioFloor && (compressed == 0 || total / compressed > limits.maxRatio))
        return Fail(error, "The archive was refused: its compression ratio is implausible");
    return true;
}

// What an unpack created, so that a failure half-way can take it back:
// paths relative to the target folder, in the order of creation.
struct Created
{
    std::vector<std::string> files;
    std::vector<std::string> folders;

    // Removes the files, then the folders deepest first. Files that were
    // there before and were overwritten are not ours to remove.
    void Remove(int rootFd) const
    {
        // Files go first because AT_REMOVEDIR removes only empty folders. Parents were recorded
        // before their children, so walking the folder list backwards meets children first.
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            unlinkat(rootFd, it->c_str(), 0);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            unlinkat(rootFd, it->c_str(), AT_REMOVEDIR);
    }
};

// Opens (creating when missing) the folders leading to an entry, one
// component at a time and never through a symbolic link, so that nothing can
// be written outside the root.
int OpenFolderChain(int rootFd, const std::vector<std::string>& parts, std::size_t count, Created& created)
{
    // The loop closes each descriptor as it moves down, so it works on a duplicate and leaves
    // rootFd to the caller. With a count of 0, for a file at the top level, the duplicate itself
    // is returned. The caller owns the result.
    int fd = dup(rootFd);
    for (std::size_t i = 0; i < count && fd >= 0; ++i) {
        if (mkdirat(fd, parts[i].c_str(), 0777) == 0) {
            // Recorded at once, so the folder is taken back even if opening it just below fails.
            created.folders.push_back(Join(parts, i + 1));
        } else if (errno != EEXIST) {
            const int err = errno;
            close(fd);
            errno = err;
            return -1;
        }
        const int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may change errno, and the callers build their message from it when the result is
        // negative.
        const int err = errno;
        close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    // write may accept only part of the data or be interrupted by a signal, so the loop continues
    // from the first unwritten byte.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ExtractFile(
    zip_t* za, int rootFd, const UnpackItem& item, std::vector<char>& buffer, Created& created, UT_String* error)
{
    const std::string name = Join(item.parts, item.parts.size());
    FdCloser folder(OpenFolderChain(rootFd, item.parts, item.parts.size() - 1, created));
    if (folder.fd < 0)
        return Fail(error, "Cannot create the folder of " + name + ": " + ErrnoText(errno));
    const char* leaf = item.parts.back().c_str();
    // O_EXCL tells a new file from one that was already there. Only a new file is recorded in
    // created; an existing one is reopened with O_TRUNC, and O_NOFOLLOW makes a link in its place
    // fail.
    FdCloser out(openat(folder.fd, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd >= 0)
        created.files.push_back(name);
    else if (errno == EEXIST)
        out.fd = openat(folder.fd, leaf, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (out.fd < 0)
        return Fail(error, "Cannot create " + name + ": " + ErrnoText(errno));
    struct stat st;
    // An existing name can also be a device, which opens for writing without an error.
    if (fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(error, "Cannot write " + name + ": not a regular file");

    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(za, item.index, 0), zip_fclose);
    if (!in)
        return Fail(error, "Cannot read " + name + " from the archive: " + zip_strerror(za));
    uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            return Fail(error, "Cannot read " + name + " from the archive: " + zip_file_strerror(in.get()));
        if (n == 0)
            break;
        // The directory's size is the bound checked beforehand; an entry
        // that inflates beyond it is hostile.
        if (static_cast<uint64_t>(n) > item.size - written)
            return Fail(error, "The archive was refused: " + name + " is larger than announced");
        if (!WriteAll(out.fd, buffer.data(), static_cast<std::size_t>(n)))
            return Fail(error, "Cannot write " + name + ": " + ErrnoText(errno));
        written += static_cast<uint64_t>(n);
    }
    // Less data than announced is an error too, so a shortened entry does not pass as a complete
    // file.
    if (written != item.size)
        return Fail(error, "The archive entry " + name + " is truncated");
    if (item.hasTime) {
        // Done after the last write, since writing would set the modification time again.
        // UTIME_OMIT leaves the access time alone.
        const timespec times[2] = {{0, UTIME_OMIT}, {item.mtime, 0}};
        futimens(out.fd, times);
    }
    return true;
}

bool Unpack(zip_t* za, const std::string& root, const UT_ZipUnzipUtils::Limits& limits, UT_String* error)
{
    std::vector<UnpackItem> plan;
    // The whole plan must pass before the target is opened, so a refused archive leaves the folder
    // unchanged.
    if (!PlanUnpack(za, limits, plan, error))
        return false;
    // O_NOFOLLOW is absent here: the target folder itself may be reached through a link, while the
    // components below it may not.
    FdCloser rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0)
        return Fail(error, "Cannot open " + root + ": " + ErrnoText(errno));
    // One buffer serves all files, which saves an allocation for each entry.
    std::vector<char> buffer(kCopyBuffer);
    Created created;
    for (const UnpackItem& item : plan) {
        bool ok = true;
        if (item.folder) {
            FdCloser folder(OpenFolderChain(rootFd.fd, item.parts, item.parts.size(), created));
            if (folder.fd < 0)
                ok = Fail(
                    error, "Cannot create the folder " + Join(item.parts, item.parts.size()) + ": " + ErrnoText(errno));
        } else {
            ok = ExtractFile(za, rootFd.fd, item, buffer, created, error);
        }
        if (!ok) {
            // Runs while rootFd is still open, because the recorded paths are relative to it.
            created.Remove(rootFd.fd);
            return false;
        }
    }
    return true;
}

bool TargetFolder(const UT_String& folder, std::string& root, UT_String* error)
{
    const PL_FileSpec spec(folder);
    // root is ready for use only when this returns true; the conversion is not tried unless the
    // folder exists.
    if (!spec.IsValid() || !spec.IsFolder() || !PL_PathEncoding::ToUtf8(spec.GetFilePath(), root))
        return Fail(error, "Not an existing folder: " + folder.utf8());
    return true;
}

// Random access to the archive's bytes: false when the range is not there.
using ReadAt = std::function<bool(uint64_t offset, void* out, std::size_t size)>;

// Reads up to four little-endian bytes, starting with the highest: 50 4B 05 06 gives 0x06054b50.
uint32_t Le(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return uint32_t(v);
}

uint64_t Le64(const unsigned char* p)
{
    return uint64_t(Le(p, 4)) | (uint64_t(Le(p + 4, 4)) << 32);
}

// Where the central directory lies, from the end records.
bool FindCentralDirectory(const ReadAt& read, uint64_t total, uint64_t& offset, uint64_t& size)
{
    constexpr std::size_t kEnd = 22, kLocator = 20, kZip64End = 56;
    // The end record is followed by a comment of at most 65,535 bytes and may be preceded by the
    // Zip64 locator, so at most 22 + 65,535 + 20 = 65,577 bytes need reading.
    const std::size_t tail = std::size_t(std::min<uint64_t>(total, kEnd + 0xFFFF + kLocator));
    std::vector<unsigned char> bytes(tail);
    // The length test comes first because tail - kEnd below would wrap for anything shorter than
    // an end record.
    if (tail < kEnd || !read(total - tail, bytes.data(), tail))
        return false;
    // Scans backwards from the last place an end record fits. With a tail of exactly 22 bytes p
    // starts at 1, and the decrement in the condition makes the single pass use 0.
    for (std::size_t p = tail - kEnd + 1; p-- > 0;) {
        const unsigned char* end = bytes.data() + p;
        // The real end record's comment runs to the end of the archive; a
        // signature inside a comment does not.
        if (Le(end, 4) != 0x06054b50 || p + kEnd + Le(end + 20, 2) != tail)
            continue;
        size = Le(end + 12, 4);
        offset = Le(end + 16, 4);
        // A field filled with ones says that the real value did not fit and stands in the Zip64
        // record instead.
        if (size != 0xFFFFFFFFu && offset != 0xFFFFFFFFu && Le(end + 10, 2) != 0xFFFF)
            return true;
        // Zip64: the locator just before names the larger end record.
        if (p < kLocator || Le(end - kLocator, 4) != 0x07064b50)
            return false;
        unsigned char record[kZip64End];
        const uint64_t at = Le64(end - kLocator + 8);
        // The range is tested by subtraction, since at comes from the archive and adding to it
        // could overflow.
        if (at > total || total - at < kZip64End || !read(at, record, kZip64End) || Le(record, 4) != 0x06064b50)
            return false;
        size = Le64(record + 40);
        offset = Le64(record + 48);
        return true;
    }
    return false;
}

// libzip reads a name holding a NUL with the NUL turned into a blank, so the
// names are looked at in the central directory itself.
bool CheckRawNames(const ReadAt& read, uint64_t total, uint64_t maxEntries, UT_String* error)
{
    uint64_t at = 0, size = 0;
    // These bounds also guarantee that at + size below stays within total and cannot overflow.
    if (!FindCentralDirectory(read, total, at, size) || at > total || total - at < size)
        return Fail(error, "Unreadable archive directory");
    constexpr std::size_t kHeader = 46;
    const uint64_t end = at + size;
    std::vector<char> name;
    // Each pass moves on by at least the 46 header bytes, so the walk ends even on damaged data,
    // and the entry limit cuts it short for a huge directory.
    for (uint64_t entries = 0; at < end; ++entries) {
        unsigned char header[kHeader];
        if (entries > maxEntries || end - at < kHeader || !read(at, header, kHeader) || Le(header, 4) != 0x02014b50)
            return Fail(error, "Unreadable archive directory");
        const std::size_t nameBytes = Le(header + 28, 2);
        name.resize(nameBytes);
        if (nameBytes && !read(at + kHeader, name.data(), nameBytes))
            return Fail(error, "Unreadable archive directory");
        if (nameBytes && std::memchr(name.data(), 0, nameBytes))
            return Fail(error, "The archive was refused: it holds a name with a NUL character");
        // The name, extra field and comment follow the fixed header, each with its own length. A
        // 9-byte name without the other two puts the next header 55 bytes on.
        at += kHeader + nameBytes + Le(header + 30, 2) + Le(header + 32, 2);
    }
    return true;
}

std::string ZipErrorText(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    // The text is copied because zip_error_fini may free the string that zip_error_strerror
    // returned.
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return text;
}

} // namespace

const std::size_t UT_ZipUnzipUtils::kMaxFolderDepth = PL_FileTree::kMaxDepth - 2;

bool UT_ZipUnzipUtils::Zip(const UT_String& folder, const UT_String& archive, UT_String* error)
{
    std::string root;
    if (!TargetFolder(folder, root, error))
        return false;
    std::string archivePath;
    if (archive.empty() || !PL_PathEncoding::ToUtf8(archive, archivePath))
        return Fail(error, "Invalid archive path: " + archive.utf8());

    struct stat archiveStat;
    // A failed stat normally means there is no archive yet; archiveStat is then not filled in, and
    // haveArchive keeps CollectItems from reading it. The listing is finished before libzip
    // creates its temporary file, so that file is not packed.
    const bool haveArchive = stat(archivePath.c_str(), &archiveStat) == 0;
    std::vector<PackItem> items;
    {
        FdCloser rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (rootFd.fd < 0)
            return Fail(error, "Cannot open " + root + ": " + ErrnoText(errno));
        if (!CollectItems(rootFd.fd, root, "", 0, archiveStat, haveArchive, items, error))
            return false;
    }
    // libzip removes the file when an archive without entries is closed, so stopping here keeps
    // the old archive.
    if (items.empty())
        return Fail(error, "Nothing to pack in " + root);

    // ZIP_TRUNCATE starts from an empty archive, and libzip writes it to a
    // temporary file beside the target that replaces the old archive only
    // when zip_close succeeds.
    int code = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return Fail(error, "Cannot open file! " + archivePath + ": " + ZipErrorText(code));
    for (const PackItem& item : items) {
        if (!AddItem(za, item, error)) {
            // Discarding drops the queued changes and leaves the archive on disk as it was.
            zip_discard(za);
            return false;
        }
    }
    // The queued files are read and compressed here, so an unreadable file or a full disk shows up
    // at this call. After a failure za is still open and must be discarded, once its message has
    // been copied.
    if (zip_close(za) != 0) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        return Fail(error, "Cannot open file! " + archivePath + ": " + why);
    }
    return true;
}

bool UT_ZipUnzipUtils::UnZip(const UT_String& archive, const UT_String& folder, UT_String* error)
{
    return UnZip(archive, folder, Limits {}, error);
}

bool UT_ZipUnzipUtils::UnZip(const UT_String& archive, const UT_String& folder, const Limits& limits, UT_String* error)
{
    std::string root;
    if (!TargetFolder(folder, root, error))
        return false;
    std::string archivePath;
    if (archive.empty() || !PL_PathEncoding::ToUtf8(archive, archivePath))
        return Fail(error, "Invalid archive path: " + archive.utf8());
    {
        FdCloser in(open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        if (in.fd < 0 || fstat(in.fd, &st) != 0)
            return Fail(error, "Cannot open file! " + archivePath + ": " + ErrnoText(errno));
        const ReadAt read = [&](uint64_t offset, void* out, std::size_t size) {
            // A short read counts as a failure, so a range running past the end of the file is
            // refused.
            return pread(in.fd, out, size, off_t(offset)) == ssize_t(size);
        };
        if (!CheckRawNames(read, uint64_t(st.st_size), limits.maxEntries, error))
            return false;
    }
    int code = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return Fail(error, "Cannot open file! " + archivePath + ": " + ZipErrorText(code));
    const bool ok = Unpack(za, root, limits, error);
    // The archive was opened only for reading, so there is nothing to save, and discarding
    // releases it whether or not the unpack succeeded.
    zip_discard(za);
    return ok;
}

bool UT_ZipUnzipUtils::UnZipData(
    const void* data, std::size_t size, const UT_String& folder, const Limits& limits, UT_String* error)
{
    std::string root;
    if (!TargetFolder(folder, root, error))
        return false;
    const ReadAt read = [&](uint64_t offset, void* out, std::size_t count) {
        // Comparing with size - offset avoids the overflow that offset + count could have.
        if (offset > size || size - offset < count)
            return false;
        std::memcpy(out, static_cast<const char*>(data) + offset, count);
        return true;
    };
    // Must come before CheckRawNames, whose reads copy from data.
    if (!data)
        return Fail(error, "Cannot read the archive");
    if (!CheckRawNames(read, size, limits.maxEntries, error))
        return false;
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free data, which stays with the caller and must remain valid until
    // zip_discard below.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &ze);
    if (!source) {
        zip_error_fini(&ze);
        return Fail(error, "Cannot read the archive");
    }
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!za) {
        const std::string why = zip_error_strerror(&ze);
        // zip_open_from_source takes over the source only on success; here it still has to be
        // freed, while later zip_discard releases it along with za.
        zip_source_free(source);
        zip_error_fini(&ze);
        return Fail(error, "Cannot open the archive: " + why);
    }
    zip_error_fini(&ze);
    const bool ok = Unpack(za, root, limits, error);
    zip_discard(za);
    return ok;
}
