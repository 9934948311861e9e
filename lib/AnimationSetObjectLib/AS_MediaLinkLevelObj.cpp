#include "AS_MediaLinkLevelObj.h"

bool AS_MediaSequence::ConvertLevelIndexToLinkIndex(int frame, int& linkFrame) const
{
    if (frame < m_startFrame || frame >= m_endFrame)
        return false;
    linkFrame = static_cast<int>(int64_t(frame) - m_startFrame + m_linkOffset);
    return true;
}

const AS_MediaSequence* AS_MediaLinkLevelObj::GetMediaSequenceUnderSeq(int frame, int span) const
{
    for (const AS_MediaSequence& sequence : m_sequences) {
        if (sequence.m_startFrame <= frame && frame < sequence.m_endFrame
            && int64_t(sequence.m_startFrame) < int64_t(frame) + span)
            return &sequence;
    }
    return nullptr;
}
