/*
 * Holds the values of one sound start, where each optional part pairs a Has flag with its value,
 * and the value means something only while the flag is true.
 */
#pragma once

#include <cstdint>

class flaDump;
class flaRead;

// One sound start (the body of a StartSound tag).
class flaSoundInfo
{
public:
    struct EnvelopePoint
    {
        uint32_t position = 0; // in 44 kHz samples
        uint16_t leftLevel = 0;
        uint16_t rightLevel = 0;
    };
    static constexpr unsigned kMaxEnvelopePoints = 8;
    // The top four bits of the flags byte: two reserved, sync-stop, sync-no-multiple.
    static constexpr uint8_t kSyncStop = 0x20;

    bool Read(flaRead& reader);
    void DumpSoundStartInFile(flaDump& dump) const;

    int GetSoundId() const { return m_soundId; }
    void SetSoundId(int id) { m_soundId = id; }
    uint8_t GetSyncFlags() const { return m_syncFlags; }
    // The low four bits are dropped because the writer fills them from the Has flags; a stray bit
    // there would announce a field that is not written.
    void SetSyncFlags(uint8_t flags) { m_syncFlags = flags & 0xF0; }

    bool HasLoops() const { return m_hasLoops; }
    unsigned GetLoopCount() const { return m_loopCount; }
    void SetLoopCount(unsigned count);
    bool HasOutPoint() const { return m_hasOutPoint; }
    unsigned GetOutPoint() const { return m_outPoint; }
    void SetOutPoint(unsigned point);
    bool HasInPoint() const { return m_hasInPoint; }
    unsigned GetInPoint() const { return m_inPoint; }
    void SetInPoint(unsigned point);

    bool HasEnvelope() const { return m_hasEnvelope; }
    unsigned GetEnvelopePointCount() const { return m_envelopeCount; }
    // The index wraps to stay inside the array, so 9 returns point 1. Indices from the point count
    // up to 7 return leftovers or defaults.
    const EnvelopePoint& GetEnvelopePoint(unsigned index) const { return m_envelope[index % kMaxEnvelopePoints]; }
    // Copies at most 8 points.
    void SetEnvelope(const EnvelopePoint* first, const EnvelopePoint* last);

private:
    int32_t m_soundId = -1;
    uint8_t m_syncFlags = 0;
    bool m_hasEnvelope = false;
    uint8_t m_envelopeCount = 0;
    // Only the first m_envelopeCount entries count; setting a shorter envelope leaves the older
    // ones behind them.
    EnvelopePoint m_envelope[kMaxEnvelopePoints];
    bool m_hasLoops = false;
    uint16_t m_loopCount = 0;
    bool m_hasOutPoint = false;
    uint32_t m_outPoint = 0;
    bool m_hasInPoint = false;
    uint32_t m_inPoint = 0;
};
