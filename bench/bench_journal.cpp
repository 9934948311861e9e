// The commit of a save journal of 2,000 new files, beside a plain loop that
// renames 2,000 files into place (the floor: one rename each). The files are
// made outside the timed part. Afterwards both sides check that every file
// is in place under its final name.
#include "DB_SaveLog.h"
#include "PL_FilePath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 2000;
namespace fs = std::filesystem;

fs::path Folder()
{
    // The static runs this once, so all callers share one folder. mkdtemp writes the real name
    // over the X's, which is why it needs a string it can change.
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "bench-journal-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

std::string Name(int i)
{
    return "drawing" + std::to_string(i) + ".kvd";
}

void Touch(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        (void)!write(fd, "x", 1);
        close(fd);
    }
}

void Clear()
{
    // Empties the folder but keeps it, as Folder() hands out the same path for the whole run.
    for (const auto& entry : fs::directory_iterator(Folder()))
        fs::remove_all(entry.path());
}

void CheckInPlace(benchmark::State& state)
{
    // Sees the files of the last iteration only, because both benchmarks clear the folder at the
    // start of each one.
    for (int i = 0; i < kFiles; ++i)
        if (!fs::is_regular_file(Folder() / Name(i))) {
            state.SkipWithError("a file is missing after the commit");
            return;
        }
}

void BM_JournalCommit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        DB_SaveLog log;
        for (int i = 0; i < kFiles; ++i) {
            // The returned reference names the file to write now, and it is used before the next
            // entry is added.
            PL_FileSpec& temporary = log.AddNewFileEntry(PL_FileSpec(UT_String((Folder() / Name(i)).c_str())));
            Touch(temporary.GetUTF8Path());
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(log.Execute());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    CheckInPlace(state);
}
BENCHMARK(BM_JournalCommit)->Unit(benchmark::kMillisecond);

void BM_RenameLoop(benchmark::State& state)
{
    std::vector<std::string> from, to;
    // The names are built before the loop, so the timed part holds the renames alone. Each .new
    // file lies beside its final name, so no rename crosses a file system.
    for (int i = 0; i < kFiles; ++i) {
        to.push_back((Folder() / Name(i)).string());
        from.push_back(to.back() + ".new");
    }
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        for (const std::string& f : from)
            Touch(f);
        state.ResumeTiming();
        for (int i = 0; i < kFiles; ++i)
            benchmark::DoNotOptimize(std::rename(from[i].c_str(), to[i].c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    CheckInPlace(state);
}
BENCHMARK(BM_RenameLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the benchmarks have checked their files, which is why the program has its own
    // main. If a filter ran no benchmark, this call makes the folder and removes it at once.
    fs::remove_all(Folder());
    return 0;
}
