/*
 * Lists, removes and copies through open descriptors, returning an errno value when a system call
 * fails. Removal recurses: each level opens a folder, reads all its names, removes them relative
 * to that descriptor, then removes the emptied folder through its parent's descriptor.
 */
#include "PL_FileTree.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PL_FileTree {

int ReadFolderNames(int folderFd, std::vector<std::string>& names)
{
    names.clear();
    // fdopendir takes over the descriptor it is given, so list a duplicate.
    const int fd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(fd);
        return err;
    }
    // The duplicate shares its read position with folderFd, so an earlier listing could have left
    // it at the end.
    rewinddir(dir);
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return result;
}

int RemoveAt(int folderFd, const std::string& name, int depth)
{
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) {
        if (unlinkat(folderFd, name.c_str(), 0) != 0)
            return errno == ENOENT ? 0 : errno;
        return 0;
    }
    // The first call has depth 0, so folders at depths 0 to 255 are opened and one at 256 gives
    // ELOOP.
    if (depth >= kMaxDepth)
        return ELOOP;
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::vector<std::string> names;
    int result = ReadFolderNames(fd, names);
    for (size_t i = 0; result == 0 && i < names.size(); ++i)
        result = RemoveAt(fd, names[i], depth + 1);
    close(fd);
    if (result != 0)
        return result;
    if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
        return errno == ENOENT ? 0 : errno;
    return 0;
}

int CopyData(int fromFd, int toFd)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fromFd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            // write may take fewer bytes than asked: after 4096 of 65536, the next pass starts at
            // offset 4096 with 61440 left.
            const ssize_t put = write(toFd, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

bool SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    // "/a/b" gives "/a" and "b", "/a" gives "/" and "a"; "/a/" and "a" are refused.
    if (slash == std::string::npos || slash + 1 >= path.size())
        return false;
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
    return true;
}

} // namespace PL_FileTree
