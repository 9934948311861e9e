#pragma once

#include <filesystem>

namespace pellar::test {

// A fresh folder under the process's private test root, removed with its
// contents when the object goes.
class TestTempDir
{
public:
    TestTempDir();
    ~TestTempDir();
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The private folder the test main created for this process; HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_DATA_HOME point inside it.
const std::filesystem::path& TestRoot();

} // namespace pellar::test
