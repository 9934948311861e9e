#pragma once

#include <cstdio>

#include "PL_FilePath.h"

// A lock between program instances (and between users of a shared folder)
// made of a file that exists while the lock is held. The file is created in
// one exclusive step and names its owner (process id and host), so a lock
// left behind by a process that died is recognised as stale and taken over.
class PL_LockFile
{
public:
    PL_LockFile() = default;
    ~PL_LockFile();
    PL_LockFile(const PL_LockFile&) = delete;
    PL_LockFile& operator=(const PL_LockFile&) = delete;

    // True when this object now holds the lock on file. Calling it again
    // while holding a lock on the same existing file answers true at once.
    // False when a live owner holds it or the file cannot be created (for
    // example when its folder is missing).
    bool Lock(const PL_FileSpec& file);
    // Releases the lock held by this object: closes and deletes the file
    // when it still exists; otherwise does nothing.
    void Unlock();

private:
    FILE* m_file = nullptr;
    PL_FileSpec m_path;
};
