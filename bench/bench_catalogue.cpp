// A library catalogue of 1,000 items (20 folders of 50) opened from its
// file and saved again as the template manager does (the save journal held
// over the save, the file replaced when complete, the obsolete-file pass and
// the side file), beside QDataStream writing and reading the same records
// (per folder the child count, per node its name, id, extension, save path
// and type) through a QFile. Each iteration opens, then saves. Both sides
// check what they read: the node count and the sum of the ids; a mismatch
// fails the run.
#include "AS_SceneModelHooks.h"
#include "CDatabaseManager.h"
#include "TB_CatalogRootNode.h"
#include "TB_ImageFileNode.h"
#include "TB_SceneModelAccess.h"

#include <QDataStream>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kFolders = 20;
constexpr int kItemsPerFolder = 50;

struct CatalogueCount
{
    int nodes = 0;
    uint64_t idSum = 0; // a checksum: wraps around
};

void CountTree(const TB_Node& node, CatalogueCount& count)
{
    ++count.nodes;
    count.idSum += static_cast<uint64_t>(node.GetGuid().GetValue());
    if (const auto* folder = dynamic_cast<const TB_CatalogNode*>(&node)) {
        for (auto it = folder->Begin(); it != folder->End(); ++it)
            CountTree(**it, count);
    }
}

PL_FileSpec FolderSpec(const QTemporaryDir& dir)
{
    return PL_FileSpec(UT_String(dir.path()));
}

// The catalogue as it lies on disk after a save: every item has its file
// name; the items' own files are not needed to open and save it.
std::unique_ptr<TB_CatalogRootNode> BuildCatalogue(const PL_FileSpec& folder)
{
    AS_InstallSceneModelHooks();
    TB_InstallSceneModelAccess();
    auto root = std::make_unique<TB_CatalogRootNode>(UT_String(u"Bench"));
    root->SetTemplateFolder(folder);
    root->SetSavePath(UT_String(u"Bench.kvc"));
    for (int f = 0; f < kFolders; ++f) {
        auto* sub = new TB_CatalogNode(root.get(), UT_String(("Folder " + std::to_string(f)).c_str()), false);
        root->AddChild(sub);
        for (int i = 0; i < kItemsPerFolder; ++i) {
            const std::string name = "Item " + std::to_string(f) + "-" + std::to_string(i) + ".png";
            auto* item = new TB_ImageFileNode(sub, UT_String(name.c_str()), false);
            item->SetSavePath(UT_String(name.c_str()));
            sub->AddChild(item);
        }
    }
    return root;
}

PL_FileSpec CatalogueFile(const PL_FileSpec& folder)
{
    PL_FileSpec file(folder);
    file.Add(UT_String(u"Bench.kvc"));
    return file;
}

void BM_CatalogueOpenAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const PL_FileSpec folder = FolderSpec(dir);
    const PL_FileSpec file = CatalogueFile(folder);
    CatalogueCount expected;
    {
        std::unique_ptr<TB_CatalogRootNode> root = BuildCatalogue(folder);
        CountTree(*root, expected);
        CDatabaseManager::StoreTemplateRoot(file, root.get());
    }
    for (auto _ : state) {
        std::unique_ptr<TB_CatalogRootNode> root(CDatabaseManager::LoadTemplateRoot(file));
        if (!root) {
            state.SkipWithError("the catalogue did not open");
            return;
        }
        root->SetTemplateFolder(folder);
        root->SetSavePath(UT_String(u"Bench.kvc"));
        CatalogueCount count;
        CountTree(*root, count);
        if (count.nodes != expected.nodes || count.idSum != expected.idSum)
            state.SkipWithError("read back other data than was written");
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        CDatabaseManager::StoreTemplateRoot(file, root.get());
        if (!CDatabaseManager::ReleaseSaveLog(journal))
            state.SkipWithError("the save did not commit");
    }
}
BENCHMARK(BM_CatalogueOpenAndSave)->Unit(benchmark::kMillisecond);

struct PeerNode
{
    QString name;
    qint64 id = 0;
    QString extension;
    QString savePath;
    quint32 type = 0;
    std::vector<PeerNode> children;
};

void WritePeer(QDataStream& out, const PeerNode& node)
{
    out << quint32(node.children.size());
    for (const PeerNode& child : node.children)
        WritePeer(out, child);
    out << node.name << node.id << node.extension << node.savePath << node.type;
}

void ReadPeer(QDataStream& in, PeerNode& node, CatalogueCount& count, int depth)
{
    quint32 children = 0;
    in >> children;
    if (depth > 2 || children > 100'000)
        return;
    node.children.resize(children);
    for (PeerNode& child : node.children)
        ReadPeer(in, child, count, depth + 1);
    in >> node.name >> node.id >> node.extension >> node.savePath >> node.type;
    ++count.nodes;
    count.idSum += static_cast<uint64_t>(node.id);
}

PeerNode ToPeer(const TB_Node& node)
{
    PeerNode peer {node.GetName().ToQString(), node.GetGuid().GetValue(), node.GetExtension().ToQString(),
        node.GetSavePath().ToQString(), node.GetFileType(), {}};
    if (const auto* folder = dynamic_cast<const TB_CatalogNode*>(&node)) {
        for (auto it = folder->Begin(); it != folder->End(); ++it)
            peer.children.push_back(ToPeer(**it));
    }
    return peer;
}

void BM_QDataStreamPeer(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.peer"));
    CatalogueCount expected;
    PeerNode tree;
    {
        std::unique_ptr<TB_CatalogRootNode> root = BuildCatalogue(FolderSpec(dir));
        CountTree(*root, expected);
        tree = ToPeer(*root);
    }
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        WritePeer(out, tree);
    }
    for (auto _ : state) {
        PeerNode read;
        CatalogueCount count;
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QDataStream in(&file);
            in.setByteOrder(QDataStream::LittleEndian);
            ReadPeer(in, read, count, 0);
        }
        if (count.nodes != expected.nodes || count.idSum != expected.idSum)
            state.SkipWithError("read back other data than was written");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        WritePeer(out, read);
    }
}
BENCHMARK(BM_QDataStreamPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
