// Reads arbitrary bytes as a catalogue: with the first byte 0 as a whole
// catalogue file (header, then the root framed by its class id), otherwise
// as a bare root record of the version and store kind that byte selects.
// Every failure must be a DB_Exception. A root that reads must give names
// and save paths that stay inside its folder, find each of its nodes by
// full display name, and store and read back the same through a memory
// store.
#include "AS_SceneModelHooks.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_FileIO.h"
#include "DB_MemFile.h"
#include "TB_CatalogRootNode.h"
#include "TB_SceneModelAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckTree(const TB_Node& node)
{
    Check(node.GetSavePath().empty() || TB_Node::IsSafeFileName(node.GetSavePath()));
    Check(node.GetName().empty() || TB_Node::IsSafeFileName(node.GetName()));
    if (const auto* folder = dynamic_cast<const TB_CatalogNode*>(&node)) {
        for (auto it = folder->Begin(); it != folder->End(); ++it) {
            Check((*it)->GetParentNode() == folder);
            Check(dynamic_cast<const TB_CatalogRootNode*>(*it) == nullptr);
            CheckTree(**it);
        }
    }
}

// Find reaches the root and each top-level node that is the first of its
// name (a hostile file may repeat names; the first one wins).
void CheckFind(TB_CatalogRootNode& root)
{
    Check(root.Find(root.GetFullDisplayName()) == &root);
    for (auto it = root.Begin(); it != root.End(); ++it) {
        const bool first
            = std::none_of(root.Begin(), it, [it](const TB_Node* n) { return n->GetName() == (*it)->GetName(); });
        if (first && !(*it)->GetName().empty() && (*it)->GetName() != root.GetName())
            Check(root.Find((*it)->GetFullDisplayName()) == *it);
    }
}

std::vector<unsigned char> StoreInMemory(const TB_CatalogRootNode& root)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.StoreObject(&root);
    }
    return std::vector<unsigned char>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

std::unique_ptr<TB_CatalogRootNode> Read(const unsigned char* bytes, std::size_t size, int mode)
{
    static const int32_t versions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10002};
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(bytes), static_cast<uint32_t>(size), false);
    const bool selfContained = mode > 0 && (mode & 0x80);
    CPersistentStore store(file, selfContained);
    if (mode == 0)
        DB_FileIO().ParseHeader(store, DB_FileIO::kCatalogRoot);
    else
        store.SetFileVersion(versions[(mode & 0x7F) % (sizeof versions / sizeof versions[0])]);
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    auto* root = dynamic_cast<TB_CatalogRootNode*>(object.get());
    if (root)
        object.release();
    return std::unique_ptr<TB_CatalogRootNode>(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        AS_InstallSceneModelHooks();
        TB_InstallSceneModelAccess();
        return true;
    }();
    (void)installed;
    if (size < 1)
        return 0;
    std::unique_ptr<TB_CatalogRootNode> root;
    try {
        root = Read(data + 1, size - 1, data[0]);
    } catch (const DB_Exception&) {
        return 0;
    }
    if (!root)
        return 0;
    CheckTree(*root);
    CheckFind(*root);
    const std::vector<unsigned char> first = StoreInMemory(*root);
    std::unique_ptr<TB_CatalogRootNode> again;
    try {
        std::vector<unsigned char> framed(first);
        framed.insert(framed.begin(), 0x80 | 9);
        again = Read(framed.data() + 1, framed.size() - 1, framed[0]);
    } catch (const DB_Exception&) {
        std::abort();
    }
    Check(again != nullptr);
    Check(StoreInMemory(*again) == first);
    return 0;
}
