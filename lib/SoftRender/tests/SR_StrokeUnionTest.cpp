#include "SR_MaskLine.h"
#include "SR_PolyLine.h"
#include "SR_Polygon.h"
#include "SR_Sampling.h"
#include "SR_Shader.h"
#include "SR_TestRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace SR_Test;

namespace {

uint32_t BitsOf(const SR_SamplingMask& mask, int word)
{
    return mask.IsFull() ? 0xFFFFFFFFu : mask.IsEmpty() ? 0u : mask.m_words[word];
}

struct Stroke
{
    std::string name;
    float halfWidth;
    std::vector<SR_Point> points;
};

// Hand-picked strokes where a fault would show, then random ones.
std::vector<Stroke> Strokes(int width, int height)
{
    const float w = float(width), h = float(height);
    std::vector<Stroke> strokes = {
        {"near horizontal", 3.0f, {{2.0f, 10.0f}, {40.0f, 10.03f}, {60.0f, 9.98f}}},
        {"near vertical", 2.2f, {{20.0f, 1.0f}, {20.02f, 30.0f}, {19.99f, 45.0f}}},
        {"exactly horizontal and vertical", 4.0f, {{5.0f, 5.0f}, {50.0f, 5.0f}, {50.0f, 40.0f}}},
        {"sub-pixel", 0.5f, {{10.1f, 10.2f}, {10.6f, 10.4f}, {10.3f, 10.9f}, {11.2f, 11.1f}}},
        {"thin and long", 0.5f, {{1.0f, 1.0f}, {60.0f, 45.0f}}},
        {"wider than the image", 40.0f, {{10.0f, 10.0f}, {50.0f, 30.0f}}},
        {"clipped at every side", 6.0f,
            {{-5.0f, 20.0f}, {30.0f, -4.0f}, {w + 3.0f, 25.0f}, {30.0f, h + 5.0f}, {-3.0f, 20.0f}}},
        {"on pixel borders", 2.0f, {{4.0f, 4.0f}, {20.0f, 4.0f}, {20.0f, 20.0f}, {4.0f, 20.0f}}},
        {"folding back", 3.5f, {{3.0f, 12.5f}, {50.0f, 12.5f}, {5.0f, 13.0f}}},
    };
    std::mt19937 random(20261217u);
    std::uniform_real_distribution<float> x(-8.0f, w + 8.0f), y(-8.0f, h + 8.0f), step(-25.0f, 25.0f);
    std::uniform_real_distribution<float> halfWidth(0.5f, 40.0f), thin(0.5f, 7.0f);
    std::uniform_int_distribution<int> count(2, 8);
    for (int s = 0; s < 120; ++s) {
        Stroke stroke {"random " + std::to_string(s), s % 4 == 0 ? halfWidth(random) : thin(random), {}};
        SR_Point p {x(random), y(random)};
        for (int k = count(random); k > 0; --k) {
            stroke.points.push_back(p);
            p = {p.m_x + step(random), p.m_y + step(random)};
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

} // namespace

TEST(StrokeUnion, EveryRowEqualsTheUnionOfItsSegmentsDrawnAlone)
{
    // A stroke's line takes full pixels inside a segment's row straight, the
    // others through the segment's own line: each row must equal the union
    // of every segment polygon drawn alone in the general way, mask for mask,
    // with the same range and the same answer to AddedCoverage, over pixels
    // already covered (which neither may write), with anti-aliasing off, and
    // with and without AVX2 where the processor has it.
    constexpr int kWidth = 64, kHeight = 48;
    const SR_Colour black = Premultiplied(0, 0, 0, 1.0f);
    const bool hasAvx2 = SR_UseAvx2();
    int compared = 0;
    for (const bool avx2 : {true, false})
        for (const bool antialias : {true, false})
            for (const bool someCovered : {false, true})
                for (const Stroke& s : Strokes(kWidth, kHeight)) {
                    // The wide lines the samplings make take it.
                    SR_SetUseAvx2(avx2 && hasAvx2);
                    SR_PolyLine stroke(s.halfWidth, nullptr);
                    for (const SR_Point& p : s.points)
                        stroke.Add(p);
                    if (!stroke.Prepare(kHeight, kWidth, SR_Options()))
                        continue;
                    for (int row = 0; row < kHeight; ++row) {
                        SR_Sampling sampling(kWidth, row, false, antialias, nullptr);
                        if (someCovered)
                            for (int p = (row * 7) % 5; p < kWidth; p += 3 + row % 4) {
                                SR_SamplingMask full;
                                full.SetFull();
                                sampling.AddNoAlpha(p, full, black);
                            }
                        SR_MaskLine line(kWidth, row);
                        line.Reset(row);
                        stroke.CalcCoverage(line, &sampling);
                        SR_MaskLine expected(kWidth, row);
                        expected.Reset(row);
                        for (const std::unique_ptr<SR_Polygon>& polygon : *stroke.Polygons()) {
                            if (!polygon->Contains(row))
                                continue;
                            SR_MaskLine alone(kWidth, row);
                            polygon->Shade(alone, &sampling);
                            expected.Add(alone);
                        }
                        const std::string where = s.name + ", row " + std::to_string(row)
                            + (antialias ? "" : ", aliased") + (someCovered ? ", over covered pixels" : "")
                            + (avx2 ? "" : ", without AVX2");
                        ASSERT_EQ(line.HasRange(), expected.HasRange()) << where;
                        ASSERT_EQ(line.AddedCoverage(), expected.AddedCoverage()) << where;
                        if (!expected.HasRange())
                            continue;
                        ASSERT_EQ(line.First(), expected.First()) << where;
                        ASSERT_EQ(line.Last(), expected.Last()) << where;
                        for (int p = 0; p < kWidth; ++p) {
                            ASSERT_EQ(line[p].IsFull(), expected[p].IsFull()) << where << ", pixel " << p;
                            for (int w = 0; w < 8; ++w)
                                ASSERT_EQ(BitsOf(line[p], w), BitsOf(expected[p], w))
                                    << where << ", pixel " << p << ", word " << w;
                            compared += !expected[p].IsEmpty();
                        }
                    }
                }
    SR_SetUseAvx2(hasAvx2);
    EXPECT_GT(compared, 10000);
}

TEST(StrokeUnion, StrokesOfOneColourAreColouredOnlyWhereTheirSegmentsTouch)
{
    // Strokes of one colour in a row are coloured run by run, the runs of
    // the segments they touch: the pixels must equal colouring the whole
    // united line at once, row after row through one sampling (a mask left
    // behind in a gap shows in a later row; wholly covered pixels come as
    // interior bits, and a mask another segment wrote there must go), for
    // strokes far apart, a few pixels apart, overlapping and clipped,
    // folding back on themselves, over covered pixels or none.
    constexpr int kWidth = 240, kHeight = 60;
    const SR_Colour colour = Premultiplied(200, 40, 90, 1.0f);
    const SR_Colour black = Premultiplied(0, 0, 0, 1.0f);
    struct Case
    {
        std::string name;
        std::vector<Stroke> strokes;
    };
    std::vector<Case> cases = {
        {"far apart", {{"a", 2.0f, {{10.0f, 5.0f}, {30.0f, 50.0f}}}, {"b", 3.0f, {{200.0f, 2.0f}, {180.0f, 55.0f}}}}},
        {"a few pixels apart",
            {{"a", 1.5f, {{40.0f, 5.0f}, {40.5f, 55.0f}}}, {"b", 1.5f, {{47.0f, 5.0f}, {47.2f, 55.0f}}},
                {"c", 1.5f, {{58.0f, 5.0f}, {58.0f, 55.0f}}}}},
        {"zigzag", {{"a", 2.5f, {{5.0f, 10.0f}, {100.0f, 30.0f}, {10.0f, 50.0f}, {220.0f, 20.0f}, {120.0f, 58.0f}}}}},
        {"overlapping and clipped",
            {{"a", 6.0f, {{-10.0f, 20.0f}, {250.0f, 25.0f}}}, {"b", 4.0f, {{100.0f, -5.0f}, {110.0f, 70.0f}}},
                {"c", 0.5f, {{20.0f, 30.0f}, {230.0f, 31.0f}, {20.0f, 33.0f}}}}},
        // Wide segments whose joins fold back: one segment's wholly covered
        // pixels hold another's edges, met in either order.
        {"wide with sharp joins",
            {{"a", 9.0f, {{10.0f, 10.0f}, {120.0f, 40.0f}, {15.0f, 50.0f}, {200.0f, 8.0f}}},
                {"b", 5.5f, {{230.0f, 55.0f}, {60.0f, 5.0f}, {90.0f, 58.0f}, {100.0f, 2.0f}}}}},
        {"random", Strokes(kWidth, kHeight)},
        {"more than 64 segments", {{"a", 1.5f, {}}, {"b", 3.0f, {}}}},
    };
    // Waves of 150 and 70 points: segments from several groups of 64 on
    // one row.
    for (int k = 0; k < 150; ++k)
        cases.back().strokes[0].points.push_back({5.0f + 1.5f * float(k), 30.0f + 25.0f * std::sin(0.7f * float(k))});
    for (int k = 0; k < 70; ++k)
        cases.back().strokes[1].points.push_back({230.0f - 3.0f * float(k), 30.0f + 20.0f * std::cos(1.3f * float(k))});
    for (const Case& c : cases)
        for (const bool someCovered : {false, true}) {
            SR_PolyLineContainer container(colour);
            std::vector<SR_PolyLine*> strokes;
            for (const Stroke& s : c.strokes) {
                auto* stroke = new SR_PolyLine(s.halfWidth, nullptr);
                for (const SR_Point& p : s.points)
                    stroke->Add(p);
                container.Add(stroke);
                strokes.push_back(stroke);
            }
            container.Prepare(kHeight, kWidth, SR_Options());
            SR_Sampling sampling(kWidth, 0, false, true, nullptr);
            SR_Sampling expected(kWidth, 0, false, true, nullptr);
            SR_MaskLine whole(kWidth, 0);
            for (int row = 0; row < kHeight; ++row) {
                sampling.Reset(row);
                expected.Reset(row);
                if (someCovered)
                    for (int p = (row * 5) % 7; p < kWidth; p += 4 + row % 5) {
                        SR_SamplingMask full;
                        full.SetFull();
                        sampling.AddNoAlpha(p, full, black);
                        expected.AddNoAlpha(p, full, black);
                    }
                container.Shade(sampling);
                whole.Reset(row);
                for (SR_PolyLine* stroke : strokes)
                    stroke->CalcCoverage(whole, &expected);
                if (whole.HasRange())
                    for (int p = whole.First(); p <= whole.Last(); ++p)
                        if (!whole[p].IsEmpty() && !expected.IsCovered(p))
                            expected.AddNoAlpha(p, whole[p], colour);
                const std::string where
                    = c.name + ", row " + std::to_string(row) + (someCovered ? ", over covered pixels" : "");
                for (int p = 0; p < kWidth; ++p) {
                    const SR_SubPixel& ours = sampling.Pixel(p);
                    const SR_SubPixel& theirs = expected.Pixel(p);
                    ASSERT_EQ(ours.m_mask.IsFull(), theirs.m_mask.IsFull()) << where << ", pixel " << p;
                    for (int w = 0; w < 8; ++w)
                        ASSERT_EQ(BitsOf(ours.m_mask, w), BitsOf(theirs.m_mask, w)) << where << ", pixel " << p;
                    ASSERT_EQ(ours.m_colour.m_red, theirs.m_colour.m_red) << where << ", pixel " << p;
                    ASSERT_EQ(ours.m_colour.m_green, theirs.m_colour.m_green) << where << ", pixel " << p;
                    ASSERT_EQ(ours.m_colour.m_blue, theirs.m_colour.m_blue) << where << ", pixel " << p;
                    ASSERT_EQ(ours.m_colour.m_alpha, theirs.m_colour.m_alpha) << where << ", pixel " << p;
                }
            }
        }
}

TEST(StrokeUnion, DirectRowsCountSubRowsAsTheScanLinesDo)
{
    // The walk of a polygon's segments too: it counts a segment that starts
    // and climbs by whole multiples of 2^-48 its own way.
    const auto check = [](double o, double m, int from, int to) {
        double expectedO = o;
        uint8_t expected[16];
        const bool expectedCounted = SR_CountSubRows(expectedO, m, from, to, expected);
        for (const auto count : {&SR_CountSubRowsDirect, &SR_CountSubRowsWalked}) {
            double actualO = o;
            uint8_t actual[16];
            const bool actualCounted = count(actualO, m, from, to, actual);
            // Written out only when a check fails: these run millions of times.
            const auto where = [&] {
                return ::testing::Message() << std::hexfloat << "o " << o << " m " << m << " columns " << from << ".."
                                            << to << (count == &SR_CountSubRowsDirect ? ", direct" : ", walked");
            };
            EXPECT_EQ(actualCounted, expectedCounted) << where();
            EXPECT_EQ(actualO, expectedO) << where();
            EXPECT_TRUE(std::equal(actual, actual + 16, expected)) << where();
        }
    };
    // Runs that stay in the row, leave it or enter the sub-row below half
    // way or at their last column, from every first column to every last.
    const double kAt[] = {-1.0, std::nextafter(-1.0, 0.0), -0.5, 0.0, 7.0, 15.0, std::nextafter(16.0, 0.0), 16.0,
        16.5, 17.0, -3.0, 20.0};
    const double kSlopes[] = {0.0, 1e-9, -1e-9, 1.0 / 16.0, -1.0 / 16.0, 0.25, -0.25, 1.0, -1.0, 3.0, -3.0, 1e12, -1e12};
    for (const double o : kAt)
        for (const double m : kSlopes)
            for (int from = 0; from < 16; ++from)
                for (int to = from + 1; to <= 16; ++to)
                    check(o, m, from, to);
    // A first crossing within the sub-row below the row counts as one of 15
    // (as the walk of a polygon's segments takes it).
    for (const double o : {16.0, 16.5, std::nextafter(17.0, 0.0)})
        for (const double m : kSlopes)
            for (int from = 0; from < 16; ++from)
                for (int to = from + 1; to <= 16; ++to) {
                    double below = o, within = 15.0;
                    uint8_t belowRows[16], withinRows[16];
                    EXPECT_EQ(SR_CountSubRows(below, m, from, to, belowRows),
                        SR_CountSubRows(within, m, from, to, withinRows));
                    EXPECT_EQ(below, within) << "o " << o << " m " << m << " columns " << from << ".." << to;
                    EXPECT_TRUE(std::equal(belowRows, belowRows + 16, withinRows));
                }
    std::mt19937 random(1217);
    std::uniform_real_distribution<double> at(-2.0, 18.0), slope(-2.0, 2.0), exponent(-12.0, 3.0);
    std::uniform_int_distribution<int> column(0, 15);
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const int a = column(random), b = column(random);
        const double m = i % 2 ? slope(random) : std::copysign(std::pow(10.0, exponent(random)), slope(random));
        const double o = i % 3 ? at(random) : std::round(at(random) * 16.0) / 16.0;
        check(o, m, std::min(a, b), std::max(a, b) + 1);
    }
    // Slopes of floats, as the scan lines' are, from starts beside the row's
    // limits and powers of two, in steps of 2^-48 (whose sums within the row
    // never round) and finer (whose sums may, as the walk rounds them), and
    // within the sub-row below the row (where the walk goes on from 15).
    const double kUlp = 0x1p-48;
    const double kStarts[] = {-1.0 + kUlp, 1.0 - kUlp, 2.0 - kUlp, 4.0 - 3.0 * kUlp, 8.0 - kUlp, 16.0 - kUlp,
        0.5 - kUlp, 3.0 + kUlp, -0.5 - kUlp, -1.0 + kUlp / 2.0, -0.5 - kUlp / 8.0, 2.0 - kUlp / 16.0, 8.0 - kUlp / 2.0,
        16.0 - kUlp / 4.0, 0.1, 16.0, 16.0 + 5.0 * kUlp, 17.0 - kUlp, 16.0 + kUlp / 2.0};
    const double kFloatSlopes[]
        = {0.25, -0.25, kUlp, -kUlp, 3.0 * kUlp, 1.0 + 0x1p-23, -(1.0 + 0x1p-23), 0.5 + 0x1p-24, 0x1.fffffep-20};
    for (const double o : kStarts)
        for (const double m : kFloatSlopes)
            for (int from = 0; from < 16; ++from)
                check(o, m, from, 16);
    // Lines of floats crossing a row near theirs or far from it.
    std::uniform_real_distribution<float> x(0.0f, 200.0f), b(-50.0f, 50.0f);
    std::uniform_int_distribution<int> row(-20, 200);
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const int a = column(random), c = column(random);
        const float m
            = i % 2 ? float(slope(random)) : float(std::copysign(std::pow(10.0, exponent(random)), slope(random)));
        const float x0 = x(random);
        const double r = double(row(random));
        const double y = double(m) * x0 + double(b(random));
        const double o = (y - (i % 4 ? std::floor(y) : r)) * 16.0;
        check(o, m, std::min(a, c), std::max(a, c) + 1);
    }
}
