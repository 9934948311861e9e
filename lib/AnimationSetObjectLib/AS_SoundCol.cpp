/*
 * Flattens the sounds of a level or a whole scene into a list of clips for one mixing pass.
 * AS_CollectSceneSound walks the columns and passes each level visible in the scene to
 * AS_CollectLevelSound, which appends to the caller's list and never clears it. Entries point at
 * buffers owned by the levels, so the levels must not change while the list is in use.
 */
#include "AS_SoundCol.h"

#include "AS_COVisIdx.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "CDopeSheetObj.h"
#include "MMX_SoundBuffer.h"

#include <algorithm>

AS_SoundColElem::AS_SoundColElem(
    const MMX_SoundBuffer* buffer, int32_t linkOffset, int32_t sequenceStart, int32_t sequenceStop)
    : m_buffer(buffer)
{
    // Example with linkOffset 10 and a sequence over 100 to 150: a buffer at 4 to 40 has begun
    // before the link's first frame, so it skips 6 and plays 100 to 130. A buffer starting at 20
    // skips nothing and starts at 110.
    const int64_t s = buffer ? int64_t(buffer->m_startFrame) : 0;
    const int64_t e = buffer ? int64_t(buffer->m_endFrame) : 0;
    int64_t start = 0;
    int64_t stop = int64_t(sequenceStart) + e - linkOffset;
    if (s <= linkOffset) {
        m_skip = static_cast<int32_t>(std::min<int64_t>(linkOffset - s, INT32_MAX));
        start = sequenceStart;
    } else {
        start = int64_t(sequenceStart) + s - linkOffset;
    }
    stop = std::min<int64_t>(stop, sequenceStop);
    // The sums are made in 64 bits and clamped, because a negative frame would wrap in the
    // unsigned members.
    m_startFrame = static_cast<uint32_t>(std::clamp<int64_t>(start, 0, UINT32_MAX));
    m_endFrame = static_cast<uint32_t>(std::clamp<int64_t>(stop, 0, UINT32_MAX));
}

void AS_SoundColElem::Init(const MMX_SoundBuffer* buffer)
{
    m_frameOffset = 0;
    m_skip = 0;
    m_buffer = buffer;
    m_startFrame = buffer ? buffer->m_startFrame : 0;
    m_endFrame = buffer ? buffer->m_endFrame : 0;
}

void AS_SoundCol::AddOffset(int32_t offset)
{
    // Adds to the offset already there, so nested links sum their shifts.
    for (AS_SoundColElem& elem : *this)
        elem.m_frameOffset += offset;
}

void AS_SoundCol::Merge(const AS_SoundCol& other)
{
    insert(end(), other.begin(), other.end());
}

int64_t AS_SoundCol::GetLastFrame() const
{
    if (empty())
        return 0;
    // Starts from the lowest value because offsets can be negative: a clip ending at 10 with
    // offset -30 counts as -20.
    int64_t last = INT64_MIN;
    for (const AS_SoundColElem& elem : *this)
        last = std::max(last, int64_t(elem.m_frameOffset) + elem.m_endFrame);
    return last;
}

void AS_CollectLevelSound(
    const AS_DopeSheetLevelObj* level, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int32_t offset)
{
    const auto* sound = dynamic_cast<const AS_SoundLevel*>(level);
    if (!sound) {
        const auto* link = withMedia ? dynamic_cast<const AS_MediaLinkLevelObj*>(level) : nullptr;
        if (link) {
            // Linked clips gather in a list of their own, so that the offset moves only them and
            // not the entries already in the column.
            AS_SoundCol linked;
            link->GetSoundBufferIds(linked, onlyStreamed);
            linked.AddOffset(offset);
            column.Merge(linked);
        }
        return;
    }
    if (onlyStreamed && !sound->IsStreamed())
        return;
    std::vector<MMX_SoundBuffer*> buffers;
    sound->GetBuffers(buffers);
    for (const MMX_SoundBuffer* buffer : buffers) {
        // A clip whose sound was missing at load has nothing to play.
        if (!buffer)
            continue;
        AS_SoundColElem elem(buffer);
        elem.m_frameOffset = offset;
        column.push_back(elem);
    }
}

void AS_CollectSceneSound(
    const CDopeSheetObj* scene, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int32_t offset)
{
    const AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return;
    const int count = order->GetVisibleSize(AS_COVisIdx::kColumnGroup);
    for (int index = 0; index < count; ++index) {
        const int node = order->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, index);
        // The node index is checked against the tree before it is used to ask for visibility or
        // the level.
        if (node < 0 || node >= order->GetSize() || !order->IsSceneVisible(node))
            continue;
        AS_CollectLevelSound(order->GetLevelPtr(node), onlyStreamed, withMedia, column, offset);
    }
}
