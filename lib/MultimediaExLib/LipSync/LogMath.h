#pragma once

namespace LipSync {

constexpr double LZERO = -1.0E10; // the log of zero
constexpr double LSMALL = -0.5E10; // values at or below it count as zero
constexpr double kMinLogExp = -23.02585092994046; // -ln(1e10): below it a log sum does not change
constexpr double kMinLogArg = 2.45E-308; // the smallest argument given to a logarithm

// ln(e^x + e^y). A result that is not a number is fatal.
double LAdd(double x, double y);
// e^x, or 0 when x < LSMALL.
double L2F(double x);

} // namespace LipSync
