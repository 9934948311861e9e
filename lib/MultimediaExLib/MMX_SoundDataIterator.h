#pragma once

#include "MMX_SoundDataIteratorInterface.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>

class MMX_SoundData;

// Base of the decoders of one sound. After construction the output format
// equals the source format.
class MMX_SoundDataIterator : public MMX_SoundDataIteratorInterface
{
public:
    // A new decoder for the sound (owned by the caller), or null when its
    // name's extension is not a supported format. Decoder errors are thrown
    // as QT_Exception.
    static MMX_SoundDataIterator* CreateSoundIterator(UT_SharedPtr<MMX_SoundData> sound);

    const UT_String& GetName() const { return m_name; }
    uint32_t GetSourceRate() const { return m_sourceRate; }
    int GetSourceBits() const { return m_sourceBits; }
    int GetSourceChannels() const { return m_sourceChannels; }
    uint32_t GetSourceSampleCount() const { return m_sourceSampleCount; }

protected:
    // Makes the output format the source format.
    void UseSourceFormat()
    {
        m_rate = m_sourceRate;
        m_bits = m_sourceBits;
        m_channels = m_sourceChannels;
    }

    UT_String m_name;
    uint32_t m_sourceRate = 0;
    int m_sourceBits = 0;
    int m_sourceChannels = 0;
    uint32_t m_sourceSampleCount = 0;
};
