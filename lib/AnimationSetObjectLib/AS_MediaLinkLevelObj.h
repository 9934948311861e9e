#pragma once

#include "AS_DopeSheetId.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <vector>

class AS_CellIterator;
class CDopeSheetObj;
class CM_PaletteList;

// A linked animation (a scene of another project or a library template),
// shared by counted pointer. This is the stand-in the lower layers are built
// and tested against: the linked scene is given, not loaded.
class AS_MediaObj : public UT_ShareBase
{
public:
    // `scene` null stands for an animation that cannot be loaded.
    explicit AS_MediaObj(CDopeSheetObj* scene, CM_PaletteList* palettes = nullptr)
        : m_scene(scene)
        , m_palettes(palettes)
    { }

    // Binds the cursor to the linked animation's scene; false when it
    // cannot be loaded.
    bool GetCellIterator(AS_CellIterator& cursor) const;
    // The linked animation's palettes; null when it has none.
    CM_PaletteList* GetPaletteList() const { return m_palettes; }
    // The id of the linked animation's scene; -1 without one.
    AS_DopeSheetId GetDopeSheetId() const;

private:
    CDopeSheetObj* m_scene;
    CM_PaletteList* m_palettes;
};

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
