#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "PL_FilePath.h"

// Small helpers shared by the PortLib tests: real files, mounts and flags.
namespace pl_test {

UT_String U(std::string_view utf8);
PL_FileSpec Spec(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);
std::string ReadFile(const std::filesystem::path& path);
unsigned ModeOf(const std::filesystem::path& path);

// Sets the immutable attribute for the object's lifetime.
class ImmutableFlag
{
public:
    explicit ImmutableFlag(const std::filesystem::path& path);
    ~ImmutableFlag();
    bool IsSet() const { return m_set; }

private:
    std::filesystem::path m_path;
    bool m_set = false;
};

// A small tmpfs mounted for the object's lifetime (needs root).
class TmpfsMount
{
public:
    TmpfsMount(const std::filesystem::path& where, const char* options);
    ~TmpfsMount();
    bool IsMounted() const { return m_mounted; }
    bool RemountReadOnly();

private:
    std::filesystem::path m_where;
    bool m_mounted = false;
};

// Runs body in a child process under the given ids and returns the values
// it produced; empty when the child failed. Needs root.
std::vector<int> RunAs(
    uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<std::vector<int>()>& body);

} // namespace pl_test
