#include "flaCharacter.h"

#include "flaDump.h"

flaCharacter::flaCharacter(int id)
    : m_id(id)
{ }

flaCharacter::~flaCharacter() = default;

void flaCharacter::DumpInFile(flaDump& dump) const
{
    if (m_written)
        return;
    dump.SetCostCode(m_costCode);
    DumpCharacterInFile(dump);
    dump.SetCostCode(0);
    m_written = true;
}
