#pragma once

#include <cstdint>

// The two enumerations shared by the whole geometry kernel. Both are stored
// as 32-bit integers.
struct GR_Constants
{
    // Whether a box side, or the end of a segment or curve, belongs to it.
    enum Boundary : int32_t
    {
        Open = 0,
        Closed = 1
    };

    // The rule by which a closed path contains a point.
    enum FillType : int32_t
    {
        EvenOdd = 0,
        NonZero = 1
    };

    // Computed points are snapped to this grid so that exact tests stay
    // consistent between operations.
    static constexpr double GridStep = 0.0009765625; // 2^-10

    // Curves are halved until the box of their control points has a
    // perimeter below this before they are treated as straight.
    static constexpr double SubdivisionPerimeter = 32.0;

    // Halving a curve only shrinks it while its coordinates have spare
    // precision; past this many halvings (a curve wider than 2^69 units, or
    // a non-finite one) it is treated as straight so that every subdivision
    // ends.
    static constexpr int MaxSubdivisionDepth = 64;
};
