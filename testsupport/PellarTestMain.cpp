// Test main shared by every library's test program. Before any test runs it
// creates a private folder for the process and points HOME and the XDG
// folders inside it, so no test ever touches the real user's files.
#include "TestTempDir.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <unistd.h>

namespace pellar::test {
void SetTestRoot(const std::filesystem::path& root);

// The hooks a library installs at program start for the libraries below it.
// A test program whose library has such hooks defines this (see the scene
// model's tests); the others get this empty one.
__attribute__((weak)) void InstallHooks() { }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "pellar-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const std::filesystem::path root = pattern;
    pellar::test::SetTestRoot(root);
    for (const char* sub : {"home", "home/.config", "home/.cache", "home/.local/share", "runtime"})
        std::filesystem::create_directories(root / sub);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("TMPDIR", root.c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The program's resources (string tables, default files) come from the
    // source tree unless the test run names others.
    if (!getenv("PELLAR_RESOURCES"))
        setenv("PELLAR_RESOURCES", PELLAR_SOURCE_RESOURCES, 1);

    pellar::test::InstallHooks();
    const int result = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
