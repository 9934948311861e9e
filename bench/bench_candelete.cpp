// CanDeleteFile over a tree of 5,000 files against the floor: a plain walk
// that lists every folder and lstats every entry (by descriptor, as the
// check does), and nftw without following links.
#include "PL_FileUtils.h"
#include "PL_PathEncoding.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 50 folders of 100 files give the 5,000 items behind each benchmark's item rate. Directories are
// left out of that rate, though the walks visit them too.
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 100;

std::filesystem::path& TreeRoot()
{
    // Empty until BuildTree assigns it, so BuildTree has to run before the benchmarks.
    static std::filesystem::path root;
    return root;
}

void BuildTree()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-candelete-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    TreeRoot() = std::filesystem::path(pattern) / "tree";
    for (int f = 0; f < kFolders; ++f) {
        // Ten subfolders share a parent: f = 23 gives folder2/sub23. The tree thus holds 5 + 50
        // directories.
        const auto folder = TreeRoot() / ("folder" + std::to_string(f / 10)) / ("sub" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i)
            std::ofstream(folder / ("drawing" + std::to_string(i) + ".kvd")) << "x";
    }
}

// Counts the entries below folderFd recursively, without the starting folder: 5,055 for this tree.
// The caller keeps ownership of folderFd.
int64_t LstatWalk(int folderFd)
{
    // closedir closes the descriptor given to fdopendir, so the stream gets a duplicate and
    // folderFd stays usable for fstatat and openat. Both share one read offset, so a second walk
    // needs a freshly opened descriptor.
    const int fd = dup(folderFd);
    DIR* dir = fdopendir(fd);
    int64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++count;
        // The mode comes from the entry itself, so a symbolic link to a directory is counted but
        // not entered.
        if (S_ISDIR(st.st_mode)) {
            const int sub = openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            count += LstatWalk(sub);
            close(sub);
        }
    }
    closedir(dir);
    return count;
}

void BM_CanDeleteFile(benchmark::State& state)
{
    const PL_FileSpec tree(PL_PathEncoding::FromUtf8Lossy(TreeRoot().string()));
    for (auto _ : state) {
        const bool can = CanDeleteFile(tree, true, nullptr);
        benchmark::DoNotOptimize(can);
        if (!can)
            state.SkipWithError("tree not deletable");
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_LstatWalk(benchmark::State& state)
{
    for (auto _ : state) {
        const int fd = open(TreeRoot().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        benchmark::DoNotOptimize(LstatWalk(fd));
        close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

int CountEntry(const char*, const struct stat*, int, FTW*)
{
    // Zero tells nftw to go on; any other value would end the walk early.
    return 0;
}

void BM_NftwPhysical(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nftw(TreeRoot().c_str(), CountEntry, 64, FTW_PHYS));
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

BENCHMARK(BM_CanDeleteFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LstatWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NftwPhysical)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BuildTree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The parent is the mkdtemp directory, so nothing is left behind. With ec, a failed removal
    // does not throw.
    std::filesystem::remove_all(TreeRoot().parent_path(), ec);
    return 0;
}
