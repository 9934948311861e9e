/*
 * Pins the numbers that the unit classes give, so a changed factor or rounding shows up at once.
 * Conversions are compared exactly where the last bit matters and within a tolerance elsewhere.
 * The frame label tests go through one shared UT_TimeUnits instance, so a test that selects
 * another numbering system sets decimal again at its end.
 */
#include "UT_Angle.h"
#include "UT_Coordinate.h"
#include "UT_Number.h"
#include "UT_TimeUnits.h"

#include <string>

#include <gtest/gtest.h>

TEST(UTAngle, ConvertsWithTheStoredFactorsBitForBit)
{
    UT_Angle angle;
    angle.SetValue(180.0, UT_Angle::kDegrees);
    // The stored factor is rounded, so 180 degrees gives 3.141592653589794, one more in the last
    // digit than the usual value of pi. A factor computed from pi would fail here.
    EXPECT_EQ(angle.GetValue(UT_Angle::kRadians), 180.0 * 0.0174532925199433);
    EXPECT_EQ(angle.GetValue(UT_Angle::kRadians), 3.141592653589794);
    EXPECT_EQ(angle.GetValue(UT_Angle::kDegrees), 180.0);

    angle.SetValue(3.141592653589793, UT_Angle::kRadians);
    EXPECT_EQ(angle.GetValue(UT_Angle::kDegrees), 180.0);

    angle.SetUnit(UT_Angle::kRadians);
    EXPECT_EQ(angle.GetUnit(), UT_Angle::kRadians);
    EXPECT_EQ(angle.GetValue(UT_Angle::kDegrees), 180.0) << "the display unit takes no part in conversion";
}

TEST(UTCoordinate, ConversionTableMatchesTheFieldGeometry)
{
    using C = UT_Coordinate;
    struct Case
    {
        double value;
        C::Units from, to;
        double expected;
        double tolerance;
    };
    // World unit results carry single-precision digits, such as 208.33332824707031 where plain
    // double arithmetic would give 208.3333333.
    const Case cases[] = {
        {1.0, C::kEastWestFields, C::kInches, 0.5, 0.0},
        {1.0, C::kEastWestFields, C::kCentimeters, 1.27, 0.0},
        {1.0, C::kEastWestFields, C::kWorldUnits, 208.33332824707031, 0.0},
        {1.0, C::kInches, C::kEastWestFields, 2.0, 0.0},
        {1.0, C::kInches, C::kNorthSouthFields, 2.6666666666666665, 0.0},
        {1.0, C::kInches, C::kWorldUnits, 416.66665649414062, 0.0},
        {1.0, C::kCentimeters, C::kWorldUnits, 164.04199, 1e-5},
        {1.0, C::kCentimeters, C::kFrontBackFields, 0.21107106, 1e-8},
        {1.0, C::kInches, C::kFrontBackFields, 0.53612048, 1e-8},
        {1.0, C::kFrontBackFields, C::kCentimeters, 4.7377410, 1e-7},
        {1.0, C::kFrontBackFields, C::kWorldUnits, 777.1884711343682, 1e-10},
        {1.0, C::kFrontBackFields, C::kInches, 1.865252376260872, 1e-12},
        {2.0, C::kWorldUnits, C::kWorldUnits, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        UT_Coordinate coordinate;
        coordinate.SetValue(c.value, c.from);
        // A zero tolerance asks for the very same double, not merely a close one.
        if (c.tolerance == 0.0)
            EXPECT_EQ(coordinate.GetValue(c.to), c.expected) << c.from << " -> " << c.to;
        else
            EXPECT_NEAR(coordinate.GetValue(c.to), c.expected, c.tolerance) << c.from << " -> " << c.to;
    }
}

TEST(UTNumber, KeepsValueAndUnit)
{
    UT_Number number;
    number.SetValue(2.5);
    number.SetUnit(UT_Number::kInteger);
    EXPECT_EQ(number.GetValue(), 2.5);
    EXPECT_EQ(number.GetUnit(), UT_Number::kInteger);
}

namespace {

struct FrameCase
{
    // Counted from 0, while labels count from 1: frame 0 is labelled "1" in decimal numbering.
    int frame;
    const char* label;
    bool labelled;
    int colour;
};

// Changes the numbering system of the shared instance and leaves it changed, so the caller has to
// put it back.
void ExpectFrames(UT_TimeUnits::eTimeUnits system, int delta, std::initializer_list<FrameCase> cases)
{
    UT_TimeUnits* units = UT_TimeUnits::GetInstance();
    units->SetNumberingSystem(system);
    EXPECT_EQ(units->GetLabelDelta(), delta);
    for (const FrameCase& c : cases) {
        char buffer[UT_TimeUnits::kFrameLabelSize];
        units->GetFrameLabel(c.frame, buffer);
        EXPECT_EQ(std::string(buffer), c.label) << "frame " << c.frame;
        EXPECT_EQ(units->ShouldLabelCell(c.frame), c.labelled) << "frame " << c.frame;
        EXPECT_EQ(units->GetCellColorIndex(c.frame), c.colour) << "frame " << c.frame;
    }
}

} // namespace

TEST(UTTimeUnits, DecimalNumberingLabelsAndShadesEveryTenthFrame)
{
    EXPECT_EQ(UT_TimeUnits::GetInstance(), UT_TimeUnits::GetInstance());
    // The last row is the largest int: its label is one higher than an int can hold, so the
    // addition has to be done in a wider type.
    ExpectFrames(UT_TimeUnits::kDecimal, 10,
        {{0, "1", false, 0}, {8, "9", false, 0}, {9, "10", true, 1}, {10, "11", false, 0},
            {2147483646, "2147483647", false, 0}, {2147483647, "2147483648", false, 0}});
}

TEST(UTTimeUnits, SixteenFrameNumberingCountsUnitsAndShadesBlocksOfEight)
{
    // The label divides frame + 1 by 16: frame 15 gives 16, hence "1:0". Division rounds toward
    // zero, so frame -2 gives "0:-1". Shading changes between frames 7 and 8 and again at 16.
    ExpectFrames(UT_TimeUnits::kSixteenFramesPerUnit, 16,
        {{0, "0:1", false, 1}, {7, "0:8", false, 1}, {8, "0:9", false, 0}, {14, "0:15", false, 0}, {15, "1:0", true, 0},
            {16, "1:1", false, 1}, {-2, "0:-1", false, 1}});
    UT_TimeUnits::GetInstance()->SetNumberingSystem(UT_TimeUnits::kDecimal);
}

TEST(UTTimeUnits, UnknownNumberingSystemLabelsPlainlyAndShadesNothing)
{
    // An unknown system keeps the spacing of 10 and the plain numbers, but even frame 9 is neither
    // labelled nor shaded.
    ExpectFrames(static_cast<UT_TimeUnits::eTimeUnits>(7), 10, {{9, "10", false, 0}, {15, "16", false, 0}});
    UT_TimeUnits::GetInstance()->SetNumberingSystem(UT_TimeUnits::kDecimal);
}
