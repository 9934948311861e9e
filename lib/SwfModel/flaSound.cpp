#include "flaSound.h"

#include "flaDump.h"
#include "flaRead.h"

flaSound::flaSound() = default;

flaSound::~flaSound() = default;

bool flaSound::ReadSoundFromFile(flaRead& reader)
{
    m_id = reader.GetWord();
    m_bytes.Read(reader, reader.GetRestOfTagLength());
    return true;
}

void flaSound::DumpSoundInFile(flaDump& dump)
{
    if (m_written)
        return;
    dump.SetCostCode(m_costCode);
    m_written = true;
    const int start = dump.GetCurrentPosition();
    dump.DataU16(14 << 6 | 0x3F);
    dump.DataU32(0);
    dump.DataU16(uint16_t(m_id));
    dump.ChunkDump(m_bytes.GetData(), m_bytes.GetSize());
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
    dump.SetCostCode(0);
}
