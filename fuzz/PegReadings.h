#pragma once

// What a peg gives at a spread of frames, as bits, for the fuzz targets that
// check a peg reads the same however it was read before.
#include "AS_PegLevelBase.h"
#include "C3DPoint.h"
#include "SP_Cube.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace fuzz_support {

inline constexpr double kPegFrames[] = {-3.0, 0.0, 0.5, 1.0, 4.0, 17.0, 250.0, 99999.0};

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// What a peg gives at one frame, as bits (a NaN is any NaN).
using Reading = std::vector<uint32_t>;

inline void Add(Reading& reading, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    reading.push_back(value != value ? 0x7fc00000u : bits);
}

inline void Add(Reading& reading, const VS_Matrix& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            Add(reading, value);
}

inline Reading Read(AS_PegLevelBase& peg, double frame)
{
    Reading reading;
    VS_Matrix m;
    peg.GetMatrix(m, frame);
    Add(reading, m);
    peg.GetTranslationRotationMatrix(m, frame);
    Add(reading, m);
    peg.GetInvTranslationRotationMatrix(m, frame);
    Add(reading, m);
    peg.GetTranslationMatrix(m, frame);
    Add(reading, m);
    C3DPoint at, before, after;
    peg.GetPegMotionPathBracketedFramePoint(static_cast<int>(frame), at, before, after);
    for (const C3DPoint& p : {at, before, after}) {
        Add(reading, p.GetX());
        Add(reading, p.GetY());
        Add(reading, p.GetZ());
    }
    return reading;
}

// The readings at every frame, read in order or backwards, each frame twice
// (the second read may take what the first kept), then the path's box.
inline std::vector<Reading> Readings(AS_PegLevelBase& peg, bool backwards)
{
    std::vector<Reading> readings(std::size(kPegFrames) + 1);
    for (size_t k = 0; k < std::size(kPegFrames); ++k) {
        const size_t i = backwards ? std::size(kPegFrames) - 1 - k : k;
        readings[i] = Read(peg, kPegFrames[i]);
        Check(Read(peg, kPegFrames[i]) == readings[i]);
    }
    peg.PegRange();
    peg.LastPegFrameWithLoops();
    VS_Matrix m;
    for (int scale : {1, 2, 1}) {
        SP_Cube cube;
        m.IdentityMatrix();
        m.ScaleMatrix(static_cast<float>(scale));
        peg.GetBoundingCube(cube, m);
        if (scale == 2)
            continue;
        VS_Vector low, high;
        cube.GetMinCorner(low);
        cube.GetMaxCorner(high);
        Reading box {cube.IsEmpty()};
        for (float value : {low.m_x, low.m_y, low.m_z, high.m_x, high.m_y, high.m_z})
            Add(box, value);
        Check(readings.back().empty() || readings.back() == box);
        readings.back() = box;
    }
    return readings;
}

} // namespace fuzz_support
