// Loads arbitrary bytes as the project record ("AnimationSet") with every
// scene, level tree and level it frames, drawing levels with their cells and
// drawings included. The first byte picks the file version among those a
// project file may carry. What loads is used the way the program uses an
// opened project (scenes made current, default levels, names made unique,
// every level's cells walked and timed, a project store and a reload), so
// that a record that reads but breaks a later step is found too. A first
// byte with its top bit set reads the selection record of the drawing undo
// snapshot instead (a level selection and a cell). Every failure must be the
// storage error.
#include "AS_CellIterator.h"
#include "AS_DrawingLevelObj.h"
#include "AS_LevelsSelection.h"
#include "AS_MediaName.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58};

// What the exposure sheet asks of a drawing level's cells.
void UseCells(AS_DrawingLevelObj& level)
{
    std::vector<int> lengths;
    level.GetRangeTiming(0, level.ComputeMaxRange(), lengths);
    std::vector<AS_MediaName> names;
    level.GetNameCol(names);
    level.Range();
    level.IsEmpty(0, level.LastFrame());
    for (unsigned frame = 0; frame < 8; ++frame)
        level.GetCellName(frame);
}

void Use(CAnimationSetObj& set)
{
    for (CDopeSheetObj* scene : set.GetDopeSheetOrder()) {
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        scene->GetDSMaxRange();
        scene->UniqLevelName(UT_String(u"Camera 1"));
        scene->CanDeleteLevelList({2001, 2002});
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i) {
            if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelPtr(i)))
                UseCells(*drawing);
        }
        AS_CellIterator it(scene, order);
        it.BeginVisibleFullIteration(true);
        it.NextDrawingUnbounded();
    }
    DB_MemFile copy;
    {
        CPersistentStore store(copy, false);
        set.Store(store);
    }
    CPersistentStore store(copy, false);
    CAnimationSetObj again;
    again.Load(store);
}

std::vector<uint8_t> StoreSelection(const AS_LevelsSelection& selection, const CSelection& cell)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    selection.Store(store);
    cell.Store(store);
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

// A selection record that reads is stored again and must read back the same,
// and the iterator that takes it answers its queries.
void ReadSelection(DB_Stream& stream)
{
    CPersistentStore store(stream, true);
    AS_LevelsSelection selection;
    CSelection cell;
    try {
        selection.Load(store);
        cell.Load(store);
    } catch (const DB_Exception&) {
        return;
    }
    AS_CellIterator it;
    it.SetAbsoluteSelection(selection);
    it.SetCurrentPos(cell.GetFrame(), cell.GetVisIdx());
    it.GetTopLeft();
    it.GetBottomRight();
    it.IsOneCellSelection();
    it.FirstLevel();
    const std::vector<uint8_t> first = StoreSelection(selection, cell);
    DB_BufferFile again;
    again.SetBuffer(const_cast<uint8_t*>(first.data()), static_cast<uint32_t>(first.size()), false);
    CPersistentStore reread(again, true);
    AS_LevelsSelection second;
    CSelection secondCell;
    second.Load(reread);
    secondCell.Load(reread);
    if (StoreSelection(second, secondCell) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooksInstalled = (AS_InstallSceneModelHooks(), true);
    (void)hooksInstalled;
    if (size < 1)
        return 0;
    if (data[0] & 0x80) {
        DB_BufferFile file;
        file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
        ReadSelection(file);
        return 0;
    }
    const int32_t version = kVersions[data[0] % std::size(kVersions)];
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(file, false);
    store.SetFileVersion(version);
    try {
        CAnimationSetObj set;
        set.Load(store);
        Use(set);
    } catch (const DB_Exception&) { }
    return 0;
}
