// Packing and unpacking a project's working folder (500 files of 20 KB and
// ten bitmaps of 2 MB) in-process, beside Info-ZIP's `zip -r -q` and
// `unzip -o` run on the same folder in the same run. Times are wall-clock.
// Our packing deflates at level 1, so Info-ZIP packs at level 1 (`zip -1`)
// beside its default level 6; every archive's size is a counter, our archive
// is tested by Info-ZIP's `unzip -t`, and both unpacked trees are compared
// with the original folder, file by file.
#include "BenchSmoke.h"
#include "UT_ZipUnzipUtils.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct Fixture
{
    fs::path root;
    fs::path work;
    fs::path archive; // packed by us
    fs::path infoZipArchive;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-zip-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        work = root / "work";
        archive = root / "ours.plp";
        infoZipArchive = root / "infozip.plp";
        std::mt19937 random(42);
        fs::create_directories(work / "drawings");
        fs::create_directories(work / "bitmaps");
        // The tests' brief run packs 50 drawings and two bitmaps: every kind
        // of file and every check, without the sanitized packing of 25 MB.
        const int drawings = BenchSize(500, 50);
        const int bitmaps = BenchSize(10, 2);
        // Drawings: record-like bytes, fairly compressible.
        for (int i = 0; i < drawings; ++i) {
            std::string bytes(20 * 1024, '\0');
            for (std::size_t j = 0; j < bytes.size(); ++j)
                bytes[j] = static_cast<char>((j % 64 < 40) ? (j * 7 + i) & 0x3F : random() & 0xFF);
            Write(work / "drawings" / ("drawing" + std::to_string(i) + ".kvd"), bytes);
        }
        // Bitmaps: runs of flat colour with noisy edges, as painted frames.
        for (int i = 0; i < bitmaps; ++i) {
            std::string bytes(2 * 1024 * 1024, '\0');
            uint8_t value = 0;
            for (std::size_t j = 0; j < bytes.size(); ++j) {
                if (random() % 512 == 0)
                    value = static_cast<uint8_t>(random());
                bytes[j] = static_cast<char>(value ^ ((random() % 16 == 0) ? random() & 7 : 0));
            }
            Write(work / "bitmaps" / ("frame" + std::to_string(i) + ".tga"), bytes);
        }
        if (!UT_ZipUnzipUtils::Zip(Text(work), Text(archive)))
            std::abort();
        if (Shell("cd '" + work.string() + "' && zip -r -q '" + infoZipArchive.string() + "' *") != 0)
            std::abort();
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static UT_String Text(const fs::path& path) { return UT_String(path.c_str()); }
    static int Shell(const std::string& command) { return std::system(command.c_str()); }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether `copy` holds exactly the files of `original` with the same bytes.
bool SameTree(const fs::path& original, const fs::path& copy)
{
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(copy))
        files += entry.is_regular_file();
    for (const auto& entry : fs::recursive_directory_iterator(original)) {
        if (!entry.is_regular_file())
            continue;
        if (files-- == 0 || Contents(entry.path()) != Contents(copy / fs::relative(entry.path(), original)))
            return false;
    }
    return files == 0;
}

void BM_PackLibzip(benchmark::State& state)
{
    Fixture& f = Data();
    const fs::path out = f.root / "pack-ours.plp";
    for (auto _ : state)
        if (!UT_ZipUnzipUtils::Zip(Fixture::Text(f.work), Fixture::Text(out)))
            state.SkipWithError("pack failed");
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(out));
    if (Fixture::Shell("unzip -t -q '" + out.string() + "' > /dev/null") != 0)
        state.SkipWithError("Info-ZIP finds our archive faulty");
}

void BM_PackInfoZip(benchmark::State& state, const char* level)
{
    Fixture& f = Data();
    const fs::path out = f.root / "pack-infozip.plp";
    const std::string command = "cd '" + f.work.string() + "' && zip " + level + " -r -q '" + out.string() + "' *";
    for (auto _ : state) {
        // A fresh archive each time, as our packing writes one.
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
        if (Fixture::Shell(command) != 0)
            state.SkipWithError("zip failed");
    }
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(out));
}

void BM_UnpackLibzip(benchmark::State& state)
{
    Fixture& f = Data();
    const fs::path out = f.root / "unpack-ours";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (!UT_ZipUnzipUtils::UnZip(Fixture::Text(f.infoZipArchive), Fixture::Text(out)))
            state.SkipWithError("unpack failed");
    }
    if (!SameTree(f.work, out))
        state.SkipWithError("the unpacked folder differs from the original");
}

void BM_UnpackInfoZip(benchmark::State& state)
{
    Fixture& f = Data();
    const fs::path out = f.root / "unpack-infozip";
    const std::string command = "cd '" + out.string() + "' && unzip -o -q '" + f.infoZipArchive.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (Fixture::Shell(command) != 0)
            state.SkipWithError("unzip failed");
    }
    if (!SameTree(f.work, out))
        state.SkipWithError("the unpacked folder differs from the original");
}

} // namespace

BENCHMARK(BM_PackLibzip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PackInfoZip, level1, "-1")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PackInfoZip, level6, "-6")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackLibzip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackInfoZip)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
