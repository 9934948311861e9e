/*
 * Reads and writes one sound-start record, in which a flags byte tells which optional fields
 * follow. Read and DumpSoundStartInFile must keep the same order: id, flags, in point, out point,
 * loop count, envelope. The setters store a value and raise its flag together, so a field is
 * written only once it has been set or read.
 */
#include "flaSoundInfo.h"

#include "flaDump.h"
#include "flaRead.h"

#include <algorithm>

void flaSoundInfo::SetLoopCount(unsigned count)
{
    m_loopCount = uint16_t(count);
    m_hasLoops = true;
}

void flaSoundInfo::SetOutPoint(unsigned point)
{
    m_outPoint = point;
    m_hasOutPoint = true;
}

void flaSoundInfo::SetInPoint(unsigned point)
{
    m_inPoint = point;
    m_hasInPoint = true;
}

void flaSoundInfo::SetEnvelope(const EnvelopePoint* first, const EnvelopePoint* last)
{
    // A range of 10 points is cut to 8. A reversed range gives a negative n, which the lines below
    // turn into an empty envelope.
    const auto n = std::min<std::ptrdiff_t>(last - first, kMaxEnvelopePoints);
    std::copy(first, first + std::max<std::ptrdiff_t>(n, 0), m_envelope);
    m_envelopeCount = uint8_t(std::max<std::ptrdiff_t>(n, 0));
    m_hasEnvelope = true;
}

bool flaSoundInfo::Read(flaRead& reader)
{
    m_soundId = reader.GetWord();
    const uint8_t flags = reader.GetByte();
    m_syncFlags = flags & 0xF0;
    m_hasEnvelope = flags & 0x08;
    m_hasLoops = flags & 0x04;
    m_hasOutPoint = flags & 0x02;
    m_hasInPoint = flags & 0x01;
    if (m_hasInPoint)
        m_inPoint = reader.GetDWord();
    if (m_hasOutPoint)
        m_outPoint = reader.GetDWord();
    if (m_hasLoops)
        m_loopCount = reader.GetWord();
    if (m_hasEnvelope) {
        const uint8_t count = reader.GetByte();
        m_envelopeCount = uint8_t(std::min<unsigned>(count, kMaxEnvelopePoints));
        // Runs over the full count in the data, so that the reader ends behind the last point: of
        // 10 points, the last two are read and dropped.
        for (unsigned i = 0; i < count; ++i) {
            EnvelopePoint point;
            point.position = reader.GetDWord();
            point.leftLevel = reader.GetWord();
            point.rightLevel = reader.GetWord();
            if (i < kMaxEnvelopePoints)
                m_envelope[i] = point;
        }
    }
    return true;
}

void flaSoundInfo::DumpSoundStartInFile(flaDump& dump) const
{
    uint32_t length = 3;
    if (m_hasInPoint)
        length += 4;
    if (m_hasOutPoint)
        length += 4;
    if (m_hasLoops)
        length += 2;
    if (m_hasEnvelope)
        length += 1 + 8u * m_envelopeCount;
    // The low six bits of the tag word hold the length, and 63 there announces a 32-bit length
    // instead. Loops and two envelope points give 3 + 2 + 1 + 16 = 22, a short tag; every field
    // with eight points gives 78, a long one.
    if (length <= 62) {
        dump.DataU16(uint16_t(0x03C0 | length));
    } else {
        dump.DataU16(0x03FF);
        dump.DataU32(length);
    }
    dump.DataU16(uint16_t(m_soundId));
    dump.DataU8(uint8_t(m_syncFlags | (m_hasEnvelope ? 0x08 : 0) | (m_hasLoops ? 0x04 : 0) | (m_hasOutPoint ? 0x02 : 0)
        | (m_hasInPoint ? 0x01 : 0)));
    if (m_hasInPoint)
        dump.DataU32(m_inPoint);
    if (m_hasOutPoint)
        dump.DataU32(m_outPoint);
    if (m_hasLoops)
        dump.DataU16(m_loopCount);
    if (m_hasEnvelope) {
        dump.DataU8(m_envelopeCount);
        for (unsigned i = 0; i < m_envelopeCount; ++i) {
            dump.DataU32(m_envelope[i].position);
            dump.DataU16(m_envelope[i].leftLevel);
            dump.DataU16(m_envelope[i].rightLevel);
        }
    }
}
