// Level records as a project or a payload brings them: levels framed by
// their class ids with their shared data (drawings included), read through
// one store so that clones find their data again. The first byte picks the
// store: bit 0 self-contained, the rest the file version (30, 31, 51 to 58,
// or a payload version 10001 to 10005). Every failure must be the storage
// error; what was read is then stored again and must read back the same.
// Media records (links to library templates) come the same way, and so do
// the level list and level descriptors of a dragged set of levels. A drag
// data store that follows a media-link level is taken as a drag record of
// frames of such a level and dropped into it (inserting or overwriting, by
// its place in the input) before the level is checked: its sequences sorted
// without overlap, its frame index naming the sequence of each frame.
// The level, shared data and content classes are those of the library's
// tests. A level that carries its own animation (an element) gives the same
// matrices read over and over as a copy read once from the written records.
#include "../PegReadings.h"
#include "../RecordRoundTrip.h"
#include "AS_CompositionOrder.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_DragDataStore.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DropMode.h"
#include "DD_PersistentClasses.h"
#include "DD_SharedCellsBankList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};

constexpr std::size_t kMaxObjects = 64;

std::vector<std::unique_ptr<CPersistentObjBase>> ReadAll(DB_Stream& stream, bool selfContained, int32_t version)
{
    return fuzz_support::ReadAll(stream, selfContained, version, kMaxObjects);
}

using fuzz_support::WriteAll;

void CheckMediaLevel(AS_MediaLinkLevelObj& level)
{
    const auto& list = level.GetSequences();
    const auto& index = level.GetFrameIndex();
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].GetStartFrame() >= list[k].GetStopFrame()
            || (k > 0 && list[k].GetStartFrame() < list[k - 1].GetStopFrame()))
            std::abort();
    }
    if (index.size() != (list.empty() ? 0u : list.back().GetStopFrame()))
        std::abort();
    std::size_t k = 0;
    for (std::size_t f = 0; f < index.size(); ++f) {
        while (list[k].GetStopFrame() <= f)
            ++k;
        if (index[f] != int32_t(k))
            std::abort();
    }
    std::vector<int> lengths;
    level.GetRangeTiming(0, level.LastFrame(), lengths);
    for (int f = 0; f <= level.LastFrame() && f < 64; ++f) {
        UT_String name;
        level.GetCellName(f, name);
        level.GetMediaAnnotation(f);
    }
}

// Drops `data` into `level` at frame 2 over 8 frames, the animation left
// alone.
void DropInto(AS_MediaLinkLevelObj& level, DD_DragDataStore& data, bool insert)
{
    AS_MediaManager manager;
    level.SetMediaManager(&manager);
    DD_DropMode mode;
    mode.m_writeKind = insert ? DD_DropMode::kInsertCells : DD_DropMode::kOverwriteCells;
    mode.m_velocity = mode.m_motion = mode.m_scaling = mode.m_rotation = mode.m_skew = mode.m_pivotPath = false;
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    try {
        level.DropSequence(2, 8, data, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
    } catch (const DB_Exception&) {
        // A damaged record changes nothing.
    }
    level.SetMediaManager(nullptr);
    CheckMediaLevel(level);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool installed = (DD_InstallPersistentClasses(), true);
    (void)installed;
    const bool selfContained = data[0] & 1;
    const int32_t version = kVersions[(data[0] >> 1) % std::size(kVersions)];
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    std::vector<std::unique_ptr<CPersistentObjBase>> objects;
    try {
        objects = ReadAll(file, selfContained, version);
    } catch (const DB_Exception&) {
        return 0;
    }
    AS_MediaLinkLevelObj* media = nullptr;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        CPersistentObjBase* object = objects[i].get();
        if (auto* level = dynamic_cast<AS_MediaLinkLevelObj*>(object)) {
            CheckMediaLevel(*level);
            media = level;
        } else if (auto* data = dynamic_cast<DD_DragDataStore*>(object); data && media) {
            DropInto(*media, *data, i % 2 == 0);
        } else if (!dynamic_cast<AS_DopeSheetLevelObj*>(object) && !dynamic_cast<AS_CommonLevel*>(object)
            && !dynamic_cast<AS_CompositionOrder*>(object) && !dynamic_cast<AS_MediaObj*>(object)
            && !dynamic_cast<DD_DragLevelList*>(object) && !dynamic_cast<DD_DragLevelDescriptorList*>(object)) {
            return 0;
        }
    }
    // What was read is written in the current layout and must come back
    // unchanged.
    std::vector<uint8_t> first;
    try {
        first = WriteAll(objects, selfContained);
    } catch (const DB_Exception&) {
        // An object whose shared data was of another class has none to write.
        return 0;
    }
    DB_BufferFile again;
    again.SetBuffer(first.data(), static_cast<uint32_t>(first.size()), false);
    const auto reread = ReadAll(again, selfContained, CPersistentStore::kCurrentVersion);
    if (WriteAll(reread, selfContained) != first)
        std::abort();
    DB_BufferFile copy;
    copy.SetBuffer(first.data(), static_cast<uint32_t>(first.size()), false);
    const auto unread = ReadAll(copy, selfContained, CPersistentStore::kCurrentVersion);
    fuzz_support::Check(unread.size() == reread.size());
    for (std::size_t i = 0; i < reread.size(); ++i) {
        auto* element = dynamic_cast<AS_PegLevelBase*>(reread[i].get());
        if (!element || !element->GetCommonPegLevel())
            continue;
        const auto readings = fuzz_support::Readings(*element, false);
        fuzz_support::Check(fuzz_support::Readings(*element, true) == readings);
        fuzz_support::Check(fuzz_support::Readings(dynamic_cast<AS_PegLevelBase&>(*unread[i]), true) == readings);
    }
    return 0;
}
