#include "PL_LockFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PL_PathEncoding.h"

namespace {

std::string HostName()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    return host;
}

std::string OwnerText()
{
    return std::to_string(static_cast<long long>(getpid())) + "\n" + HostName() + "\n";
}

std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        text.assign(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// A lock is stale only when it names a process of this host that no longer
// exists. Anything unreadable, foreign or alive counts as held.
bool IsStale(const std::string& owner)
{
    const std::size_t newline = owner.find('\n');
    if (newline == std::string::npos || newline == 0)
        return false;
    char* end = nullptr;
    const long long pid = std::strtoll(owner.c_str(), &end, 10);
    if (end != owner.c_str() + newline || pid <= 0 || pid > INT32_MAX)
        return false;
    const std::size_t hostEnd = owner.find('\n', newline + 1);
    const std::string host
        = owner.substr(newline + 1, hostEnd == std::string::npos ? std::string::npos : hostEnd - newline - 1);
    if (host != HostName())
        return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

FILE* CreateExclusively(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    const std::string owner = OwnerText();
    if (write(fd, owner.data(), owner.size()) != static_cast<ssize_t>(owner.size())) {
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

// Moves a stale lock out of the way. The rename lets exactly one contender
// win; the winner checks that what it moved is still the dead owner's file
// and puts back a live one that slipped in meanwhile.
bool BreakStaleLock(const std::string& path, const std::string& staleOwner)
{
    const std::string aside = path + ".stale." + std::to_string(static_cast<long long>(getpid()));
    if (rename(path.c_str(), aside.c_str()) != 0)
        return false;
    if (ReadSmallFile(aside) == staleOwner) {
        unlink(aside.c_str());
        return true;
    }
    if (link(aside.c_str(), path.c_str()) == 0)
        unlink(aside.c_str());
    return false;
}

bool IsSameFile(FILE* file, const std::string& path)
{
    struct stat open;
    struct stat named;
    return fstat(fileno(file), &open) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

PL_LockFile::~PL_LockFile()
{
    Unlock();
}

bool PL_LockFile::Lock(const PL_FileSpec& file)
{
    std::string path;
    if (m_file) {
        if (file == m_path && PL_PathEncoding::ToUtf8(m_path.GetFilePath(), path) && IsSameFile(m_file, path))
            return true;
        Unlock();
    }
    m_path = file;
    if (!file.IsValid() || !PL_PathEncoding::ToUtf8(file.GetFilePath(), path))
        return false;

    m_file = CreateExclusively(path);
    if (!m_file && errno == EEXIST) {
        const std::string owner = ReadSmallFile(path);
        if (IsStale(owner) && BreakStaleLock(path, owner))
            m_file = CreateExclusively(path);
    }
    return m_file != nullptr;
}

void PL_LockFile::Unlock()
{
    if (!m_file)
        return;
    // Only our own file is deleted: a lock that someone removed and another
    // process took since belongs to that process now.
    std::string path;
    const bool ours = PL_PathEncoding::ToUtf8(m_path.GetFilePath(), path) && IsSameFile(m_file, path);
    fclose(m_file);
    m_file = nullptr;
    if (ours)
        unlink(path.c_str());
}
