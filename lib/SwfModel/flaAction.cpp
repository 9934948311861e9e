/*
 * Writes the actions of a frame as a SWF DoAction tag, putting placeholder lengths in front of the
 * records and patching them once the data behind them is written.
 */
#include "flaAction.h"

#include "flaDump.h"

flaActionRecord::flaActionRecord(int code)
    : m_actionCode(code)
{ }

flaActionRecord::~flaActionRecord() = default;

void flaActionRecord::DumpExtraActionInfoInFile(flaDump&) { }

void flaActionRecord::DumpActionRecordInFile(flaDump& dump)
{
    dump.DataU8(uint8_t(m_actionCode));
    // Codes below 128 have no length field, so a class with such a code must not write extra data.
    if (m_actionCode < 128)
        return;
    const int start = dump.GetCurrentPosition();
    dump.DataU16(0);
    DumpExtraActionInfoInFile(dump);
    // The length leaves out its own two bytes; a frame index gives 2.
    dump.FixU16(start, uint16_t(dump.GetCurrentPosition() - start - 2));
}

flaActionPlay::flaActionPlay()
    : flaActionRecord(6)
{ }

flaActionGotoFrame::flaActionGotoFrame()
    : flaActionRecord(129)
{ }

void flaActionGotoFrame::DumpExtraActionInfoInFile(flaDump& dump)
{
    dump.DataU16(uint16_t(m_frameIndex));
}

flaActionSetTarget::flaActionSetTarget()
    : flaActionRecord(139)
{ }

void flaActionSetTarget::DumpExtraActionInfoInFile(flaDump& dump)
{
    dump.StringPrint(m_targetName);
}

void flaAction::DumpDoActionTag(flaDump& dump)
{
    if (m_records.empty())
        return;
    const int start = dump.GetCurrentPosition();
    // Tag code 12 in the long form: 12 * 64 + 63 = 0x033F.
    dump.DataU16(0x033F);
    dump.DataU32(0);
    for (const auto& record : m_records)
        record->DumpActionRecordInFile(dump);
    dump.DataU8(0);
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
}
