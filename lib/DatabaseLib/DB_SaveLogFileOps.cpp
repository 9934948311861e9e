/*
 * Carries out the file steps of a save with POSIX calls and PL_FileSpec, reporting failures as
 * errno values rather than exceptions. Callers reach the steps through Current(), which yields the
 * object last given to Install(), or the default one. SyncFolderOf and MoveDurably are built from
 * the virtual steps of the same object, so a replaced Sync or Move takes effect inside them too.
 */
#include "DB_SaveLogFileOps.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DB_SaveLogFileOps g_defaultOps;
// Never null: Install() turns null into the default object, so Current() can dereference it
// unchecked.
DB_SaveLogFileOps* g_ops = &g_defaultOps;

} // namespace

DB_SaveLogFileOps::~DB_SaveLogFileOps() = default;

DB_SaveLogFileOps& DB_SaveLogFileOps::Current()
{
    return *g_ops;
}

DB_SaveLogFileOps* DB_SaveLogFileOps::Install(DB_SaveLogFileOps* ops)
{
    // The caller keeps `ops` alive while it is installed, and can pass the returned pointer back
    // to reinstate the earlier operations.
    DB_SaveLogFileOps* previous = g_ops;
    g_ops = ops ? ops : &g_defaultOps;
    return previous;
}

PL_FileSpec DB_SaveLogFileOps::SiblingOf(const PL_FileSpec& from, const PL_FileSpec& to)
{
    const UT_String& source = from.GetFilePath();
    const UT_String& target = to.GetFilePath();
    const std::size_t sourceSlash = source.rfind(u'/');
    const std::size_t targetSlash = target.rfind(u'/');
    // From /p/a.tmp and /q/b.txt the result is /p/b.txt. A target ending in a slash has no name
    // after it and gives an empty result.
    if (sourceSlash == UT_String::npos || targetSlash == UT_String::npos || targetSlash + 1 >= target.size())
        return {};
    return PL_FileSpec(source.substr(0, sourceSlash + 1) + target.substr(targetSlash + 1));
}

int DB_SaveLogFileOps::Rename(const PL_FileSpec& from, const PL_FileSpec& to)
{
    const PL_FileSpec target = SiblingOf(from, to);
    const std::string source = from.GetUTF8Path(), destination = target.GetUTF8Path();
    if (source.empty() || destination.empty())
        return EINVAL;
    // Unlike PL_FileSpec::Rename, a missing item is a failure (ENOENT): a
    // file that was never written must not pass for saved.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Saved at once, because the lstat in Exists() can overwrite errno.
    const int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    // File systems without the no-replace flag: check, then rename.
    if (Exists(target))
        return EEXIST;
    return rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

int DB_SaveLogFileOps::Move(const PL_FileSpec& from, const PL_FileSpec& to)
{
    if (!Exists(from))
        return ENOENT;
    return from.Move(to);
}

int DB_SaveLogFileOps::Copy(const PL_FileSpec& from, const PL_FileSpec& to)
{
    return from.Copy(to);
}

int DB_SaveLogFileOps::Delete(const PL_FileSpec& item)
{
    return item.Delete();
}

int DB_SaveLogFileOps::CreateExclusive(const PL_FileSpec& file)
{
    const std::string path = file.GetUTF8Path();
    if (path.empty())
        return EINVAL;
    // O_EXCL makes the check and the creation one step, so even a dangling link holding the name
    // gives EEXIST.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    return close(fd) == 0 ? 0 : errno;
}

bool DB_SaveLogFileOps::Exists(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

int DB_SaveLogFileOps::Sync(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    if (path.empty())
        return EINVAL;
    // Read-only, since a folder cannot be opened for writing and fsync does not need write access.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    while (fsync(fd) != 0) {
        if (errno != EINTR) {
            result = errno;
            break;
        }
    }
    close(fd);
    return result;
}

int DB_SaveLogFileOps::Append(const PL_FileSpec& file, const std::string& bytes)
{
    const std::string path = file.GetUTF8Path();
    if (path.empty())
        return EINVAL;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int result = 0;
    // A write may take only part of the bytes: if 4 of 10 are taken, the next call starts at
    // offset 4 with 6 left.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write returning 0 sets no errno, so EIO stands in.
            result = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // An earlier write error takes precedence over one from close.
    if (close(fd) != 0 && result == 0)
        result = errno;
    return result;
}

void DB_SaveLogFileOps::AddFoldersUpTo(const PL_FileSpec& item, const PL_FileSpec& root, std::set<PL_FileSpec>& folders)
{
    PL_FileSpec folder = item;
    if (!folder.IsValid() || folder.Up() != 0)
        return;
    folders.insert(folder);
    UT_String prefix = root.GetFilePath();
    if (prefix.empty())
        return;
    // The slash keeps a root /p from matching /pq.
    if (prefix.back() != u'/')
        prefix += u'/';
    // Folders a save created reach the disk only with their parents' names.
    while (folder.GetFilePath().size() >= prefix.size() && folder.GetFilePath().compare(0, prefix.size(), prefix) == 0
        && folder.Up() == 0) {
        // For the item /p/a/b/f and the root /p, this adds /p/a and then /p; the shorter /p no
        // longer matches "/p/", which ends the climb.
        folders.insert(folder);
    }
}

int DB_SaveLogFileOps::SyncFolderOf(const PL_FileSpec& item)
{
    PL_FileSpec folder = item;
    if (folder.Up() != 0)
        return EINVAL;
    return Sync(folder);
}

int DB_SaveLogFileOps::MoveDurably(const PL_FileSpec& temporary, const PL_FileSpec& target)
{
    if (const int synced = Sync(temporary))
        return synced;
    if (const int moved = Move(temporary, target))
        return moved;
    // An error here comes after the move, so a nonzero result does not prove that the target is
    // unchanged.
    return SyncFolderOf(target);
}
