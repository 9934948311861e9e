// Loads arbitrary bytes as the body of a vector drawing record. The first
// byte picks the file version among those whose layouts differ; the rest is
// the record. A drawing that reads is then checked for colour coherence, has
// the topology of every layer rebuilt, and goes through a store round trip:
// what it writes must read back and write the same bytes again. Every
// failure must be a DB_Exception; anything else, or a crash, is a finding.
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kVersions[] = {22, 23, 31, 32, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10005};

bool Written(const GR_VectorDrawingObj& drawing, DB_MemFile& file)
{
    try {
        CPersistentStore store(file, true);
        drawing.Store(store);
        return true;
    } catch (const DB_Exception&) {
        return false;
    }
}

bool SameBytes(const DB_MemFile& a, const DB_MemFile& b)
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(kVersions[data[0] % std::size(kVersions)]);
    GR_VectorDrawingObj drawing;
    try {
        drawing.Load(store);
    } catch (const DB_Exception&) {
        return 0;
    }
    (void)drawing.IsColorCoherent();
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        node->m_layer->ResetTopology();
        node->m_layer->UpdateTopology();
    }

    // A drawing that was read must be written, and what is written must
    // come back as it was.
    DB_MemFile first;
    if (!Written(drawing, first))
        std::abort();
    first.Reset();
    GR_VectorDrawingObj again;
    try {
        CPersistentStore in(first, true);
        again.Load(in);
    } catch (const DB_Exception&) {
        std::abort();
    }
    DB_MemFile second;
    if (!Written(again, second) || !SameBytes(first, second))
        std::abort();
    return 0;
}
