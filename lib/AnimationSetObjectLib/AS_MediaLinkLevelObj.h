#pragma once

#include "UT_SharedPtr.h"

#include <cstdint>
#include <vector>

class AS_CellIterator;
class CDopeSheetObj;

// A linked animation (a scene of another project or a library template),
// shared by counted pointer. This is the stand-in the lower layers are built
// and tested against: the linked scene is given, not loaded.
class AS_MediaObj : public UT_ShareBase
{
public:
    // `scene` null stands for an animation that cannot be loaded.
    explicit AS_MediaObj(CDopeSheetObj* scene)
        : m_scene(scene)
    { }

    // Binds the cursor to the linked animation's scene; false when it
    // cannot be loaded.
    bool GetCellIterator(AS_CellIterator& cursor) const;

private:
    CDopeSheetObj* m_scene;
};

// One run of frames [start, end) of a media-link level that shows a linked
// animation.
struct AS_MediaSequence
{
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    const AS_MediaObj* m_media = nullptr;

    int32_t GetStartFrame() const { return m_startFrame; }
    int32_t GetEndFrame() const { return m_endFrame; }
    const AS_MediaObj* GetMediaObj() const { return m_media; }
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
