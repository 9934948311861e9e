#include "LogMath.h"

#include "LipSyncException.h"

#include <cmath>

namespace LipSync {

double LAdd(double x, double y)
{
    const double high = x < y ? y : x;
    const double low = x < y ? x : y;
    const double diff = low - high;
    // Two log zeros add up to log zero, not to a value ln 2 above it.
    if (high < LSMALL)
        return LZERO;
    if (diff < kMinLogExp)
        return high;
    // The result itself is tested rather than errno: errno may hold any
    // value left by unrelated library calls made while the user interface
    // ran between frames.
    const double z = std::exp(diff);
    const double sum = high + std::log(1.0 + z);
    if (!std::isfinite(z) || std::isnan(sum))
        Error(9, "LAdd: exp op failed");
    return sum;
}

double L2F(double x)
{
    return x < LSMALL ? 0.0 : std::exp(x);
}

} // namespace LipSync
