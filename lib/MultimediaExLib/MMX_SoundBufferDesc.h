#pragma once

#include "MMX_EnvelopeDesc.h"

#include <cstdint>

class CPersistentStore;

// The properties of one use of a sound: which stretch plays (in and out
// points, seconds), where the clip lies in its sound level (start and end
// frame), how often the stretch repeats, its volume and volume envelope.
class MMX_SoundBufferDesc
{
public:
    // The first file version that stores the current record.
    static constexpr int32_t kCurrentRecordVersion = 32;
    // Bytes of the old record (read only).
    static constexpr uint32_t kOldRecordSize = 112;

    MMX_SoundBufferDesc() = default;
    MMX_SoundBufferDesc(const MMX_SoundBufferDesc&) = default;
    MMX_SoundBufferDesc& operator=(const MMX_SoundBufferDesc&) = default;

    // Reads the old record; the fades come back in samples of the sound, -1
    // for none. Throws the store's storage error on non-finite points.
    void LoadOldFormat(CPersistentStore& store, int32_t& fadeInEnd, int32_t& fadeOutStart);
    // Turns the fades of an old record into the envelope, once the sound's
    // rate is known.
    void FixForOldFormat(int32_t fadeInEnd, int32_t fadeOutStart, uint32_t sampleRate);
    // Forces the invariants every use relies on: an in point of at least 0,
    // an end frame not before the start frame and at least one pass.
    void Repair();

    float m_inPoint = 0.0f;
    float m_outPoint = 0.0f;
    uint32_t m_startFrame = 0;
    uint32_t m_endFrame = 0;
    uint32_t m_loopCount = 1;
    float m_volume = 1.0f;
    MMX_EnvelopeDesc m_envelope;
};

// The current record. Reading applies Repair(); counts beyond the bytes
// left and non-finite values are refused with the store's storage error.
CPersistentStore& operator<<(CPersistentStore& store, const MMX_SoundBufferDesc& desc);
CPersistentStore& operator>>(CPersistentStore& store, MMX_SoundBufferDesc& desc);
