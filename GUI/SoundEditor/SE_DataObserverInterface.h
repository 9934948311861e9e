#pragma once

#include <cstdint>

// What changed in the sound editor's working data: one word of bits, sent
// with every notice of SE_SoundLevelDlgData.
struct SE_UpdateData
{
    enum Bits : uint32_t
    {
        kSelection = 1,
        kTimes = 2, // in or out point of a clip
        kClips = 4, // a clip inserted or removed
        kFrames = 8, // start or stop frames of clips
        kLooping = 16,
        kEnvelope = 32,
        kZoom = 64,
        kRange = 128, // the level playback range
    };

    bool Has(uint32_t bits) const { return (m_bits & bits) != 0; }

    uint32_t m_bits = 0;
};

// The sound editor's dialog and panes, told of every change of its data.
class SE_DataObserverInterface
{
public:
    virtual ~SE_DataObserverInterface() = default;
    virtual void OnUpdateSoundData(const SE_UpdateData& data) = 0;
};
