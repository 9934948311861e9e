#pragma once

#include <cstdint>

// Whether to search the values kept for the last few questions asked: always
// until the search has found nothing several times in a row (more questions
// come round than are kept, as when an animation plays through more frames
// than a level keeps), then only every fourth time, so that a run of
// questions the kept values answer again is found within a few reads.
// Passing a search over is always sound: the value is worked out instead,
// the same bits as the one kept. A value worked out after a search passed
// over is not kept either: it would only replace a kept one never read
// again, and the search that comes round next keeps what it works out.
class AS_KeptLookups
{
public:
    bool ShouldSearch() const { return m_misses < kMissesBeforeSkipping || (m_misses & 3) == 0; }
    void Found() { m_misses = 0; }
    // A search that found nothing, or one passed over.
    void Missed() { m_misses = m_misses == 255 ? kMissesBeforeSkipping : uint8_t(m_misses + 1); }

private:
    static constexpr uint8_t kMissesBeforeSkipping = 8;
    uint8_t m_misses = 0;
};
