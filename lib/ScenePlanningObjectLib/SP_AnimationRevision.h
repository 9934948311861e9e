#pragma once

#include <cstdint>

// The animation's edit counter, one for the whole process. Every change of
// anything a level's matrix or motion-path box, or a colour-transform
// effect's factors, is worked out from raises it: each non-const member of
// the curves, their keys and handles and the boxes that hold them, the peg
// data's and each level's transformation setters, loads and undo restores,
// the colour transform's function setters and loads, and every accessor that hands out a key, a key
// list or a handle writable (raised at the hand-out, so the write that
// follows is covered: such a key is written before the scene is read
// again). Refills of what is worked out from the keys (samples, timings,
// kept results) do not raise it. A result kept under a value of the counter
// stands until the counter moves.
class SP_AnimationRevision
{
public:
    // Inline: the composition of a frame reads it several times a level.
    static uint64_t Current() { return __atomic_load_n(&s_revision, __ATOMIC_RELAXED); }
    static void Raise();

private:
    // Read and raised atomically only (see Raise).
    static uint64_t s_revision;
};
