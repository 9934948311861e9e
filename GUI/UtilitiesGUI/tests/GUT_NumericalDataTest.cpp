/*
 * Checks how typed text becomes a number, an angle or a coordinate, and how the stored value is
 * turned back into text. Most tests walk a table of inputs: a field is given a known value, fed a
 * text through InputValue, and read back in a chosen unit. That starting value, usually 7, is what
 * tells refused input, which leaves it alone, from input read as 0. Refused coordinates must also
 * raise one warning through the message handler.
 */
#include "GUT_Angle.h"
#include "GUT_Coordinate.h"
#include "GUT_Number.h"

#include "GUT_TestSupport.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// Two decimals at most, with trailing zeros cut: 2.50 gives 2.5. The value 0.125 is exact in
// binary, a true half, and goes down to 0.12, while 0.126 goes up to 0.13. A result of zero loses
// its minus sign, so -0.004 gives 0, and large values such as 1e17 are written out without an
// exponent.
TEST(GUTNumericalData, FormatFloatValueRoundsHundredthsDownAtHalvesAndDropsZeroDecimals)
{
    const GUT_Number field;
    const struct
    {
        double value;
        const char16_t* text;
    } cases[] = {
        {3, u"3"},
        {2.50, u"2.5"},
        {0.126, u"0.13"},
        {0.125, u"0.12"},
        {-1.5, u"-1.5"},
        {1.2341, u"1.23"},
        {1.236, u"1.24"},
        {1.005, u"1"},
        {-0.004, u"0"},
        {-0.126, u"-0.13"},
        {1e12, u"1000000000000"},
        {-1e12, u"-1000000000000"},
        {1e17, u"100000000000000000"},
        {std::numeric_limits<double>::infinity(), u"inf"},
        {-std::numeric_limits<double>::infinity(), u"-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field.FormatFloatValue(c.value), UT_String(c.text)) << c.value;
    EXPECT_EQ(field.FormatFloatValue(std::nan("")), UT_String(u"nan"));
}

// White space between number and unit is skipped but kept inside the unit, and a decimal comma
// belongs to the number, so -3,5deg yields deg. A lone degree sign counts as no unit, and text
// without a number is returned whole.
TEST(GUTNumericalData, UnitEnteredIsWhatFollowsTheNumber)
{
    const GUT_Number field;
    const struct
    {
        const char16_t* text;
        const char16_t* unit;
    } cases[] = {
        {u"12", u""},
        {u"12 ", u""},
        {u"12cm", u"cm"},
        {u"12 \t\r\n in ch", u"in ch"},
        {u"-3,5deg", u"deg"},
        {u"45\u00b0", u""},
        {u"abc", u"abc"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to prove that the call overwrites the string even when there is no
        // unit to report.
        UT_String unit = u"stale";
        EXPECT_TRUE(field.GetUnitStringEntered(c.text, unit));
        EXPECT_EQ(unit, UT_String(c.unit)) << UT_String(c.text).utf8();
    }
}

TEST(GUTAngle, ReadsBareNumbersAndAbbreviatedUnitsInAnyCase)
{
    const double kDegPerRad = 57.29577951308232;
    // Bare numbers are read as degrees here. Matching is by more than the first letters: 30
    // xdegreesx is accepted, yet 30 degx is refused. An empty text means 0, whereas abc, inf and
    // the overflowing 1e400 leave the angle at its former 7.
    const struct
    {
        const char16_t* text;
        double degrees; // NAN: unchanged
    } cases[] = {
        {u"30", 30},
        {u"30d", 30},
        {u"30 DeG", 30},
        {u"30 degrees", 30},
        {u"30 xdegreesx", 30},
        {u"1r", kDegPerRad},
        {u"1 RADI", kDegPerRad},
        {u"1,5 rad", 1.5 * kDegPerRad},
        {u"", 0},
        {u"30 degx", NAN},
        {u"30 grad", NAN},
        {u"abc", NAN},
        {u"1e400", NAN},
        {u"inf", NAN},
    };
    for (const auto& c : cases) {
        GUT_Angle angle;
        angle.SetValue(7, UT_Angle::kDegrees);
        angle.InputValue(c.text);
        const double expected = std::isnan(c.degrees) ? 7 : c.degrees;
        EXPECT_NEAR(angle.GetValue(UT_Angle::kDegrees), expected, 1e-9) << UT_String(c.text).utf8();
    }

    // A bare number takes the field's own unit, so 2 means 2 radians. An entry with a unit is
    // converted and the field's unit stays: 90 d is stored as about 1.5708 rad and shown as 1.57.
    GUT_Angle radians;
    radians.SetUnit(UT_Angle::kRadians);
    radians.InputValue(u"2");
    EXPECT_DOUBLE_EQ(radians.GetValue(UT_Angle::kRadians), 2);
    radians.InputValue(u"90 d");
    EXPECT_EQ(radians.OutputValue(), UT_String(u"1.57"));
    radians.ShowUnit(true);
    EXPECT_EQ(radians.OutputValue(), UT_String(u"1.57 rad"));
}

TEST(GUTCoordinate, ReadsUnitsAndTheDirectionLettersOfItsOwnAxis)
{
    // The display unit decides which direction letters are understood: 5w is -5 on the east-west
    // axis, but w is refused on the north-south axis and in centimetres. West, south and back are
    // the negative directions. On the front-back axis 4 bk still reads as -4, while 4 bkk is
    // refused. Empty text sets 0 without a warning, unlike text that holds no number.
    const struct
    {
        UT_Coordinate::Units display;
        const char16_t* text;
        double value; // NAN: unchanged
        UT_Coordinate::Units unit;
        bool warns;
    } cases[] = {
        {UT_Coordinate::kCentimeters, u"12,5 cm", 12.5, UT_Coordinate::kCentimeters, false},
        {UT_Coordinate::kEastWestFields, u"12,5 CENTIMETRES", NAN, UT_Coordinate::kCentimeters, true},
        {UT_Coordinate::kEastWestFields, u"12,5c", 12.5, UT_Coordinate::kCentimeters, false},
        {UT_Coordinate::kCentimeters, u"2 In", 2, UT_Coordinate::kInches, false},
        {UT_Coordinate::kCentimeters, u"2 inches", 2, UT_Coordinate::kInches, false},
        {UT_Coordinate::kCentimeters, u"300 wu", 300, UT_Coordinate::kWorldUnits, false},
        {UT_Coordinate::kCentimeters, u"300 w", NAN, UT_Coordinate::kWorldUnits, true},
        {UT_Coordinate::kEastWestFields, u"5", 5, UT_Coordinate::kEastWestFields, false},
        {UT_Coordinate::kEastWestFields, u"5 e", 5, UT_Coordinate::kEastWestFields, false},
        {UT_Coordinate::kEastWestFields, u"5w", -5, UT_Coordinate::kEastWestFields, false},
        {UT_Coordinate::kEastWestFields, u"5 WW", NAN, UT_Coordinate::kEastWestFields, true},
        {UT_Coordinate::kNorthSouthFields, u"5 w", NAN, UT_Coordinate::kNorthSouthFields, true},
        {UT_Coordinate::kNorthSouthFields, u"5 s", -5, UT_Coordinate::kNorthSouthFields, false},
        {UT_Coordinate::kCentimeters, u"5 s", NAN, UT_Coordinate::kCentimeters, true},
        {UT_Coordinate::kFrontBackFields, u"4 b", -4, UT_Coordinate::kFrontBackFields, false},
        {UT_Coordinate::kFrontBackFields, u"4 bk", -4, UT_Coordinate::kFrontBackFields, false},
        {UT_Coordinate::kFrontBackFields, u"4 fx", 4, UT_Coordinate::kFrontBackFields, false},
        {UT_Coordinate::kFrontBackFields, u"4 bkk", NAN, UT_Coordinate::kFrontBackFields, true},
        {UT_Coordinate::kCentimeters, u"", 0, UT_Coordinate::kCentimeters, false},
        {UT_Coordinate::kCentimeters, u"no number", NAN, UT_Coordinate::kCentimeters, true},
        {UT_Coordinate::kCentimeters, u"1e400", NAN, UT_Coordinate::kCentimeters, true},
    };
    for (const auto& c : cases) {
        RecordingHandler handler;
        UT_MsgHandlerSetter setter(&handler);
        GUT_Coordinate coordinate;
        coordinate.SetUnit(c.display);
        coordinate.SetValue(7, c.display);
        coordinate.InputValue(c.text);
        const std::string what = UT_String(c.text).utf8();
        // A refused entry is compared in the display unit, because the 7 was set in it; the row's
        // own unit is used for accepted entries only.
        if (std::isnan(c.value)) {
            EXPECT_DOUBLE_EQ(coordinate.GetValue(c.display), 7) << what;
        } else {
            EXPECT_NEAR(coordinate.GetValue(c.unit), c.value, 1e-9) << what;
        }
        // Has to be an ASSERT: the lines below index the first message, which must exist.
        ASSERT_EQ(handler.m_messages.size(), c.warns ? 1u : 0u) << what;
        if (c.warns) {
            EXPECT_EQ(handler.m_messages[0].type, UT_MessageHandler::kWarning);
            EXPECT_EQ(handler.m_messages[0].text,
                UT_String(u"The value could not be read: use a number, optionally followed by a unit."));
        }
    }
}

TEST(GUTCoordinate, NumbersTooLargeToHoldLeaveTheValueUnchanged)
{
    // A one with 309 zeros is beyond the largest double, about 1.8e308, so it fails on reading.
    // The second text, 1.7e308, still fits; it is refused because converting it from inches makes
    // it too large.
    const UT_String huge = u"1" + UT_String(309, u'0');
    const UT_String largest = u"17" + UT_String(307, u'0');
    for (const UT_String& text : {huge, huge + u" cm", largest + u" in"}) {
        GUT_Coordinate coordinate;
        coordinate.SetUnit(UT_Coordinate::kWorldUnits);
        coordinate.SetValue(7, UT_Coordinate::kWorldUnits);
        coordinate.InputValue(text);
        EXPECT_EQ(coordinate.GetValue(UT_Coordinate::kWorldUnits), 7) << text.size();
    }
    GUT_Angle angle;
    angle.SetUnit(UT_Angle::kDegrees);
    angle.SetValue(7, UT_Angle::kDegrees);
    // The number itself fits, but one radian is about 57.3 degrees, so the stored value would
    // overflow.
    angle.InputValue(largest + u" rad");
    EXPECT_EQ(angle.GetValue(UT_Angle::kDegrees), 7);
}

TEST(GUTCoordinate, ShowsUnitsAndDirectionsWithTinyValuesRoundedAwayFromZero)
{
    GUT_Coordinate coordinate;
    coordinate.ShowUnit(true);
    // On the direction axes the letter replaces the sign, so -3.25 shows as 3.25 S, while
    // centimetres and inches keep the minus. Rounding 0.004 to 0 would hide which side it lies on,
    // so it shows as 0.01 E and -0.004 as 0.01 W. Exactly 0 takes the positive letter.
    const struct
    {
        UT_Coordinate::Units unit;
        double value;
        const char16_t* text;
    } cases[] = {
        {UT_Coordinate::kCentimeters, 12.5, u"12.5 cm"},
        {UT_Coordinate::kInches, -2, u"-2 in"},
        {UT_Coordinate::kEastWestFields, 0.004, u"0.01 E"},
        {UT_Coordinate::kEastWestFields, -0.004, u"0.01 W"},
        {UT_Coordinate::kEastWestFields, 0, u"0 E"},
        {UT_Coordinate::kNorthSouthFields, -3.25, u"3.25 S"},
        {UT_Coordinate::kFrontBackFields, 2, u"2 F"},
    };
    for (const auto& c : cases) {
        coordinate.SetUnit(c.unit);
        coordinate.SetValue(c.value, c.unit);
        EXPECT_EQ(coordinate.OutputValue(), UT_String(c.text)) << c.value;
    }
    // The coordinate still holds the last row of the table, 2 on the front-back axis, so changing
    // that row changes the text expected here.
    coordinate.ShowUnit(false);
    EXPECT_EQ(coordinate.OutputValue(), UT_String(u"2"));
    EXPECT_EQ(coordinate.GetUnitString(), UT_String());
}

TEST(GUTNumber, ShowsWholeNumbersInUnitZeroAndUpToTwoDecimalsOtherwise)
{
    // Unit 0 rounds 3.6 to 4, unit 1 keeps the decimals. The output ends in a space in both, and
    // 3.999 becomes 4 because its two rounded decimals are zeros.
    const struct
    {
        int unit;
        double value;
        const char16_t* text;
    } cases[] = {
        {0, 3.6, u"4 "},
        {1, 3.6, u"3.6 "},
        {1, 3.62, u"3.62 "},
        {1, 3.999, u"4 "},
        {1, -0.5, u"-0.5 "},
        {1, 3.0, u"3 "},
    };
    for (const auto& c : cases) {
        GUT_Number number;
        number.SetUnit(static_cast<UT_Number::Units>(c.unit));
        number.SetValue(c.value);
        EXPECT_EQ(number.OutputValue(), UT_String(c.text)) << c.value;
    }

    // These entries build on each other: 2.5 must be stored first to show that the overflowing
    // 1e400 leaves it unchanged. Text without a number sets 0 here, where an angle or coordinate
    // would keep its value.
    GUT_Number number;
    number.InputValue(u"2,5 apples");
    EXPECT_EQ(number.GetValue(), 2.5);
    number.InputValue(u"1e400");
    EXPECT_EQ(number.GetValue(), 2.5);
    number.InputValue(u"none");
    EXPECT_EQ(number.GetValue(), 0);
}
