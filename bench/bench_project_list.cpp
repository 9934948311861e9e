// Listing a folder of 50 packed projects with their thumbnails, with no
// unpacked copy in the cache yet (a list opened on a folder for the first
// time in a run): each item reading its added-file table and thumbnail
// straight from its archive, against unpacking every project into the
// unpack cache and reading both from the unpacked folder. Both make the same
// descriptors and decode the same thumbnails.
//
// Checked: the two give the same paths, validity and thumbnail pixels (a
// mismatch fails the run). The widget run times the whole list refresh as a
// user sees it, items and icons included.
#include "BenchSmoke.h"
#include "KUI_ProjectFileBuilder.h"
#include "KUI_ProjectsListView.h"
#include "QZConfig.h"
#include "UT_UnzipMgr.h"
#include "UT_ZipUnzipUtils.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& Root()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "pellar-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return root;
}

void Write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Drawing-like bytes: runs of repeated values with noise, compressing about
// as well as the program's own files do.
std::string Payload(std::mt19937& random, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size;) {
        const char value = char(random() & 0xff);
        const std::size_t run = 1 + random() % 24;
        for (std::size_t j = 0; j < run && i < size; ++j, ++i)
            bytes[i] = value;
    }
    return bytes;
}

// A folder of packed projects shaped like saved strips: the animation set,
// four scene folders of drawings, and the added files.
const UT_String& ProjectFolder()
{
    static const UT_String folder = [] {
        const int projects = BenchSize(50, 3);
        const int drawings = BenchSize(24, 2);
        const fs::path out = Root() / "projects";
        std::mt19937 random(7);
        for (int p = 0; p < projects; ++p) {
            const fs::path source = Root() / "sources" / std::to_string(p);
            Write(source / "project.plp", Payload(random, 200 * 1024));
            for (int scene = 0; scene < 4; ++scene)
                for (int d = 0; d < drawings / 4 + 1; ++d)
                    Write(source / ("Scene-" + std::to_string(scene)) / ("drawing" + std::to_string(d) + ".kdw"),
                        Payload(random, 24 * 1024));
            QImage thumbnail(100, 100, QImage::Format_ARGB32);
            thumbnail.fill(QColor::fromHsv(p * 7 % 360, 200, 220));
            thumbnail.save(QString::fromStdString((source / "AddedFiles" / "thumbnailFile.png").string()));
            Write(source / "AddedFiles" / "templateFile.kvt", Payload(random, 64 * 1024));
            Write(source / "AddedFiles" / "colors.xml", "<colors/>");
            Write(source / "AddedFiles" / "addedFilesInfo.afi",
                "<!DOCTYPE addedFilesInfo><addedFiles>"
                "<addedFile identificator=\"colors\" relativePath=\"colors.xml\"/>"
                "<addedFile identificator=\"templateFile\" relativePath=\"templateFile.kvt\"/>"
                "<addedFile identificator=\"thumbnailFile\" relativePath=\"thumbnailFile.png\"/>"
                "</addedFiles>");
            char name[32];
            std::snprintf(name, sizeof name, "strip%02d.plp", p);
            fs::create_directories(out);
            if (!UT_ZipUnzipUtils::Zip(UT_String(QString::fromStdString(source.string())),
                    UT_String(QString::fromStdString((out / name).string()))))
                std::abort();
        }
        return UT_String(QString::fromStdString(out.string()));
    }();
    return folder;
}

const std::vector<UT_String> kPatterns {UT_String(u"*.plp")};

struct Listed
{
    std::vector<UT_String> paths;
    std::vector<bool> valid;
    std::vector<QImage> thumbnails;
    bool operator==(const Listed&) const = default;
};

Listed Direct()
{
    Listed listed;
    for (const UT_String& path : KUI_ProjectFileBuilder::PathsIn(ProjectFolder(), kPatterns)) {
        QImage thumbnail;
        const KUI_PreviewPrjFile file = KUI_ProjectsListViewItem::ReadPreview(path, &thumbnail);
        listed.paths.push_back(file.filePath());
        listed.valid.push_back(file.IsValid());
        listed.thumbnails.push_back(thumbnail);
    }
    return listed;
}

Listed Unpacked()
{
    Listed listed;
    for (const KUI_PreviewPrjFile& file : KUI_ProjectFileBuilder::FromPath(ProjectFolder(), kPatterns)) {
        listed.paths.push_back(file.filePath());
        listed.valid.push_back(file.IsValid());
        listed.thumbnails.push_back(QImage(file.thumbnailFilePath().ToQString()));
    }
    return listed;
}

bool SameAsPeer(benchmark::State& state, const Listed& listed)
{
    UT_UnzipMgr::GetInstance()->ClearCache();
    static const Listed peer = Unpacked();
    UT_UnzipMgr::GetInstance()->ClearCache();
    if (listed.paths.empty() || !(listed == peer)) {
        state.SkipWithError("the two lists differ");
        return false;
    }
    return true;
}

void BM_ListReadingArchives(benchmark::State& state)
{
    UT_UnzipMgr::GetInstance()->ClearCache();
    if (!SameAsPeer(state, Direct()))
        return;
    for (auto _ : state) {
        const Listed listed = Direct();
        benchmark::DoNotOptimize(listed.thumbnails.data());
    }
}

void BM_ListUnpackingEveryProject(benchmark::State& state)
{
    for (auto _ : state) {
        // Every listing starts with an empty cache, as a first listing does.
        state.PauseTiming();
        UT_UnzipMgr::GetInstance()->ClearCache();
        state.ResumeTiming();
        const Listed listed = Unpacked();
        benchmark::DoNotOptimize(listed.thumbnails.data());
    }
    UT_UnzipMgr::GetInstance()->ClearCache();
}

void BM_ListWidgetRefresh(benchmark::State& state)
{
    UT_UnzipMgr::GetInstance()->ClearCache();
    KUI_ProjectsListView list(nullptr, true, "projects");
    list.SetFilter(kPatterns);
    for (auto _ : state) {
        list.SetDataFromPath(ProjectFolder());
        benchmark::DoNotOptimize(list.count());
    }
    if (list.count() != int(KUI_ProjectFileBuilder::PathsIn(ProjectFolder(), kPatterns).size()))
        state.SkipWithError("the list misses projects");
}

} // namespace

BENCHMARK(BM_ListReadingArchives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUnpackingEveryProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWidgetRefresh)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (const char* sub : {"config", "cache", "data"})
        fs::create_directories(Root() / sub);
    setenv("HOME", Root().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Root() / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (Root() / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    UT_Config::Register(new QZConfig);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UT_UnzipMgr::GetInstance()->ClearCache();
    UT_Config::Register(nullptr);
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
    return 0;
}
