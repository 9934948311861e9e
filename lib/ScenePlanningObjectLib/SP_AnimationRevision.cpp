#include "SP_AnimationRevision.h"

// Atomic so that a level edited off the GUI thread (an export or a loader
// working on its own scene) raises it without a data race and no raise is
// lost; relaxed, as the counter orders nothing but itself: whoever hands a
// scene to another thread makes its edits visible, and the counter read
// with them. A plain word read and raised through the atomic built-ins, so
// that the header, included widely, needs no <atomic>.
uint64_t SP_AnimationRevision::s_revision = 1;

void SP_AnimationRevision::Raise()
{
    __atomic_fetch_add(&s_revision, 1, __ATOMIC_RELAXED);
}
