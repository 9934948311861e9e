/*
 * Answers playback range queries from two stored frames while the free-range flag is set, and
 * otherwise from a callback shared by all instances.
 */
#include "SPO_Settings.h"

#include <utility>

namespace {

// A function-local static is built on first use, so a provider can be installed during static
// initialisation whatever the order of the source files.
SPO_Settings::SceneFrameRange& Provider()
{
    static SPO_Settings::SceneFrameRange provider;
    return provider;
}

} // namespace

void SPO_Settings::SetSceneFrameRangeProvider(SceneFrameRange provider)
{
    Provider() = std::move(provider);
}

SPO_Settings::SPO_Settings(CAnimationSetObj* set, const AS_DopeSheetId& scene)
    : m_set(set)
    , m_scene(scene)
{ }

SPO_Settings::~SPO_Settings() = default;

void SPO_Settings::SceneRange(int32_t& start, int32_t& end) const
{
    start = 0;
    end = 0;
    int32_t s = 0;
    int32_t e = 0;
    // The provider writes to s and e, so anything it leaves there before returning false is
    // dropped and the caller gets (0, 0).
    if (Provider() && Provider()(m_set, s, e)) {
        start = s;
        end = e;
    }
}

int32_t SPO_Settings::GetPlaybackStartFrame() const
{
    if (m_freeRange)
        return m_startFrame;
    int32_t start = 0;
    int32_t end = 0;
    SceneRange(start, end);
    return start;
}

int32_t SPO_Settings::GetPlaybackEndFrame() const
{
    if (m_freeRange)
        return m_endFrame;
    int32_t start = 0;
    int32_t end = 0;
    SceneRange(start, end);
    return end;
}

void SPO_Settings::SetPlaybackFreeRange(bool free)
{
    m_freeRange = free;
    // The copy also runs when free is false and overwrites frames set earlier, so custom frames
    // must be set after this call.
    SceneRange(m_startFrame, m_endFrame);
}
