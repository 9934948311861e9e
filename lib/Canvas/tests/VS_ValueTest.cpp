/*
 * Checks exact results of colour unpacking and float vector arithmetic, with expected values
 * compared without tolerance.
 */
#include "VS_Vector.h"
#include "VS_RGBA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VSRGBA, PackedValueIsRedFirstAndOpaque)
{
    // The low byte 0x11 becomes red; the top byte 0xAB is dropped and alpha is 255.
    const VS_RGBA c(0xAB332211u);
    EXPECT_EQ(c, VS_RGBA(0x11, 0x22, 0x33, 255)) << "the top byte is not alpha";
}

TEST(VSVector, SinglePrecisionArithmetic)
{
    const VS_Vector v(3.0f, 4.0f, 12.0f);
    EXPECT_EQ(v.Magnitude(), 13.0f);
    EXPECT_EQ(v.Normalize(), VS_Vector(3.0f / 13.0f, 4.0f / 13.0f, 12.0f / 13.0f));
    EXPECT_EQ(VS_Vector().Normalize(), VS_Vector()) << "the zero vector stays zero";
    EXPECT_EQ(v * 2.0f, VS_Vector(6.0f, 8.0f, 24.0f));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(VS_Vector(inf, 1.0f, 0.0f) * 0.0f, VS_Vector()) << "a zero factor never gives NaN";
}

} // namespace
