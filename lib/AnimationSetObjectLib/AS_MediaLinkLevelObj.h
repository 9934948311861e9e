#pragma once

#include "AS_MediaObj.h"

#include <cstdint>
#include <vector>

// One run of frames [start, end) of a media-link level that shows a linked
// animation.
struct AS_MediaSequence
{
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    const AS_MediaObj* m_media = nullptr;
    // The frame of the linked animation shown at the start frame.
    int32_t m_linkOffset = 0;

    int32_t GetStartFrame() const { return m_startFrame; }
    int32_t GetEndFrame() const { return m_endFrame; }
    const AS_MediaObj* GetMediaObj() const { return m_media; }
    // The frame of the linked animation that level frame `frame` shows;
    // false, `linkFrame` untouched, outside the sequence.
    bool ConvertLevelIndexToLinkIndex(int frame, int& linkFrame) const;
};

// A level that shows linked animations over runs of frames. This is the
// stand-in the lower layers are built and tested against.
class AS_MediaLinkLevelObj
{
public:
    void AddSequence(const AS_MediaSequence& sequence) { m_sequences.push_back(sequence); }
    // The sequence at `frame` that starts before `frame` + `span`; null
    // when none does.
    const AS_MediaSequence* GetMediaSequenceUnderSeq(int frame, int span) const;

private:
    std::vector<AS_MediaSequence> m_sequences;
};
