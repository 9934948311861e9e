// Save and reopen of a four-panel project: 10 drawing levels, each showing a
// drawing of 500 strokes in each of the four panels (40 drawings, 20,000
// strokes), in stages, each timed on its own with the stages before it run
// untimed:
//   Store    the project and every drawing written into a fresh working
//            folder through the save journal;
//   Previews the thumbnail (first cell, 100 by 100, PNG);
//   Pack     the added-files list and the archive of the working folder;
//   Unpack   a new descriptor of the archive unpacks it into the cache;
//   Load     the project file read into a new project, every drawing read.
// The floor, in the same binary: the same files (the bytes the store and the
// thumbnail wrote, taken once beforehand) written with QSaveFile, packed
// with libzip alone at the same deflate level, unpacked with libzip and read
// back with QFile. There is no window here: the document's GUI is measured
// by bench_startup. Checks: our archive unpacks to the files that were
// stored, and the loaded project holds all 20,000 strokes; the floor's
// unpacked files equal the files it wrote. A mismatch fails the run.
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "KUI_PrjFile.h"
#include "KVODocument.h"
#include "QZConfig.h"
#include "UT_Config.h"
#include "UT_MessageHandler.h"
#include "UT_Node.h"
#include "UT_UnzipMgr.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The tests' brief run saves two levels of 100-stroke drawings: every stage
// and every check, on a fiftieth of the strokes.
const int kLevels = BenchSize(10, 2);
constexpr int kPanels = 4;
const int kStrokes = BenchSize(500, 100);
const size_t kAllStrokes = size_t(kLevels) * kPanels * size_t(kStrokes);

GR_BezierPath2d StrokePath(int seed, int i)
{
    const double x = (i % 25) * 24.0 + seed * 0.5;
    const double y = (i / 25) * 24.0 + seed * 0.25;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    if (i % 2 == 0) {
        path.Append(GR_Point2d(x + 3.0, y + 6.0), false);
        path.Append(GR_Point2d(x + 9.0, y + 6.0), false);
    }
    path.Append(GR_Point2d(x + 12.0, y + 1.0), true);
    return path;
}

GR_VectorDrawingObj* BuildDrawing(int seed)
{
    auto* drawing = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(drawing, GR_Layer::kBrush);
    drawing->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < kStrokes; ++i) {
        GR_StrokeData data;
        data.m_path = StrokePath(seed, i);
        layer->Insert(data);
    }
    return drawing;
}

std::unique_ptr<CAnimationSetObj> BuildProject()
{
    auto set = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::s_pAS = set.get();
    set->InitializeEmptyAnim(UT_String());
    set->Set_AnimationSet_Name(UT_String(u"Bench"));
    CDopeSheetObj* scene = set->GetCurrentDopeSheet();
    set->SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    for (int l = 0; l < kLevels; ++l) {
        const DopeSheetLevelId id = 3000 + l;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(("Ink " + std::to_string(l + 1)).c_str()), id));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(id));
        for (int panel = 0; panel < kPanels; ++panel) {
            const DopeSheetDrawingId drawing = level.CreateDrawing();
            level.GetDrawing(drawing)->SetDrawingObj(BuildDrawing(l * kPanels + panel));
            level.SetCellDrawingId(drawing, unsigned(panel), 1);
        }
    }
    return set;
}

// Every stroke of every drawing of the current scene, each drawing read.
size_t CountStrokes(CAnimationSetObj& set)
{
    size_t strokes = 0;
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    for (int l = 0; l < kLevels; ++l) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene ? scene->GetLevelPtr(3000 + l) : nullptr);
        if (!level)
            continue;
        for (auto it = level->BeginDrawing(); it != level->EndDrawing(); ++it) {
            const auto* drawing = static_cast<const GR_VectorDrawingObj*>(it->second.GetDrawingObj());
            for (GR_LayerNode* node = drawing ? drawing->GetBottomLayerNode() : nullptr; node;
                 node = node->GetNextLayerNode())
                strokes += node->m_layer->GetNumStrokes();
        }
    }
    return strokes;
}

