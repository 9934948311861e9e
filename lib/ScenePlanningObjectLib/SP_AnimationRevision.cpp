#include "SP_AnimationRevision.h"

#include <atomic>

namespace {

// Atomic so that a level edited off the GUI thread (an export or a loader
// working on its own scene) raises it without a data race and no raise is
// lost; relaxed, as the counter orders nothing but itself: whoever hands a
// scene to another thread makes its edits visible, and the counter read
// with them.
std::atomic<uint64_t> s_revision {1};

} // namespace

uint64_t SP_AnimationRevision::Current()
{
    return s_revision.load(std::memory_order_relaxed);
}

void SP_AnimationRevision::Raise()
{
    s_revision.fetch_add(1, std::memory_order_relaxed);
}
