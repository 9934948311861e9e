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
    // Marked first: a sprite that places itself, directly or through
    // others, is not defined again inside its own definition.
    m_written = true;
    dump.SetCostCode(m_costCode);
    dump.EnterDefinition();
    DumpCharacterInFile(dump);
    dump.LeaveDefinition();
    dump.SetCostCode(0);
}