using Files = std::map<std::string, QByteArray>;

Files ReadTree(const fs::path& folder)
{
    Files files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file())
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        if (file.open(QIODevice::ReadOnly))
            files[fs::relative(entry.path(), folder).generic_string()] = file.readAll();
    }
    return files;
}

bool SameNames(const Files& a, const Files& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first)
            return false;
    }
    return true;
}

class Silent : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        return 0;
    }
};

struct Fixture
{
    fs::path root;
    Files stored; // what one save writes, thumbnail and list included

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-project-XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("TMPDIR", root.c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        UT_Config::Register(new QZConfig());
        AS_InstallSceneModelHooks();
    }
    ~Fixture()
    {
        UT_UnzipMgr::GetInstance()->ClearCache();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    UT_String Archive(const char* name) const { return UT_String((root / name).c_str()); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// One save of ours, stage by stage; `timed` runs between resume and pause.
struct OurSave
{
    std::unique_ptr<CAnimationSetObj> set;
    KUI_PreviewPrjFile file;
    UT_String folder;

    explicit OurSave(const UT_String& archive)
    {
        QFile::remove(archive.ToQString());
        set = BuildProject();
        file = KUI_PreviewPrjFile(archive, true);
        folder = file.workingFolder();
    }
    bool Store() { return CDatabaseManager::StoreAnimationSet(PL_FileSpec(folder), set.get()); }
    bool Previews()
    {
        const UT_String thumbnail = file.addedFilesFolder() + u"Bench.png";
        return KVODocument::WriteThumbnail(*set, thumbnail) && file.SetThumbnailFilePath(thumbnail);
    }
    bool Pack() { return file.Save(); }
};

// The cache must have forgotten the archive: the caller clears it untimed,
// as the floor removes its old folder untimed.
bool Unpack(const UT_String& archive, UT_String& folder)
{
    folder = KUI_PrjFile(archive, false).workingFolder();
    return !folder.empty();
}

size_t Load(const UT_String& folder)
{
    CAnimationSetObj loaded;
    CAnimationSetObj::s_pAS = &loaded;
    const bool read = CDatabaseManager::LoadAnimationSet(PL_FileSpec(folder + u"project.plp"), &loaded);
    loaded.SetRootDirectory(PL_FileSpec(folder));
    const size_t strokes = read ? CountStrokes(loaded) : 0;
    CAnimationSetObj::s_pAS = nullptr;
    return strokes;
}

enum Stage
{
    kStore,
    kPreviews,
    kPack,
    kUnpack,
    kLoad,
    kAll
};

void BM_Ours(benchmark::State& state)
{
    const Stage stage = static_cast<Stage>(state.range(0));
    Fixture& fixture = TheFixture();
    const UT_String archive = fixture.Archive("Ours.plp");
    bool ok = true;
    size_t strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            OurSave save(archive);
            auto run = [&](Stage which, auto&& step) {
                const bool timed = stage == which || stage == kAll;
                if (timed)
                    state.ResumeTiming();
                const bool done = step();
                if (timed)
                    state.PauseTiming();
                return done;
            };
            ok = run(kStore, [&] { return save.Store(); }) && ok;
            ok = run(kPreviews, [&] { return save.Previews(); }) && ok;
            ok = run(kPack, [&] { return save.Pack(); }) && ok;
            const Files stored = ReadTree(save.folder.utf8());
            save.set.reset();
            UT_String folder;
            UT_UnzipMgr::GetInstance()->ClearCacheEntry(archive);
            ok = run(kUnpack, [&] { return Unpack(archive, folder); }) && ok;
            ok = run(kLoad, [&] { return (strokes = Load(folder)) == kAllStrokes; }) && ok;
            ok = ok && SameNames(stored, ReadTree(folder.utf8()));
            if (fixture.stored.empty())
                fixture.stored = stored;
        }
        state.ResumeTiming();
    }
    state.counters["strokes"] = double(strokes);
    if (!ok)
        state.SkipWithError("the save or the reopen failed, or gave other files or strokes");
}

// The floor: the same files through QSaveFile and libzip alone.
bool FloorWrite(const fs::path& folder, const Files& files)
{
    for (const auto& [name, bytes] : files) {
        const fs::path path = folder / name;
        QDir().mkpath(QString::fromStdString(path.parent_path().string()));
        QSaveFile out(QString::fromStdString(path.string()));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return false;
    }
    return true;
}

bool FloorPack(const fs::path& folder, const fs::path& archive, const Files& files)
{
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto& [name, bytes] : files) {
        zip_source_t* source = zip_source_file(za, (folder / name).c_str(), 0, 0);
        const zip_int64_t entry = source ? zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (entry < 0) {
            zip_source_free(source);
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(entry), ZIP_CM_DEFLATE, 1);
    }
    return zip_close(za) == 0;
}

