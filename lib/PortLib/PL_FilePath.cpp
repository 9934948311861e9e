/*
 * Keeps an absolute path as UTF-16 text and does file work on it. Before a system call the path
 * goes through FileSystemPath, which converts it to UTF-8 and refuses empty, unconvertible or
 * overlong ones. Most operations return 0 for success, an errno value, or -1 for a refusal decided
 * here. Temporary files share one folder per process, made at first use under a mutex and deleted
 * at exit. A savable ID holds the absolute path and, given a base, a relative one that is tried
 * first, so a file that moved together with its base is still found.
 */
#include "PL_FilePath.h"

#include "PL_FileTree.h"
#include "PL_PathEncoding.h"
#include "PL_ResolvedPath.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counted in UTF-8 bytes after conversion, whereas the name limit below counts UTF-16 units before
// it.
constexpr size_t kMaxPathBytes = 2047;
constexpr size_t kMaxNameUnits = 255;
constexpr char kSavableMagic[4] = {'P', 'L', 'S', '1'};

bool HoldsAnyOf(const UT_String& text, std::u16string_view set)
{
    return text.find_first_of(set.data(), 0, set.size()) != UT_String::npos;
}

// "?", "*", ":", "/", "\" and NUL can never be part of one component.
bool IsRefusedComponent(const UT_String& name)
{
    // An array with an explicit size, since NUL is itself in the set and would end a plain string
    // early.
    static constexpr char16_t kRefused[] = {u'?', u'*', u':', u'/', u'\\', u'\0'};
    return name.empty() || name.size() > kMaxNameUnits || name == u"." || name == u".."
        || HoldsAnyOf(name, std::u16string_view(kRefused, std::size(kRefused)));
}

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Creates the folder and any missing parents with the given mode (reduced
// by the umask).
int MakeFolders(const PL_FileSpec& folder, mode_t mode)
{
    if (folder.IsFolder())
        return 0;
    PL_FileSpec parent(folder);
    // Parents come first: for /a/b/c with only /a present, the recursion makes /a/b and then
    // /a/b/c. Up fails on a path such as /a, which ends the recursion.
    if (parent.Up() == 0) {
        if (const int result = MakeFolders(parent, mode))
            return result;
    }
    const std::string path = folder.GetUTF8Path();
    if (path.empty())
        return ENAMETOOLONG;
    // EEXIST is a success if a folder is there now, as when another process made it after the
    // check above.
    if (mkdir(path.c_str(), mode) != 0)
        return errno == EEXIST && folder.IsFolder() ? 0 : errno;
    return 0;
}

// Copies a regular file into a fresh file beside the destination, then
// renames it over the destination, so that a failed copy leaves the
// destination as it was.
int MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return errno;
    // Folders, links and devices are not carried across; the caller gets the same EXDEV that
    // rename gave.
    if (!S_ISREG(st.st_mode))
        return EXDEV;
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    // The temporary name lies in the destination's folder because the final rename cannot cross
    // file systems either.
    std::string temp = to + ".XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    int result = PL_FileTree::CopyData(in, out);
    // mkostemp creates the file with mode 0600, so the source's permission bits have to be put on
    // it.
    if (result == 0 && fchmod(out, st.st_mode & 07777) != 0)
        result = errno;
    // Set after the data is copied, because writing would change the modification time again.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (result == 0 && futimens(out, times) != 0)
        result = errno;
    // close may report a delayed write error. It stands first in the test so that it runs even
    // after a failure, and an earlier error is kept.
    if (close(out) != 0 && result == 0)
        result = errno;
    close(in);
    if (result == 0 && rename(temp.c_str(), to.c_str()) != 0)
        result = errno;
    if (result != 0) {
        unlink(temp.c_str());
        return result;
    }
    // The copy stays when the source cannot be removed: no data is lost.
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

// Lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00.
void AppendU32(std::string& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool ReadU32(const uint8_t* data, size_t size, size_t& pos, uint32_t& v)
{
    // pos never exceeds size, so the subtraction cannot wrap.
    if (size - pos < 4)
        return false;
    v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16
        | uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return true;
}

bool ReadText(const uint8_t* data, size_t size, size_t& pos, std::string& text)
{
    uint32_t n = 0;
    // The length is compared with the bytes that remain; adding it to pos is avoided, so a huge
    // length cannot overflow.
    if (!ReadU32(data, size, pos, n) || size - pos < n)
        return false;
    text.assign(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return true;
}

// Empty parts are dropped, so "//a//b/" gives "a" and "b". The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> Components(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        const size_t slash = path.find('/', i);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > i)
            parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

std::string FolderOf(const std::string& path)
{
    std::string folder, name;
    return PL_FileTree::SplitPath(path, folder, name) ? folder : std::string("/");
}

// The path of target as seen from the folder from, both absolute.
std::string RelativePath(const std::string& from, const std::string& target)
{
    const auto a = Components(from);
    const auto b = Components(target);
    // Counts the leading components both share, then climbs out of the rest of `from`. From
    // /home/u/docs to /home/u/music/a.wav two are shared, which gives "../music/a.wav".
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    std::string rel;
    for (size_t i = common; i < a.size(); ++i)
        rel += "../";
    for (size_t i = common; i < b.size(); ++i) {
        rel += b[i];
        rel += '/';
    }
    if (rel.empty())
        return ".";
    rel.pop_back();
    return rel;
}

// Resolves "." and ".." textually; ".." never climbs above the root.
std::string Normalise(const std::string& path)
{
    // "/a/b/../c" becomes "/a/c" without asking the file system, so links are not considered. A
    // path that reduces to the root gives an empty string.
    std::vector<std::string_view> kept;
    for (std::string_view part : Components(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (std::string_view part : kept) {
        out += '/';
        out += part;
    }
    return out;
}

// The mutex guards the other fields while temporary files are made. The counter only grows, so a
// number is not tried twice in one process.
struct TempFolderState
{
    std::mutex mutex;
    PL_FileSpec folder;
    int32_t counter = 0;
    pid_t owner = 0;

    // Only the process that made the folder removes it; a forked child that
    // exits must leave its parent's files alone.
    ~TempFolderState()
    {
        if (folder.IsValid() && owner == getpid())
            folder.Delete();
    }
};

TempFolderState& TempState()
{
    // Built at first use and destroyed at normal exit, when the destructor deletes the folder.
    static TempFolderState state;
    return state;
}

} // namespace

// SavableID -----------------------------------------------------------------

PL_FileSpec::SavableID::SavableID()
    : m_bytes(1, 0)
{ }

void PL_FileSpec::SavableID::resize(uint32_t n)
{
    // One byte more than n is kept, so the buffer is never empty. Widening first keeps n + 1 from
    // wrapping at the largest n.
    m_bytes.resize(size_t(n) + 1);
}

void PL_FileSpec::SavableID::assign(const void* bytes, uint32_t n)
{
    resize(n);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (n > 0)
        std::memcpy(m_bytes.data(), bytes, n);
}

// Construction and setting ----------------------------------------------------

PL_FileSpec::PL_FileSpec(const UT_String& path)
{
    // The result is dropped: a path that is not absolute just leaves the object empty.
    IFileSpec(path);
}

int PL_FileSpec::IFileSpec()
{
    m_path.clear();
    return 0;
}

int PL_FileSpec::IFileSpec(const PL_FileSpec& other)
{
    m_path = other.m_path;
    return 0;
}

int PL_FileSpec::IFileSpec(const UT_String& path)
{
    m_path.clear();
    if (path.empty() || path.front() != u'/')
        return -1;
    size_t end = path.size();
    // "/a/b//" becomes "/a/b". The root alone loses its one slash, so it returns 0 with an empty
    // path.
    while (end > 0 && path[end - 1] == u'/')
        --end;
    m_path.assign(path, 0, end);
    return 0;
}

int PL_FileSpec::IFileSpec(const SavableID& id, const PL_FileSpec* base)
{
    m_path.clear();
    const uint8_t* data = id.data();
    const size_t size = id.length();
    if (size < sizeof kSavableMagic || std::memcmp(data, kSavableMagic, sizeof kSavableMagic) != 0)
        return -1;
    size_t pos = sizeof kSavableMagic;
    std::string absolute, relative;
    // After the magic come two texts, each with its length in front. Bytes left over at the end
    // make the ID invalid too.
    if (!ReadText(data, size, pos, absolute) || !ReadText(data, size, pos, relative) || pos != size)
        return -1;
    UT_String text;
    if (absolute.empty() || absolute.front() != '/' || !PL_PathEncoding::FromUtf8(absolute, text))
        return -1;
    // Here `text` is just scratch space for testing the conversion.
    if (!relative.empty() && (relative.front() == '/' || !PL_PathEncoding::FromUtf8(relative, text)))
        return -1;

    std::string basePath;
    if (base && !relative.empty() && base->TestAccess(false) == 0 && base->FileSystemPath(basePath) == 0) {
        // If the base is now /new/doc and the stored relative path is "snd/a.wav", the candidate
        // is /new/snd/a.wav, wherever the absolute path points.
        const std::string candidate = Normalise(FolderOf(basePath) + "/" + relative);
        if (candidate.size() > 1 && candidate.size() <= kMaxPathBytes && Exists(candidate)
            && PL_PathEncoding::FromUtf8(candidate, text))
            return IFileSpec(text);
    }
    if (!Exists(absolute))
        return ENOENT;
    // The same conversion succeeded above, so its result needs no second check.
    PL_PathEncoding::FromUtf8(absolute, text);
    return IFileSpec(text);
}

int PL_FileSpec::IFileSpec(SpecialFolderType type)
{
    m_path.clear();
    // Stays -1 for a value that matches none of the cases.
    int result = -1;
    switch (type) {
    case kTemporaryFile:
        result = InitTempFile();
        break;
    case kUserFolder:
        result = InitUserFolder();
        break;
    case kUserDocumentsFolder:
        result = InitUserDocumentsFolder();
        break;
    case kUserPicturesFolder:
        result = InitUserPicturesFolder();
        break;
    case kUserMusicFolder:
        result = InitUserMusicFolder();
        break;
    case kUserMoviesFolder:
        result = InitUserMoviesFolder();
        break;
    }
    if (result != 0)
        m_path.clear();
    return result;
}

// Points this path at `dir`, creating the folder first (private to the user
// when asked); the path stays empty when that fails.
int PL_FileSpec::InitCreatedFolder(const QString& dir, bool privateFolder)
{
    m_path.clear();
    PL_FileSpec folder;
    if (dir.isEmpty() || folder.IFileSpec(UT_String(dir)) != 0 || !folder.IsValid())
        return ENOENT;
    // The private variant also resets the mode of a folder that exists, while CreateFolder leaves
    // such a folder as it is.
    if (const int result = privateFolder ? folder.CreatePrivateFolder() : folder.CreateFolder())
        return result;
    m_path = folder.m_path;
    return 0;
}

int PL_FileSpec::InitStandardFolder(int location)
{
    return InitCreatedFolder(
        QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(location)), false);
}

int PL_FileSpec::InitUserFolder()
{
    return InitStandardFolder(QStandardPaths::HomeLocation);
}

int PL_FileSpec::InitUserDocumentsFolder()
{
    return InitStandardFolder(QStandardPaths::DocumentsLocation);
}

int PL_FileSpec::InitUserPicturesFolder()
{
    return InitStandardFolder(QStandardPaths::PicturesLocation);
}

int PL_FileSpec::InitUserMusicFolder()
{
    return InitStandardFolder(QStandardPaths::MusicLocation);
}

int PL_FileSpec::InitUserMoviesFolder()
{
    return InitStandardFolder(QStandardPaths::MoviesLocation);
}

int PL_FileSpec::InitApplicationSupportFolder()
{
    // The product's own folder, whatever name the running application gave
    // itself: the temporary folder is fixed at its first use, and must not
    // depend on which name happened to be set by then.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return InitCreatedFolder(base.isEmpty() ? QString() : base + QLatin1String("/Pellar"), true);
}

int PL_FileSpec::InitTempFile()
{
    m_path.clear();
    TempFolderState& state = TempState();
    // Held through the whole search, so threads take turns at the folder and the counter.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.folder.IsValid()) {
        PL_FileSpec folder;
        if (const int result = folder.InitApplicationSupportFolder())
            return result;
        // Add accepts a name only below an existing folder, so each level is created before the
        // next is added.
        if (folder.Add(u"KelvaroTempDir") != 0)
            return -1;
        if (const int result = folder.CreatePrivateFolder())
            return result;
        // A new UUID gives each process its own folder below the common one.
        const UT_String own(QUuid::createUuid().toString(QUuid::WithBraces));
        if (folder.Add(own) != 0)
            return -1;
        if (const int result = folder.CreatePrivateFolder())
            return result;
        // Stored only once all steps have succeeded, so after a failure the next call starts again
        // from the beginning.
        state.folder = folder;
        state.owner = getpid();
    } else if (!state.folder.IsFolder()) {
        // The folder vanished while the program ran. It is made again at the same path and the
        // numbering goes on.
        if (const int result = state.folder.CreatePrivateFolder())
            return result;
    }
    while (state.counter < INT32_MAX) {
        ++state.counter;
        PL_FileSpec candidate(state.folder);
        if (candidate.Add(PL_PathEncoding::FromAscii("tmpfs_" + std::to_string(state.counter) + ".tmp")) != 0)
            return -1;
        std::string path;
        if (const int result = candidate.FileSystemPath(path))
            return result;
        // Creating the file reserves the name: no one else can take it.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            m_path = candidate.m_path;
            return 0;
        }
        // A taken name moves on to the next number; any other error ends the search. A forked
        // child inherits the folder and counter, so parent and child can meet on the same number.
        if (errno != EEXIST)
            return errno;
    }
    return -1;
}

bool PL_FileSpec::IsOwnTempFile() const
{
    PL_FileSpec folder;
    {
        // The folder is copied under the lock, which is released before the file system is asked.
        TempFolderState& state = TempState();
        std::lock_guard<std::mutex> lock(state.mutex);
        folder = state.folder;
    }
    std::string path;
    struct stat info {};
    // With lstat a symbolic link is refused even if it points to a regular file.
    if (!folder.IsValid() || FileSystemPath(path) != 0 || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return PL_LiesBelow(PL_ResolvedPath(*this), folder);
}

// Path arithmetic and names -------------------------------------------------

int PL_FileSpec::Add(const UT_String& name)
{
    // A refusal leaves the path unchanged. IsFolder is false for an empty path, so back() below
    // has a character to read.
    if (IsRefusedComponent(name) || !IsFolder())
        return -1;
    if (m_path.back() != u'/')
        m_path.push_back(u'/');
    m_path.append(name);
    return 0;
}

void PL_FileSpec::AddExtension(const UT_String& ext)
{
    if (m_path.empty() || ext.empty())
        return;
    // Appends without looking at an existing extension: "a.wav" with "bak" becomes "a.wav.bak".
    // The extension is passed without its dot.
    m_path.push_back(u'.');
    m_path.append(ext);
}

void PL_FileSpec::SetExtension(const UT_String& ext)
{
    if (m_path.empty())
        return;
    // Searching for either character stops at the last slash, so a dot in a folder name is not
    // taken for an extension. "/a/x.tar.gz" with "zip" becomes "/a/x.tar.zip", and "/a/.cfg" with
    // "txt" becomes "/a/.cfg.txt".
    const size_t pos = m_path.find_last_of(u"./");
    const bool hasExtension = pos != UT_String::npos && m_path[pos] == u'.' && !(pos > 0 && m_path[pos - 1] == u'/');
    if (!hasExtension) {
        AddExtension(ext);
    } else if (ext.empty()) {
        m_path.erase(pos);
    } else {
        m_path.replace(pos + 1, UT_String::npos, ext);
    }
}

int PL_FileSpec::Up()
{
    const size_t slash = m_path.rfind(u'/');
    // "/a/b" becomes "/a", but "/a" is refused and stays unchanged, so the path does not turn
    // empty.
    if (slash == UT_String::npos || slash == 0)
        return -1;
    m_path.erase(slash);
    return 0;
}

UT_String PL_FileSpec::GetName(bool withExtension) const
{
    if (m_path.empty())
        return UT_String();
    size_t slash = m_path.rfind(u'/');
    // With a trailing slash the name starts after the slash before it: "/a/b/" gives "b/", and the
    // slash is cut off at the end.
    if (m_path.size() > 1 && m_path.back() == u'/')
        slash = slash == 0 ? UT_String::npos : m_path.rfind(u'/', slash - 1);
    const size_t start = slash == UT_String::npos ? 0 : slash + 1;
    size_t end = m_path.size();
    if (!withExtension) {
        const size_t mark = m_path.find_last_of(u"./");
        // A dot that opens the name does not count, so ".cfg" is returned whole.
        if (mark != UT_String::npos && mark > start)
            end = mark;
    }
    UT_String name(std::u16string_view(m_path).substr(start, end - start));
    if (name.size() > 1 && name.back() == u'/')
        name.pop_back();
    return name;
}

UT_String PL_FileSpec::GetExtension() const
{
    const size_t slash = m_path.rfind(u'/');
    const size_t start = slash == UT_String::npos ? 0 : slash + 1;
    const size_t dot = m_path.rfind(u'.');
    // Refuses a dot in a folder name or at the start of the name: "/a.b/c" and "/a/.cfg" have no
    // extension, "/a/x.tar.gz" has "gz".
    if (dot == UT_String::npos || dot <= start)
        return UT_String();
    return UT_String(std::u16string_view(m_path).substr(dot + 1));
}

bool PL_FileSpec::HasExtension(const UT_String& ext) const
{
    return GetExtension() == ext;
}

int PL_FileSpec::FileSystemPath(std::string& out) const
{
    // `out` is left empty on each failure, so GetUTF8Path can ignore the result and callers can
    // test the string.
    out.clear();
    if (m_path.empty())
        return ENOENT;
    if (!PL_PathEncoding::ToUtf8(m_path, out)) {
        out.clear();
        return EINVAL;
    }
    if (out.size() > kMaxPathBytes) {
        out.clear();
        return ENAMETOOLONG;
    }
    return 0;
}

std::string PL_FileSpec::GetUTF8Path() const
{
    std::string path;
    FileSystemPath(path);
    return path;
}

UT_String PL_FileSpec::GetDisplayName() const
{
    std::string path;
    if (FileSystemPath(path) != 0 || !Exists(path))
        return GetName(true);
    return UT_String(QFileInfo(m_path.ToQString()).fileName());
}

UT_String PL_FileSpec::GetDisplayFilePath(bool) const
{
    std::string path;
    if (FileSystemPath(path) != 0)
        return UT_String();
    // A file yet to be created is still shown if its folder exists; otherwise the text is empty.
    if (Exists(path) || Exists(FolderOf(path)))
        return m_path;
    return UT_String();
}

QUrl PL_FileSpec::GetCFURL() const
{
    return QUrl::fromLocalFile(m_path.ToQString());
}

// Tests ---------------------------------------------------------------------

bool PL_FileSpec::IsFile() const
{
    std::string path;
    struct stat st;
    // stat follows links, so a link to a regular file counts as a file.
    return FileSystemPath(path) == 0 && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PL_FileSpec::IsFolder() const
{
    std::string path;
    struct stat st;
    return FileSystemPath(path) == 0 && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int PL_FileSpec::TestAccess(bool write) const
{
    std::string path;
    if (const int result = FileSystemPath(path))
        return result;
    // AT_EACCESS checks with the effective user and group, the ones open would use.
    if (faccessat(AT_FDCWD, path.c_str(), R_OK | (write ? W_OK : 0), AT_EACCESS) != 0)
        return errno;
    return 0;
}

uint64_t PL_FileSpec::GetFileLength() const
{
    std::string path;
    struct stat st;
    // A failure gives 0, the same as an empty file.
    if (FileSystemPath(path) != 0 || stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

int PL_FileSpec::GetFileTime(int64_t& changed, int64_t& modified) const
{
    std::string path;
    if (const int result = FileSystemPath(path))
        return result;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno;
    // st_ctime is the last change of the inode, such as a new mode or owner, not the creation
    // time. Both values are whole seconds and are left alone on failure.
    changed = st.st_ctime;
    modified = st.st_mtime;
    return 0;
}

// File operations -------------------------------------------------------------

int PL_FileSpec::Copy(const PL_FileSpec& dest) const
{
    std::string from, to;
    if (const int result = FileSystemPath(from))
        return result;
    if (const int result = dest.FileSystemPath(to))
        return result;
    // Non-blocking opens: a FIFO must not hang the copy.
    const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat source, target;
    // Collects the outcome of the checks so that the source is closed in one place.
    int refused = fstat(in, &source) != 0 ? errno : 0;
    // Only regular files have an end: a device or FIFO could be endless.
    if (refused == 0 && !S_ISREG(source.st_mode))
        refused = S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
    // Opening the source itself for writing would truncate it.
    if (refused == 0 && stat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev
        && target.st_ino == source.st_ino)
        refused = EINVAL;
    if (refused != 0) {
        close(in);
        return refused;
    }
    // O_TRUNC empties an existing target, so all checks of the source come first. A FIFO without a
    // reader makes this open fail instead of waiting.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    // Back to blocking mode, so that the copy waits for data or room instead of stopping with
    // EAGAIN.
    fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
    int result = PL_FileTree::CopyData(in, out);
    // Must be asked while the descriptor is still open.
    const bool regular = fstat(out, &target) == 0 && S_ISREG(target.st_mode);
    if (close(out) != 0 && result == 0)
        result = errno;
    close(in);
    // A partial copy must not pass for the file; devices are never removed.
    if (result != 0 && regular)
        unlink(to.c_str());
    return result;
}

int PL_FileSpec::Move(const PL_FileSpec& dest) const
{
    std::string from, to;
    if (const int result = FileSystemPath(from))
        return result;
    if (const int result = dest.FileSystemPath(to))
        return result;
    // rename replaces an existing destination file in one step. The copy below is used just when
    // the two paths lie on different file systems.
    if (rename(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    return MoveAcrossFileSystems(from, to);
}

int PL_FileSpec::Rename(const UT_String& newName) const
{
    static constexpr char16_t kRefused[] = u"?*:/\\";
    if (m_path.empty() || newName.empty() || HoldsAnyOf(newName, kRefused))
        return -1;
    PL_FileSpec target(*this);
    // Add needs an existing parent folder, so a path whose folder is gone gives -1 here.
    if (target.Up() != 0 || target.Add(newName) != 0)
        return -1;
    std::string from, to;
    if (const int result = FileSystemPath(from))
        return result;
    if (const int result = target.FileSystemPath(to))
        return result;
    struct stat st;
    // A source that does not exist counts as done and gives 0. This object keeps the old path in
    // any case.
    if (lstat(from.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    // Without this, renaming to the same name would fail with EEXIST in the no-replace call below.
    if (target.m_path == m_path)
        return 0;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    // File systems without the no-replace flag: check, then rename.
    if (Exists(to))
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PL_FileSpec::Delete() const
{
    if (m_path.empty())
        return 0;
    std::string path, folder, name;
    if (const int result = FileSystemPath(path))
        return result;
    if (!PL_FileTree::SplitPath(path, folder, name))
        return -1;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the parent folder is gone, so is the entry, and deleting it counts as done.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    // Works from the open parent folder, so the entry is removed there even if the path above it
    // changes meanwhile.
    const int result = PL_FileTree::RemoveAt(fd, name);
    close(fd);
    return result;
}

int PL_FileSpec::CreateFolder() const
{
    if (m_path.empty())
        return -1;
    return MakeFolders(*this, 0777);
}

int PL_FileSpec::CreatePrivateFolder() const
{
    if (m_path.empty())
        return -1;
    // Missing parents get mode 0700 as well. Success may also mean that the folder was there
    // before, hence the checks of owner and mode that follow.
    if (const int result = MakeFolders(*this, 0700))
        return result;
    std::string path;
    if (const int result = FileSystemPath(path))
        return result;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != geteuid())
        return EACCES;
    // The mask includes the special bits, so 0755 and 02700 are both set to 0700.
    if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return errno;
    return 0;
}

FILE* PL_FileSpec::get_fs(const char* mode) const
{
    std::string path;
    if (FileSystemPath(path) != 0)
        return nullptr;
    // The caller has to close the stream; null means a bad path or a failed open.
    return std::fopen(path.c_str(), mode);
}

void PL_FileSpec::get_fstream(std::ifstream& stream, std::ios_base::openmode mode) const
{
    std::string path;
    if (FileSystemPath(path) != 0) {
        // Makes a bad path look to the caller like a failed open.
        stream.setstate(std::ios_base::failbit);
        return;
    }
    stream.open(path, mode);
}

int PL_FileSpec::GetSavableID(SavableID& id, const PL_FileSpec* base) const
{
    if (TestAccess(false) != 0)
        return -1;
    std::string absolute, relative, basePath;
    if (const int result = FileSystemPath(absolute))
        return result;
    // An unreadable base just leaves the relative path empty; the ID is still valid through its
    // absolute path.
    if (base && base->TestAccess(false) == 0 && base->FileSystemPath(basePath) == 0)
        relative = RelativePath(FolderOf(basePath), absolute);
    // For "/a/b.wav" without a base the ID takes 4 + 4 + 8 + 4 = 20 bytes, the last four being the
    // zero length of the relative path.
    std::string bytes(kSavableMagic, sizeof kSavableMagic);
    AppendU32(bytes, static_cast<uint32_t>(absolute.size()));
    bytes += absolute;
    AppendU32(bytes, static_cast<uint32_t>(relative.size()));
    bytes += relative;
    id.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return 0;
}

// Folder listing ----------------------------------------------------------------

PL_FileSpec_iterator PL_FileSpec::begin() const
{
    return PL_FileSpec_iterator(*this);
}

PL_FileSpec_iterator PL_FileSpec::end() const
{
    // A default-built iterator marks the end, whichever folder is listed.
    return PL_FileSpec_iterator();
}
