#pragma once

#include <cstdint>
#include <vector>

class AS_DopeSheetLevelObj;
class CDopeSheetObj;
class MMX_SoundBuffer;

// One clip of a sound column: its buffer (owned by a sound level) and the
// scene frames it plays at, moved by the offset when mixed. Clips of linked
// animations may have their head cut away (skip).
//
// Start and stop frame stay unsigned, as the mixers and the buffers take
// them.
struct AS_SoundColElem
{
    AS_SoundColElem() = default;
    explicit AS_SoundColElem(const MMX_SoundBuffer* buffer) { Init(buffer); }
    // A clip of a linked animation placed by a media sequence that shows
    // the animation's frames from `linkOffset` on over [sequenceStart,
    // sequenceStop).
    AS_SoundColElem(const MMX_SoundBuffer* buffer, int32_t linkOffset, int32_t sequenceStart, int32_t sequenceStop);

    // Offset and skip 0, the frames of the buffer.
    void Init(const MMX_SoundBuffer* buffer);

    int32_t m_frameOffset = 0;
    int32_t m_skip = 0;
    uint32_t m_startFrame = 0;
    uint32_t m_endFrame = 0;
    const MMX_SoundBuffer* m_buffer = nullptr;
};

// The flat list of clips one playback or export pass mixes, in the order of
// collection. It points at buffers of sound levels: it lives for one pass.
class AS_SoundCol : public std::vector<AS_SoundColElem>
{
public:
    AS_SoundCol() = default;

    void AddOffset(int32_t offset);
    void Merge(const AS_SoundCol& other);
    // The largest stop frame + offset over the entries; 0 when empty.
    int64_t GetLastFrame() const;
};

// Appends one entry per clip of a sound level (streamed ones only when
// `onlyStreamed`), each with `offset`; with `withMedia`, the sounds of the
// animations a media-link level shows, moved onto its frames and by
// `offset`. Other levels add nothing.
void AS_CollectLevelSound(
    const AS_DopeSheetLevelObj* level, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int32_t offset);
// The same over the scene's exposure-sheet columns in their order, leaving
// out the levels hidden from the scene.
void AS_CollectSceneSound(
    const CDopeSheetObj* scene, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int32_t offset);
