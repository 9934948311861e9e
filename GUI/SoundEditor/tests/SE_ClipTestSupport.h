#pragma once

#include "AS_DopeSheetSoundCell.h"
#include "GUT_TestApp.h"
#include "MMX_EnvelopeDesc.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "SE_SoundLevelDlgData.h"
#include "UT_Point.h"

#include <vector>

namespace setest {

// Working data over clips whose sounds have a known format and no overview
// (their waveforms draw as flat lines), at full zoom: 960 pixels a second,
// 12 frames a second, 80 pixels a frame.
class ClipData : public guttest::GuiTest
{
protected:
    static constexpr int kPps = 960;

    ClipData() { m_data.SetZoomFactor(1.0f); }
    ~ClipData() override
    {
        for (AS_DopeSheetSoundCell& clip : m_clips)
            if (!clip.OwnsSoundBuffer())
                delete clip.GetSoundBuffer();
    }
    void Add(uint32_t start, uint32_t stop, float in, float out, float duration)
    {
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        MMX_SoundData::SoundFormat format;
        format.sampleRate = 22050;
        format.bitsPerSample = 16;
        format.channels = 2;
        format.duration = duration;
        sound->SetSoundFormat(format);
        auto* buffer = new MMX_SoundBuffer(sound);
        buffer->m_startFrame = start;
        buffer->m_endFrame = stop;
        buffer->m_inPoint = in;
        buffer->m_outPoint = out;
        m_clips.emplace_back(buffer);
    }
    static UT_Point At(float seconds, int y = 50) { return UT_Point(int(seconds * kPps), y); }
    std::vector<MMX_EnvelopeDesc::TimeAndLevels> Stored(int index = 0) const
    {
        MMX_EnvelopeDesc envelope;
        m_data.GetEnvelope(index, envelope);
        return envelope.GetPoints();
    }

    std::vector<AS_DopeSheetSoundCell> m_clips;
    bool m_streamed = false;
    SE_SoundLevelDlgData m_data {&m_clips, m_streamed, 12, 0x0000FF};
};

} // namespace setest
