// Unpacks arbitrary bytes as a project archive into a scratch folder and
// checks that nothing ever lands outside it: the folder around the target
// holds only the target, and below the target there are only plain files
// and folders (no links, devices or pipes).
#include "UT_ZipUnzipUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch();

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const fs::path& Scratch()
{
    // Never destroyed, so the exit handler can still read it.
    static const fs::path* root = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-unzip-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        auto* path = new fs::path(pattern);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return path;
    }();
    return *root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const fs::path target = Scratch() / "inside";
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target);

    UT_ZipUnzipUtils::Limits limits;
    limits.maxEntries = 2000;
    limits.maxTotalSize = 64u << 20;
    limits.ratioFloor = 1u << 20;
    UT_String error;
    UT_ZipUnzipUtils::UnZipData(data, size, UT_String(target.c_str()), limits, &error);

    for (const auto& entry : fs::directory_iterator(Scratch()))
        check(entry.path() == target);
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        const fs::file_status status = entry.symlink_status();
        check(fs::is_regular_file(status) || fs::is_directory(status));
    }
    fs::remove_all(target, ec);
    return 0;
}
