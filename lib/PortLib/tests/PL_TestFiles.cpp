/*
 * Gives tests real files, inode flags, tmpfs mounts and child processes under other ids.
 * ImmutableFlag and TmpfsMount set up their state in the constructor and undo it in the destructor
 * only if the setup worked, so a test asks IsSet or IsMounted before relying on it. RunAs forks,
 * switches ids in the child and carries ints back through a pipe.
 */
#include "PL_TestFiles.h"

#include "PL_PathEncoding.h"

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pl_test {

UT_String U(std::string_view utf8)
{
    return PL_PathEncoding::FromUtf8Lossy(utf8);
}

PL_FileSpec Spec(const std::filesystem::path& path)
{
    return PL_FileSpec(U(path.string()));
}

void WriteFile(const std::filesystem::path& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned ModeOf(const std::filesystem::path& path)
{
    struct stat st;
    // lstat reports on a link itself, not on its target. A result of 0 means either that lstat
    // failed or that no mode bits are set.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

namespace {
bool ChangeImmutable(const std::filesystem::path& path, bool on)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that writing them back changes only the immutable bit.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}
} // namespace

ImmutableFlag::ImmutableFlag(const std::filesystem::path& path)
    : m_path(path)
    , m_set(ChangeImmutable(path, true))
{ }

ImmutableFlag::~ImmutableFlag()
{
    if (m_set)
        ChangeImmutable(m_path, false);
}

TmpfsMount::TmpfsMount(const std::filesystem::path& where, const char* options)
    : m_where(where)
{
    std::filesystem::create_directories(where);
    m_mounted = geteuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // A lazy unmount is not held up by files still open in the mount.
    if (m_mounted)
        umount2(m_where.c_str(), MNT_DETACH);
}

bool TmpfsMount::RemountReadOnly()
{
    return mount("tmpfs", m_where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::vector<int> RunAs(
    uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<std::vector<int>()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups or gid.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        const std::vector<int> values = body();
        const ssize_t size = static_cast<ssize_t>(values.size() * sizeof(int));
        // _exit skips the exit handlers inherited from the test process. Status 3 marks a short
        // write, which the parent turns into an empty result.
        _exit(write(fds[1], values.data(), static_cast<size_t>(size)) == size ? 0 : 3);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file.
    close(fds[1]);
    std::vector<int> values;
    int value;
    while (read(fds[0], &value, sizeof value) == sizeof value)
        values.push_back(value);
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained; a child with more output than the pipe holds would
    // otherwise block in write while the parent waits for it.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return values;
}

} // namespace pl_test
