/*
 * Makes numbered temporary folders under the root that the test main sets, or under the system's
 * temporary folder while that root is empty, and removes each with its object.
 */
#include "TestTempDir.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace pellar::test {

namespace {
std::filesystem::path& RootStorage()
{
    // Being local, the path is built at first use, whatever the order of static initialisation.
    static std::filesystem::path root;
    return root;
}
} // namespace

void SetTestRoot(const std::filesystem::path& root)
{
    RootStorage() = root;
}

const std::filesystem::path& TestRoot()
{
    return RootStorage();
}

TestTempDir::TestTempDir()
{
    static std::atomic<int> counter{0};
    const std::filesystem::path base = TestRoot().empty() ? std::filesystem::temp_directory_path() : TestRoot();
    std::string pattern = (base / ("tmp-" + std::to_string(counter++) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary test folder");
    m_path = pattern;
}

TestTempDir::~TestTempDir()
{
    // With an error code remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace pellar::test
