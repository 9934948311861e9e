#pragma once

#include "MMX_SoundBufferDesc.h"
#include "MMX_SoundData.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class UT_Progress;

// One use of a sound: its properties and a shared reference to the sound
// data, with the operations that make the sound's format and waveform
// overview known. Every live buffer is listed, in creation order, so that
// all overviews can be computed in one pass and a buffer found by name.
class MMX_SoundBuffer : public MMX_SoundBufferDesc
{
public:
    // An index range into the waveform overview.
    struct Range
    {
        uint32_t first = 0;
        uint32_t last = 0;
    };

    explicit MMX_SoundBuffer(UT_SharedPtr<MMX_SoundData> sound);
    ~MMX_SoundBuffer();
    MMX_SoundBuffer(const MMX_SoundBuffer&) = delete;
    MMX_SoundBuffer& operator=(const MMX_SoundBuffer&) = delete;

    // A buffer over the whole sound; null for null data. Throws
    // std::runtime_error "can't open sound file" when the format cannot be
    // found.
    static MMX_SoundBuffer* Create(UT_SharedPtr<MMX_SoundData> sound, int frameRate);
    // A buffer with the given properties (repaired); null on any failure.
    static MMX_SoundBuffer* Create(UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc);
    static MMX_SoundBuffer* Clone(const MMX_SoundBuffer* buffer);
    // The first live buffer whose sound is named exactly `name`.
    static MMX_SoundBuffer* GetSoundBuffer(const UT_String& name);
    static const std::vector<MMX_SoundBuffer*>& GetSoundBufferList() { return sSoundBufferList; }

    void SetProperties(const MMX_SoundBufferDesc& desc);
    const MMX_SoundBufferDesc& GetProperties() const { return *this; }
    const UT_SharedPtr<MMX_SoundData>& GetSoundData() const { return m_sound; }
    UT_String GetSoundName() const;
    bool GetSoundFormat(MMX_SoundData::SoundFormat& format) const;
    bool IsDisplayable() const;
    // A fixed estimate of the scene model's memory accounting.
    uint32_t GetSize() const { return 60; }

    // Throws QT_Exception 'nilp' when the sound cannot be decoded.
    bool ComputeFormat();
    // Never throws: failures are reported to the user and give false.
    bool ComputeWaveForm(UT_Progress* progress);
    static void ComputeAllWaveForm(UT_Progress* progress);
    bool GetWaveFormAmplitude(Range& range, float from, float to, float& span, bool& stereo) const;

private:
    UT_SharedPtr<MMX_SoundData> m_sound;

    static std::vector<MMX_SoundBuffer*> sSoundBufferList;
};
