#pragma once

#include <cstdint>

// Creation sequence numbers of strokes, colour references and layers. Orders
// "by identity" (joint rings, contour tracing, colour votes) use them instead
// of addresses, so the same edits give the same results in every run. The
// counter only grows; main thread only, like the model it numbers.
struct GR_Sequence
{
    static uint64_t Next() { return ++s_last; }

private:
    static uint64_t s_last;
};
