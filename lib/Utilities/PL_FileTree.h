#pragma once

#include <string>
#include <vector>

// Small POSIX helpers shared by the file operations and the deletion check.
// They work relative to open folder descriptors and never follow a symbolic
// link below the folder they start from.
namespace PL_FileTree {

// Deeper trees are refused rather than holding a descriptor per level.
constexpr int kMaxDepth = 256;

// The raw names of a folder's entries, without "." and "..", in the order
// the system returns them; 0 or errno. The descriptor stays open.
int ReadFolderNames(int folderFd, std::vector<std::string>& names);

// Removes the entry name of the folder folderFd: a link or file is unlinked,
// a folder is emptied (entries listed first, then removed in that order,
// stopping at the first failure) and removed. A vanished entry counts as
// removed. 0 or errno.
int RemoveAt(int folderFd, const std::string& name, int depth = 0);

// Copies every byte from one descriptor to another, checking each read and
// write; 0 or errno.
int CopyData(int fromFd, int toFd);

// Splits an absolute file-system path into its folder ("/" for a top-level
// item) and its last component. False when there is no component.
bool SplitPath(const std::string& path, std::string& folder, std::string& name);

} // namespace PL_FileTree
