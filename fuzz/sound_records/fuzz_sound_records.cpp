// Sound records as a project or a payload brings them: the first byte picks
// the record (bit 0: a list of sound cells; else bit 7: a sound level's drag
// properties; else the drag record of a sound level's frames), bit 1 (cells:
// a self-contained store; drag records, always self-contained: insert rather
// than overwrite; properties: applied) and the file version (bits 2 to 6:
// 30, 31, 51 to 58, or a payload version 10001 to 10005). A cell list read
// is stored again and must read back the same; a drag record is dropped into
// a level holding a clip, then the level is queried and edited; properties
// are dropped on a level and written out again.
// Every failure must be the storage error or the sound engine's refusal of
// a sound it cannot read; a crash, a hang or a huge allocation is a
// finding.
#include "AS_DopeSheetSoundCell.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_DragDataStore.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};

std::vector<uint8_t> WriteCells(const std::vector<AS_DopeSheetSoundCell>& cells, bool selfContained)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, selfContained);
    AS_StoreSoundCells(store, cells);
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

void Cells(DB_Stream& stream, bool selfContained, int32_t version)
{
    std::vector<AS_DopeSheetSoundCell> cells;
    {
        CPersistentStore store(stream, selfContained);
        store.SetFileVersion(version);
        AS_LoadSoundCells(store, cells);
    }
    const std::vector<uint8_t> written = WriteCells(cells, selfContained);
    DB_BufferFile again;
    again.SetBuffer(const_cast<uint8_t*>(written.data()), static_cast<uint32_t>(written.size()), false);
    std::vector<AS_DopeSheetSoundCell> reread;
    CPersistentStore store(again, selfContained);
    AS_LoadSoundCells(store, reread);
    if (WriteCells(reread, selfContained) != written)
        std::abort();
}

// A short tone the level holds before the drop.
UT_SharedPtr<MMX_SoundData> Tone()
{
    std::vector<int16_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i % 40) * 800 - 16000);
    MMX_SoundWriter writer(false, 8000, 16, 1);
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), uint32_t(samples.size()));
    uint32_t length = 0;
    const unsigned char* bytes = writer.GetData(length);
    return CAnimationSetObj::s_pAS->GetSoundFileManager()->CreateWithPtr(UT_String("tone.wav"), bytes, length);
}

// The record arrives as a drag data store, through the level interface.
void Drop(const uint8_t* data, size_t size, bool insert, int32_t version)
{
    static const UT_SharedPtr<MMX_SoundData> tone = Tone();
    AS_SoundLevel level(2001, nullptr);
    level.Import(tone, 5);
    DD_DragDataStore record(data, static_cast<uint32_t>(size));
    record.GetStore().SetFileVersion(version);
    DD_DropMode mode;
    mode.m_writeKind = insert ? DD_DropMode::kInsertCells : DD_DropMode::kOverwriteCells;
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    static_cast<AS_DopeSheetLevelObj&>(level).DropSequence(
        3, 12, record, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
    // The level keeps its clips sorted and apart.
    int64_t previousStop = -1;
    for (const AS_DopeSheetSoundCell& cell : level.GetCells()) {
        if (!cell.GetSoundBuffer())
            continue;
        if (int64_t(cell.GetStartFrame()) < previousStop || cell.GetStopFrame() < cell.GetStartFrame())
            std::abort();
        previousStop = cell.GetStopFrame();
    }
    MMX_SoundData::WaveForm pairs;
    bool stereo = false;
    level.GetWaveFormAmplitude(0, 40, pairs, stereo);
    for (int32_t frame = 0; frame < 40; ++frame)
        if (const AS_DopeSheetSoundCell* cell = level.GetSoundCellAt(frame))
            cell->GetExposureSymbole(uint32_t(frame), 12);
    level.DeleteCells(4, 5, AS_SoundLevel::kEraseCloseUp);
}

// Drag properties arrive in a data store, past the part the drop side
// reads itself.
void Properties(const uint8_t* data, size_t size, bool apply, int32_t version)
{
    const std::unique_ptr<AS_SoundLevel> level(AS_SoundLevel::BuildLevel(UT_String("Voice"), 2001));
    DD_DragDataStore properties(data, static_cast<uint32_t>(size));
    properties.GetStore().SetFileVersion(version);
    level->DropProperties(&properties, apply);
    const std::unique_ptr<DD_DragDataStore> again = level->CreateLevelProperties();
    if (!again || again->GetStoreSize() == 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static CAnimationSetObj* set = [] {
        auto* created = new CAnimationSetObj;
        CAnimationSetObj::s_pAS = created;
        return created;
    }();
    (void)set;
    const bool cells = data[0] & 1;
    const bool selfContained = data[0] & 2;
    const bool properties = data[0] & 0x80;
    const int32_t version = kVersions[((data[0] >> 2) & 0x1f) % std::size(kVersions)];
    DB_BufferFile file;
    file.SetBuffer(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1), false);
    try {
        if (cells)
            Cells(file, selfContained, version);
        else if (properties)
            Properties(data + 1, size - 1, selfContained, version);
        else
            Drop(data + 1, size - 1, selfContained, version);
    } catch (const DB_Exception&) {
    } catch (const std::exception&) {
        // A sound the engine cannot read.
    }
    // Sounds held by no clip any more are forgotten, as after a save.
    CAnimationSetObj::s_pAS->GetSoundFileManager()->AfterStoreCompleted();
    return 0;
}
