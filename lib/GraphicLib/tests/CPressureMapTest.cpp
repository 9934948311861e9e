/*
 * Checks the pressure samples recorded along a stroke: how appending merges them, how smoothing
 * averages them and how a pressure is looked up between two of them. Each sample pairs a pressure
 * with a position, and the tests append positions in ascending order. Expected values are worked
 * out by hand from maps of a few samples.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "CPressureMap.h"

namespace {

std::vector<float> Pressures(const CPressureMap& map)
{
    std::vector<float> p;
    for (const auto& e : map.GetElements())
        p.push_back(e.m_pressure);
    return p;
}

TEST(PressureMap, AppendReplacesAMouseFirstSampleAndMergesEqualPositions)
{
    CPressureMap map;
    map.Append(1.0f, 0.0f);
    map.Append(0.4f, 2.0f);
    ASSERT_EQ(map.GetElements().size(), 2u);
    EXPECT_EQ(map.GetElements()[0].m_pressure, 0.4f);
    EXPECT_EQ(map.GetElements()[0].m_position, 0.0f);
    EXPECT_EQ(map.GetElements()[1].m_pressure, 0.4f);
    EXPECT_EQ(map.GetElements()[1].m_position, 2.0f);

    // At an equal position the larger pressure stays: 0.3 gives way to 0.6, and 0.5 then changes
    // nothing.
    CPressureMap same;
    same.Append(0.3f, 2.0f);
    same.Append(0.6f, 2.0f);
    same.Append(0.5f, 2.0f);
    ASSERT_EQ(same.GetElements().size(), 1u);
    EXPECT_EQ(same.GetElements()[0].m_pressure, 0.6f);

    // Only the second sample replaces the first.
    CPressureMap later;
    later.Append(1.0f, 0.0f);
    later.Append(1.0f, 1.0f);
    later.Append(0.2f, 2.0f);
    EXPECT_EQ(Pressures(later), (std::vector<float> {1.0f, 1.0f, 0.2f}));
}

TEST(PressureMap, SmoothCopiesTheSecondIntoTheFirstThenAverages)
{
    CPressureMap map;
    map.Append(0.0f, 0.0f);
    map.Append(1.0f, 1.0f);
    map.Append(0.0f, 2.0f);
    // The first sample takes the second's value, giving 1, 1, 0. With radius 1 and the ends
    // repeated, the means are (1+1+1)/3, (1+1+0)/3 and (1+0+0)/3.
    map.Smooth(1, 1);
    const std::vector<float> p = Pressures(map);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f / 3.0f);
    EXPECT_EQ(map.GetElements()[2].m_position, 2.0f) << "positions stay";

    // A lone sample has no second one to copy and becomes full pressure, whatever it was.
    CPressureMap lone;
    lone.Append(0.0f, 0.0f);
    lone.Smooth(3, 2);
    EXPECT_EQ(Pressures(lone), std::vector<float> {1.0f});

    // A radius far beyond the map is the mean with the ends repeated, and
    // takes no longer than a small one.
    CPressureMap wide;
    wide.Append(0.2f, 0.0f);
    wide.Append(0.2f, 1.0f);
    wide.Append(0.8f, 2.0f);
    // Half of so wide a window repeats 0.2 and the other half 0.8, hence 0.5. The width, twice the
    // radius plus one, would not fit in an int.
    wide.Smooth(1, INT_MAX);
    for (float v : Pressures(wide))
        EXPECT_NEAR(v, 0.5f, 1e-6f);

    CPressureMap empty;
    empty.Smooth(2, 2);
    EXPECT_TRUE(empty.GetElements().empty());
}

TEST(PressureMap, GetPressureAtInterpolatesWithAndWithoutAHint)
{
    CPressureMap map;
    map.Append(0.2f, 0.0f);
    map.Append(0.6f, 10.0f);
    map.Append(0.6f, 20.0f);
    map.Append(0.1f, 30.0f);
    struct Case
    {
        float position;
        float expected;
    };
    // Positions outside the map take the nearest end's pressure. At 25 the result is halfway from
    // 0.6 to 0.1, which is 0.35.
    const std::vector<Case> cases {
        {5.0f, 0.4f}, {-1.0f, 0.2f}, {0.0f, 0.2f}, {15.0f, 0.6f}, {25.0f, 0.35f}, {30.0f, 0.1f}, {99.0f, 0.1f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(map.GetPressureAt(c.position), c.expected) << "at " << c.position;

    // Walking along the stroke with one hint gives the same values.
    int hint = -1;
    // The hint carries over from one lookup to the next, so the positions are visited in ascending
    // order and the negative one is left out.
    for (const Case& c : cases) {
        if (c.position >= 0.0f) {
            EXPECT_FLOAT_EQ(map.GetPressureAt(c.position, hint), c.expected) << "hinted at " << c.position;
        }
    }
    // Position 12 lies between samples 1 and 2, one segment past the hinted one.
    hint = 0;
    EXPECT_FLOAT_EQ(map.GetPressureAt(12.0f, hint), 0.6f);
    EXPECT_EQ(hint, 1) << "the next segment moves the hint";

    EXPECT_EQ(CPressureMap().GetPressureAt(3.0f), 1.0f) << "an empty map is full pressure";
}

} // namespace