bool FloorUnpack(const fs::path& archive, const fs::path& folder)
{
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za)
        return false;
    bool ok = true;
    std::vector<char> buffer(256 * 1024);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const fs::path path = folder / zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        fs::create_directories(path.parent_path());
        zip_file_t* in = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::ofstream out(path, std::ios::binary);
        ok = in && out;
        for (zip_int64_t n = 0; ok && (n = zip_fread(in, buffer.data(), buffer.size())) > 0;)
            ok = bool(out.write(buffer.data(), n));
        if (in)
            zip_fclose(in);
    }
    zip_discard(za);
    return ok;
}

void BM_Floor(benchmark::State& state)
{
    const Stage stage = static_cast<Stage>(state.range(0));
    Fixture& fixture = TheFixture();
    if (fixture.stored.empty()) {
        state.SkipWithError("run after BM_Ours, which takes the files");
        return;
    }
    const fs::path archive = fixture.root / "Floor.plp";
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const fs::path written = fixture.root / "floor-written";
            const fs::path unpacked = fixture.root / "floor-unpacked";
            fs::remove_all(written);
            fs::remove_all(unpacked);
            fs::remove(archive);
            auto run = [&](bool timed, auto&& step) {
                timed = timed || stage == kAll;
                if (timed)
                    state.ResumeTiming();
                const bool done = step();
                if (timed)
                    state.PauseTiming();
                return done;
            };
            // The thumbnail and the list are written with the other files.
            ok = run(stage == kStore, [&] { return FloorWrite(written, fixture.stored); }) && ok;
            ok = run(stage == kPack, [&] { return FloorPack(written, archive, fixture.stored); }) && ok;
            ok = run(stage == kUnpack, [&] { return FloorUnpack(archive, unpacked); }) && ok;
            Files read;
            ok = run(stage == kLoad, [&] { return !(read = ReadTree(unpacked)).empty(); }) && ok;
            ok = ok && read == fixture.stored;
        }
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("the floor's files differ from those written");
}

void OurStages(benchmark::internal::Benchmark* b)
{
    b->ArgName("stage");
    for (int stage : {kStore, kPreviews, kPack, kUnpack, kLoad, kAll})
        b->Arg(stage);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Previews have no stage of their own in the floor: it writes the thumbnail
// and the list with the other files in its first stage, the counterpart of
// our Store and Previews together.
void FloorStages(benchmark::internal::Benchmark* b)
{
    b->ArgName("stage");
    for (int stage : {kStore, kPack, kUnpack, kLoad, kAll})
        b->Arg(stage);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Ours)->Apply(OurStages);
BENCHMARK(BM_Floor)->Apply(FloorStages);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    Silent silent;
    UT_MsgHandlerSetter setter(&silent);
    TheFixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
