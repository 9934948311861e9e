// The level tree of a scene, two ways. An even first byte: the rest is a
// stored tree (the second byte picks the layout before or after version 53)
// read into a scene of eight levels, then walked. An odd first byte: the
// rest is a sequence of edits, three bytes each, on a tree of eight levels.
// A read may fail only with the storage error; after every read and edit
// the tree must stay well formed and its group lists true to the flags.
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

constexpr AS_DopeSheetLevelType kKinds[] = {kVectorDrawingLevel, kPegLevel, kBitmapDrawingLevel, kSoundLevel,
    kCameraLevel, kEffectLevel, kParamGroupLevel, kMediaLinkLevel};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckTree(AS_CompositionOrder& order)
{
    const int size = order.GetSize();
    for (int i = 0; i < size; ++i) {
        const int depth = order.GetLevelDepth(i);
        Check(depth >= 1 && depth <= (i == 0 ? 1 : order.GetLevelDepth(i - 1) + 1));
        const int parent = order.GetParentIdx(i);
        Check(parent < i && (parent == -1 ? depth == 1 : order.GetLevelDepth(parent) == depth - 1));
    }
    for (int group : {2, 3}) {
        int listed = 0;
        for (int i = 0; i < size; ++i) {
            const bool shown = order.IsVisible(group, i) && order.IsLevelVisible(i);
            const AS_COVisIdx visIdx = order.GetVisIdxFromIdx(group, i);
            Check(shown == (visIdx.GetIndex() == listed));
            if (shown)
                Check(order.GetIdxFromVisIdx(visIdx) == i && ++listed > 0);
        }
        Check(listed == order.GetVisibleSize(group));
    }
}

void Walk(AS_CompositionOrder& order)
{
    for (int parent = -1; parent < order.GetSize(); ++parent) {
        AllChildScanner all(&order, parent);
        NoPegRecursionChildScanner noPeg(&order, parent);
        ImmediateChildScanner immediate(&order, parent);
        for (ChildScannerBase* scanner : {static_cast<ChildScannerBase*>(&all), static_cast<ChildScannerBase*>(&noPeg),
                 static_cast<ChildScannerBase*>(&immediate)}) {
            int previous = parent;
            for (int child = order.GetNextChild(*scanner); child != -1; child = order.GetNextChild(*scanner)) {
                Check(child > previous && order.IsAncestorOf(parent, child));
                previous = child;
            }
        }
    }
    int first = 0, last = 0;
    order.GetFrameRange(first, last);
    Check((first == -1) == (last == -1));
    order.CalculateCellRange();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    CDopeSheetObj scene(AS_DopeSheetId(1));
    for (int32_t id = 1; id <= 8; ++id) {
        auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"L")), id, kKinds[id - 1]);
        level->m_range = id % 3;
        level->m_first = id;
        level->m_last = id * 2;
        scene.AddLevel(level);
    }
    AS_SPCompositionOrder order(&scene);

    if ((data[0] & 1) == 0) {
        DB_BufferFile file;
        file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(size - 2), false);
        CPersistentStore store(file, true);
        store.SetFileVersion(data[1] & 1 ? 58 : 52);
        try {
            order.Load(store);
        } catch (const DB_Exception&) {
            Check(order.GetSize() == 0);
            return 0;
        }
        CheckTree(order);
        Walk(order);
        return 0;
    }

    for (int32_t id = 8; id >= 1; --id)
        order.AddLevel(id, true);
    for (size_t at = 1; at + 3 <= size; at += 3) {
        const int count = order.GetSize();
        const int src = count ? data[at + 1] % count : 0;
        const int dst = static_cast<int>(data[at + 2] % (count + 1)) - 1;
        switch (data[at] % 7) {
        case 0:
            if (count)
                order.ChangeParent(src, dst);
            break;
        case 1:
        case 2:
            if (count && dst >= 0)
                order.ReorderLevel(src, dst, data[at] % 7 == 1);
            break;
        case 3:
            if (count)
                order.DeleteLevel(src, data[at + 2] & 1);
            break;
        case 4:
            order.AddLevel(1 + data[at + 1] % 8, data[at + 2] & 1);
            break;
        case 5:
            if (count)
                order.SetLevelVisible(src, data[at + 2] & 1);
            break;
        case 6:
            if (count)
                order.SetSceneVisible(src, data[at + 2] & 1);
            break;
        }
        CheckTree(order);
    }
    Walk(order);
    return 0;
}
