#include "SR_DitherTables.h"
#include "SR_MaskLine.h"
#include "SR_PolyLine.h"
#include "SR_Shader.h"
#include "SR_TestRender.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace SR_Test;

namespace {

SR_SamplingMask PartialWithArea(int bits)
{
    SR_SamplingMask mask;
    mask.SetBits(0);
    for (int i = 0; i < bits; ++i)
        mask.m_words[i / 32] |= 1u << (i % 32);
    return mask;
}

uint16_t RowOf(const SR_SamplingMask& mask, int r)
{
    return uint16_t(mask.m_words[r / 2] >> (16 * (r % 2)));
}

// A top line's mask in state 0 (full), 1 (empty) or 2 (random bits).
SR_SamplingMask MaskInState(int state, std::mt19937& random)
{
    SR_SamplingMask mask;
    if (state == 0) {
        mask.SetFull();
    } else if (state == 1) {
        mask.SetEmpty();
    } else {
        std::uniform_int_distribution<int> word(0, 0xFFFF);
        mask.SetBits(0);
        for (uint32_t& w : mask.m_words)
            w = uint32_t(word(random)) | uint32_t(word(random)) << 16;
    }
    return mask;
}

// The coverage of one row of a polygon, as a mask line.
struct Coverage
{
    Coverage(SR_Polygon& polygon, int width, int row, bool edgeAntiAliasing = true)
        : sampling(width, row, false, true, nullptr)
        , line(width, row)
    {
        SR_Options options;
        options.m_edgeAntiAliasing = edgeAntiAliasing;
        polygon.Prepare(16, width, options);
        polygon.Shade(line, &sampling);
    }
    SR_Sampling sampling;
    SR_MaskLine line;
};

} // namespace

TEST(SamplingMask, HelpersFollowTheirStates)
{
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(0), 0u);
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(3), 0x00070007u);
    EXPECT_EQ(SR_SamplingMask::LastColumnMask(16), 0xFFFFFFFFu);

    SR_SamplingMask half = PartialWithArea(128);
    EXPECT_EQ(half.Area(), 128);
    half.Threshold(0.5f);
    EXPECT_TRUE(half.IsFull());
    SR_SamplingMask less = PartialWithArea(127);
    less.Threshold(0.5f);
    EXPECT_TRUE(less.IsEmpty());

    SR_SamplingMask partial = PartialWithArea(5);
    partial.AddLastColumnRight(0);
    EXPECT_TRUE(partial.IsFull());
    SR_SamplingMask kept = PartialWithArea(40);
    const SR_SamplingMask before = kept;
    kept.ClearLastColumnRight(16);
    EXPECT_EQ(kept, before);

    SR_SamplingMask full;
    full.SetFull();
    full.ClipWith(PartialWithArea(256));
    EXPECT_TRUE(full.IsPartial());
    EXPECT_EQ(full.Area(), 0);
    EXPECT_TRUE(full.NormalizeEmpty());
}

// The top line's column operations without branches, against the way they
// were written with them, for every state and every column count (clamped
// outside 0..16): the same state, and in the partial state the same words.
TEST(SamplingMask, ColumnOperationsKeepTheirStates)
{
    using Mask = SR_SamplingMask;
    const auto clamp = [](int n) { return n < 0 ? 0 : (n > 16 ? 16 : n); };
    const auto setBits = [](Mask& m, uint32_t word) {
        m.m_state = Mask::kPartial;
        for (uint32_t& w : m.m_words)
            w = word;
    };
    const auto set = [&](Mask& m, int n) {
        n = clamp(n);
        if (n == 0)
            m.m_state = Mask::kEmpty;
        else if (n == 16)
            m.m_state = Mask::kFull;
        else
            setBits(m, Mask::LastColumnMask(n));
    };
    const auto setRight = [&](Mask& m, int n) {
        n = clamp(n);
        if (n == 0)
            m.m_state = Mask::kFull;
        else if (n == 16)
            m.m_state = Mask::kEmpty;
        else
            setBits(m, ~Mask::LastColumnMask(n));
    };
    const auto addRight = [&](Mask& m, int n) {
        n = clamp(n);
        if (m.m_state == Mask::kEmpty) {
            setRight(m, n);
            return;
        }
        if (n == 16 || m.m_state == Mask::kFull)
            return;
        if (n == 0) {
            m.m_state = Mask::kFull;
            return;
        }
        for (uint32_t& w : m.m_words)
            w |= ~Mask::LastColumnMask(n);
    };
    const auto clearRight = [&](Mask& m, int n) {
        n = clamp(n);
        if (n == 16 || m.m_state == Mask::kEmpty)
            return;
        if (n == 0) {
            m.m_state = Mask::kEmpty;
            return;
        }
        if (m.m_state == Mask::kFull)
            setBits(m, 0xFFFFFFFFu);
        for (uint32_t& w : m.m_words)
            w &= Mask::LastColumnMask(n);
    };
    struct Operation
    {
        const char* name;
        std::function<void(Mask&, int)> reference;
        void (Mask::*tested)(int);
    };
    const Operation operations[] = {
        {"SetLastColumn", set, &Mask::SetLastColumn},
        {"SetLastColumnRight", setRight, &Mask::SetLastColumnRight},
        {"AddLastColumnRight", addRight, &Mask::AddLastColumnRight},
        {"ClearLastColumnRight", clearRight, &Mask::ClearLastColumnRight},
    };
    Mask empty;
    empty.SetEmpty();
    Mask full;
    full.SetFull();
    Mask all;
    all.SetBits(0xFFFFFFFFu);
    const Mask starts[] = {empty, full, PartialWithArea(0), PartialWithArea(77), all};
    for (const Operation& operation : operations)
        for (const Mask& start : starts)
            for (int n = -3; n <= 19; ++n) {
                Mask expected = start, got = start;
                operation.reference(expected, n);
                (got.*operation.tested)(n);
                EXPECT_EQ(got, expected) << operation.name << " from state " << start.m_state << " area "
                                         << (start.IsPartial() ? start.Area() : -1) << ", n = " << n;
            }
}

// The walks end a segment early where the rest of it is covered: the
// one-word test must answer as NextUncovered does, at the ends of words
// and of a row that ends within one.
TEST(Sampling, CoveredThroughAnswersAsNextUncovered)
{
    const SR_Colour red {1.0f, 0.0f, 0.0f, 1.0f};
    std::mt19937 random(23);
    std::bernoulli_distribution covered(0.8);
    // The row's last word is filled past the width (covered bits beyond the
    // row): widths ending within a word, at its end, and a single pixel.
    for (const int width : {150, 128, 1})
        for (int trial = 0; trial < 20; ++trial) {
            SR_Sampling sampling(width, 0, false, true, nullptr);
            // A row drawn, then the next one (Reset) drawn again.
            for (int row = 0; row < 2; ++row) {
                if (row == 1) {
                    sampling.Reset(1);
                    for (int p = 0; p <= width; ++p)
                        ASSERT_EQ(sampling.NextUncovered(p), p) << "width " << width << ", after a reset";
                }
                std::vector<bool> full(std::size_t(width), false);
                for (int p = 0; p < width; ++p) {
                    // Whole runs in some trials, ending at and across word ends.
                    if (trial % 2 == 0 ? covered(random) : (p < 63 || p > 64 + trial)) {
                        SR_SamplingMask mask;
                        mask.SetFull();
                        sampling.AddNoAlpha(p, mask, red);
                        full[std::size_t(p)] = true;
                    }
                }
                for (int first = 0; first < width; ++first) {
                    int expected = first;
                    while (expected < width && full[std::size_t(expected)])
                        ++expected;
                    ASSERT_EQ(sampling.NextUncovered(first), expected)
                        << "width " << width << ", trial " << trial << ", row " << row << ", from " << first;
                    for (int last = first; last < width; ++last)
                        ASSERT_EQ(sampling.CoveredThrough(first, last), expected > last)
                            << "width " << width << ", trial " << trial << ", pixels " << first << " to " << last;
                }
            }
        }
}

TEST(SamplingMask, DitherTablesHaveTheirCountsAndPermutations)
{
    for (int level = 0; level <= 256; ++level) {
        SR_SamplingMask mask;
        mask.SetBits(0);
        std::memcpy(mask.m_words, _kMasks[level], sizeof mask.m_words);
        ASSERT_EQ(mask.Area(), level);
        if (level > 1 && level < 256) {
            bool nested = true;
            for (int w = 0; w < 8; ++w)
                nested = nested && (_kMasks[level - 1][w] & ~_kMasks[level][w]) == 0;
            EXPECT_FALSE(nested) << "pattern " << level - 1 << " lies inside " << level;
        }
    }
    for (int order = 0; order < 256; ++order) {
        int seen = 0;
        for (int r = 0; r < 16; ++r)
            seen |= 1 << _kOrder[order][r];
        ASSERT_EQ(seen, 0xFFFF);
    }
    ResetNewOrder();
    SR_SamplingMask full;
    full.SetFull();
    full.SetTransparancy(0.5f);
    EXPECT_EQ(full.Area(), 128);
}

// Each dithered row keeps the bits of the pattern row its order names, and
// only those the mask had: checked bit by bit over every order, from full,
// empty-bits and random masks, for levels across the range.
TEST(SamplingMask, TransparencyKeepsThePermutedPatternRows)
{
    std::mt19937 random(7);
    SR_SamplingMask randomBits;
    randomBits.SetBits(0);
    for (uint32_t& w : randomBits.m_words)
        w = uint32_t(random());
    SR_SamplingMask full;
    full.SetFull();
    SR_SamplingMask noBits;
    noBits.SetBits(0);
    const struct
    {
        SR_SamplingMask start;
        float alpha;
    } cases[] = {{full, 0.5f}, {full, 1.0f / 256.0f}, {full, 0.99999994f}, {randomBits, 0.25f}, {randomBits, 0.7f},
        {noBits, 0.5f}};
    for (const auto& c : cases) {
        ResetNewOrder();
        const uint32_t* pattern = _kMasks[int(c.alpha * 256.0f)];
        for (int call = 1; call <= 256; ++call) {
            SR_SamplingMask mask = c.start;
            mask.SetTransparancy(c.alpha);
            ASSERT_TRUE(mask.IsPartial());
            const uint8_t* order = _kOrder[call & 0xFF];
            for (int r = 0; r < 16; ++r) {
                const int source = order[r];
                const uint16_t patternRow = uint16_t(pattern[source / 2] >> (16 * (source % 2)));
                const uint16_t startRow = c.start.IsFull() ? uint16_t(0xFFFF) : RowOf(c.start, r);
                ASSERT_EQ(RowOf(mask, r), startRow & patternRow)
                    << "alpha " << c.alpha << " call " << call << " row " << r;
            }
        }
    }
}

TEST(ScanConversion, RectangleCoversItsColumnsExactly)
{
    std::unique_ptr<SR_Polygon> rect(MakeRect(2.25f, 1.0f, 5.5f, 5.0f, {}));
    for (int row = 1; row <= 4; ++row) {
        Coverage coverage(*rect, 10, row);
        const SR_MaskLine& line = coverage.line;
        ASSERT_TRUE(line[2].IsPartial());
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(RowOf(line[2], r), 0xFFF0) << "row " << row;
            EXPECT_EQ(RowOf(line[5], r), 0x00FF) << "row " << row;
        }
        EXPECT_TRUE(coverage.line[3].NormalizeFull());
        EXPECT_TRUE(coverage.line[4].NormalizeFull());
        EXPECT_TRUE(line[1].IsEmpty());
        EXPECT_TRUE(line[6].IsEmpty());
    }
    Coverage outside(*rect, 10, 5);
    EXPECT_TRUE(outside.line.IsEmpty());
}

TEST(ScanConversion, EdgeInsideARowSetsTheSubRowsBelowIt)
{
    // Top edge half way down row 1: the lower eight sub-rows are covered.
    std::unique_ptr<SR_Polygon> rect(MakeRect(1.0f, 1.5f, 3.0f, 4.0f, {}));
    Coverage coverage(*rect, 6, 1);
    ASSERT_TRUE(coverage.line[1].IsPartial());
    EXPECT_EQ(coverage.line[1].Area(), 128);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(RowOf(coverage.line[1], r), 0xFFFF);

    Coverage flat(*rect, 6, 1, false);
    EXPECT_TRUE(!flat.line.HasRange() || flat.line.IsEmpty()) << "a horizontal edge adds nothing without edge AA";

    std::unique_ptr<SR_Polygon> mirrored(
        MakePolygon({{1.0f, 1.5f}, {3.0f, 1.5f}, {3.0f, 4.0f}, {1.0f, 4.0f}}, {}, true));
    Coverage cleared(*mirrored, 6, 1);
    EXPECT_TRUE(cleared.line[1].NormalizeEmpty()) << "read backwards, the outline clears its sub-samples";
}

TEST(ScanConversion, EdgeEndingInsideARowCountsOnlyItsOwnPart)
{
    // The long lower edge runs from (14, 2.25) to (0, 3.25): inside row 2 it
    // lies right of x = 3.5 only. Left of that row 2 is wholly inside; the
    // edge's line beyond its end must not clear the sub-rows there.
    std::unique_ptr<SR_Polygon> triangle(MakePolygon({{-0.75f, 0.25f}, {14.0f, 2.25f}, {0.0f, 3.25f}}, {}));
    Coverage coverage(*triangle, 16, 2);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(coverage.line[p].NormalizeFull()) << "pixel " << p;
    // Pixel 3 loses only the corner right of x = 3.5, below y = 2.96 (two
    // sub-samples), and at most the lowest sub-row of that half.
    EXPECT_GE(coverage.line[3].Area(), 256 - 12);
    // Row 0 holds the first vertex: the upper edge ends at (-0.75, 0.25)
    // and reaches y = 1 at x = 4.78; nothing of it lies in pixel 5.
    Coverage top(*triangle, 16, 0);
    EXPECT_TRUE(!top.line.HasRange() || top.line.Last() < 5 || top.line[5].NormalizeEmpty());
}

TEST(ScanConversion, SubRowsOfAPixelMatchTheWalkColumnByColumn)
{
    // The walk a column at a time, each crossing the previous one plus the
    // slope: a column within the row counts int(16 - o), one within the
    // sub-row below counts one and restarts from 15, others count none.
    const auto walk = [](double& o, double m, int from, int to, uint8_t rows[16]) {
        std::fill(rows, rows + 16, uint8_t(0));
        bool counted = false;
        for (int c = from; c < to; ++c, o += m) {
            if (!(o < 17.0) || o <= -1.0)
                continue;
            rows[c] = o >= 16.0 ? uint8_t(1) : uint8_t(int(16.0 - o));
            if (o >= 16.0)
                o = 15.0;
            counted = true;
        }
        return counted;
    };
    const auto check = [&](double o, double m, int from, int to) {
        double expectedO = o, actualO = o;
        uint8_t expected[16], actual[16];
        const bool expectedCounted = walk(expectedO, m, from, to, expected);
        const bool actualCounted = SR_CountSubRows(actualO, m, from, to, actual);
        // Written out only when a check fails: these run millions of times.
        const auto where
            = [&] { return ::testing::Message() << "o " << o << " m " << m << " columns " << from << ".." << to; };
        EXPECT_EQ(actualCounted, expectedCounted) << where();
        EXPECT_EQ(actualO, expectedO) << where();
        EXPECT_TRUE(std::equal(actual, actual + 16, expected)) << where();
    };
    // Crossings on and beside the limits of the row and of the sub-row
    // below it, flat, steep and huge slopes, runs that leave the row or
    // enter the sub-row below half way.
    const double kAt[] = {-1.0, std::nextafter(-1.0, 0.0), -0.5, 0.0, 1e-12, 7.0, 15.0, std::nextafter(16.0, 0.0), 16.0,
        16.5, std::nextafter(17.0, 0.0), 17.0, -3.0, 20.0};
    const double kSlopes[] = {
        0.0, 1e-9, -1e-9, 1.0 / 16.0, -1.0 / 16.0, 0.25, -0.25, 1.0, -1.0, 0.999999, 3.0, -3.0, 1e12, -1e12, 0.1, -0.1};
    const std::pair<int, int> kColumns[] = {{0, 16}, {0, 1}, {15, 16}, {3, 9}, {0, 6}, {10, 16}, {5, 10}, {2, 14}};
    for (const double o : kAt)
        for (const double m : kSlopes)
            for (const auto& [from, to] : kColumns)
                check(o, m, from, to);
    std::mt19937 random(62);
    std::uniform_real_distribution<double> at(-2.0, 18.0), slope(-2.0, 2.0), exponent(-12.0, 3.0);
    std::uniform_int_distribution<int> column(0, 15);
    for (int i = 0; i < 200000; ++i) {
        const int a = column(random), b = column(random);
        const double m = i % 2 ? slope(random) : std::copysign(std::pow(10.0, exponent(random)), slope(random));
        // Crossings on sixteenths land on the limits of sub-rows.
        const double o = i % 3 ? at(random) : std::round(at(random) * 16.0) / 16.0;
        check(o, i % 5 ? m : std::round(m * 64.0) / 64.0, std::min(a, b), std::max(a, b) + 1);
        if (HasFailure())
            return;
    }
}

TEST(ScanConversion, RowsInAnyOrderMatchAFreshPreparation)
{
    // A polygon prepared once builds its scan lines from the first row
    // shaded: rows asked for later, above or below it, must still come out
    // as from a fresh preparation.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-3.0f, 19.0f);
    const auto makeStar = [&] {
        auto polygon = std::make_unique<SR_Polygon>(false, nullptr);
        for (int k = 0; k < 9; ++k)
            polygon->Add(coordinate(random), coordinate(random));
        return polygon;
    };
    for (const bool edgeAntiAliasing : {true, false})
        for (int round = 0; round < 20; ++round) {
            std::unique_ptr<SR_Polygon> once = makeStar();
            SR_Polygon fresh(false, nullptr);
            const auto outlines = once->Outlines();
            for (const SR_Point& p : outlines.front())
                fresh.Add(p.m_x, p.m_y);
            SR_Options options;
            options.m_edgeAntiAliasing = edgeAntiAliasing;
            if (!once->Prepare(16, 16, options))
                continue;
            for (int row : {9, 2, 15, 0, 9, 5}) {
                SR_Sampling sampling(16, row, false, true, nullptr);
                SR_MaskLine line(16, row);
                once->Shade(line, &sampling);
                Coverage expected(fresh, 16, row, edgeAntiAliasing);
                for (int p = 0; p < 16; ++p)
                    ASSERT_EQ(line[p], expected.line[p]) << "round " << round << " row " << row << " pixel " << p;
            }
        }
}

TEST(ScanConversion, MirroredOutlinesClampedColumnsAndShortPreparationsDrawTheSameRows)
{
    // A mirrored polygon walks its outlines backwards: given each outline's
    // points in reverse it meets the same edges in the same order, so every
    // row must come out the same. A polygon inside the image's columns draws
    // its segments unclamped: in a line 8 pixels narrower, where its right
    // part is cut off, the columns left must hold the same masks. One or two
    // lines left to build take room for every edge instead of counting: an
    // image ending one or two rows below must give the row as a taller one.
    constexpr int kWidth = 16, kNarrow = kWidth - 8;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(0.0f, float(kWidth)), row(-2.0f, 18.0f), band(0.0f, 2.0f);
    std::uniform_int_distribution<int> points(3, 9), outlines(1, 3), place(0, 5), top(0, 12);
    const auto shadeRow = [](SR_Polygon& polygon, int width, int r, bool edgeAntiAliasing, int height = 16) {
        SR_Options options;
        options.m_edgeAntiAliasing = edgeAntiAliasing;
        auto coverage = std::make_unique<std::pair<SR_Sampling, SR_MaskLine>>(std::piecewise_construct,
            std::forward_as_tuple(width, r, false, true, nullptr), std::forward_as_tuple(width, r));
        if (polygon.Prepare(height, width, options))
            polygon.Shade(coverage->second, &coverage->first);
        return coverage;
    };
    for (int round = 0; round < 300; ++round) {
        // Every third polygon lies within two rows, some of its points on
        // their tops.
        const float flatTop = round % 3 == 1 ? float(top(random)) : -1.0f;
        std::vector<std::vector<SR_Point>> shape(std::size_t(outlines(random)));
        for (auto& outline : shape)
            for (int k = points(random); k > 0; --k) {
                // Points on the image's sides and on the narrow line's right
                // side, as well as between, and in some polygons left of the
                // image.
                const int at = place(random);
                const float x = at == 0         ? 0.0f
                    : at == 1                   ? float(kWidth)
                    : at == 2                   ? float(kNarrow)
                    : at == 3 && round % 4 == 0 ? -coordinate(random) / 4.0f
                                                : coordinate(random);
                const float y = flatTop < 0.0f ? row(random) : at == 4 ? flatTop + 1.0f : flatTop + band(random);
                outline.push_back({x, y});
            }
        SR_Polygon forwards(false, nullptr), backwards(true, nullptr);
        for (const auto& outline : shape) {
            forwards.OpenOutline();
            backwards.OpenOutline();
            for (std::size_t k = 0; k < outline.size(); ++k) {
                forwards.Add(outline[k].m_x, outline[k].m_y);
                backwards.Add(outline[outline.size() - 1 - k].m_x, outline[outline.size() - 1 - k].m_y);
            }
        }
        for (const bool edgeAntiAliasing : {true, false})
            for (int r = 0; r < 16; ++r) {
                const auto expected = shadeRow(forwards, kWidth, r, edgeAntiAliasing);
                const auto mirrored = shadeRow(backwards, kWidth, r, edgeAntiAliasing);
                const auto narrow = shadeRow(forwards, kNarrow, r, edgeAntiAliasing);
                for (int p = 0; p < kWidth; ++p) {
                    const SR_SamplingMask& mask = expected->second[p];
                    ASSERT_EQ(mirrored->second[p], mask) << "round " << round << " row " << r << " pixel " << p;
                    if (p < kNarrow) {
                        ASSERT_EQ(narrow->second[p], mask) << "round " << round << " row " << r << " pixel " << p;
                    }
                }
                // Built from row r on, rows up to 13 have three lines or more.
                for (int lines = 1; r < 14 && lines <= 2; ++lines) {
                    const auto shorter = shadeRow(forwards, kWidth, r, edgeAntiAliasing, r + lines);
                    for (int p = 0; p < kWidth; ++p)
                        ASSERT_EQ(shorter->second[p], expected->second[p])
                            << "round " << round << " row " << r << " lines " << lines << " pixel " << p;
                }
            }
    }
}

TEST(ScanConversion, CloseOutlineDropsDegenerateOutlines)
{
    SR_Polygon triangle(false, nullptr);
    triangle.Add(0, 0);
    triangle.Add(1, 1);
    triangle.Add(0, 0);
    triangle.CloseOutline();
    EXPECT_TRUE(triangle.Outlines().empty());

    SR_Polygon quad(false, nullptr);
    for (auto [x, y] : {std::pair {0.f, 0.f}, {4.f, 0.f}, {4.f, 4.f}, {0.f, 0.f}})
        quad.Add(x, y);
    quad.CloseOutline();
    ASSERT_EQ(quad.Outlines().size(), 1u);
    EXPECT_EQ(quad.Outlines()[0].size(), 3u);
}

TEST(ScanConversion, OutlinesKeepTheirPointsBeyondThePolygonsOwnRoom)
{
    // A first outline of n points, a degenerate one dropped on closing and a
    // hole of four: the points move out of the polygon's own room on the way.
    for (const int n : {3, 63, 64, 65, 150}) {
        SR_Polygon polygon(false, nullptr);
        polygon.OpenOutline();
        for (int i = 0; i < n; ++i)
            polygon.Add(float(i), float(i) * 0.5f);
        polygon.CloseOutline();
        polygon.OpenOutline();
        polygon.Add(-1.0f, -1.0f);
        polygon.Add(-2.0f, -2.0f);
        polygon.CloseOutline();
        polygon.OpenOutline();
        for (int i = 0; i < 4; ++i)
            polygon.Add(1000.0f + float(i), -float(i));
        polygon.CloseOutline();
        const auto outlines = polygon.Outlines();
        ASSERT_EQ(outlines.size(), 2u) << n;
        ASSERT_EQ(outlines[0].size(), std::size_t(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(outlines[0][std::size_t(i)].m_x, float(i)) << n << " point " << i;
            EXPECT_EQ(outlines[0][std::size_t(i)].m_y, float(i) * 0.5f) << n << " point " << i;
        }
        ASSERT_EQ(outlines[1].size(), 4u) << n;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(outlines[1][std::size_t(i)].m_x, 1000.0f + float(i)) << n << " hole point " << i;
    }
}

TEST(ScanConversion, AddWidensTheRowsAsPointsCome)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr int kLimitRow = int(kSR_CoordinateLimit);
    struct Step
    {
        float x, y;
        int lowest, highest;
    };
    // Each point's row is floor(y); refused points leave the rows as they
    // were; huge ones count at the limit.
    const Step steps[] = {{0.0f, 2.5f, 2, 2}, {1.0f, -0.5f, -1, 2}, {2.0f, 7.0f, -1, 7}, {nan, 40.0f, -1, 7},
        {3.0f, nan, -1, 7}, {inf, 50.0f, -1, 7}, {4.0f, -1.0f, -1, 7}, {5.0f, -1.25f, -2, 7},
        {6.0f, 3e38f, -2, kLimitRow}, {7.0f, -3e38f, -kLimitRow, kLimitRow}};
    SR_Polygon polygon(false, nullptr);
    for (const Step& step : steps) {
        polygon.Add(step.x, step.y);
        EXPECT_EQ(polygon.Lowest(), step.lowest) << step.x << ", " << step.y;
        EXPECT_EQ(polygon.Highest(), step.highest) << step.x << ", " << step.y;
    }

    // Past the polygon's own room, in a second outline, and through an
    // outline that closing drops.
    SR_Polygon many(false, nullptr);
    many.OpenOutline();
    for (int i = 0; i < 150; ++i) {
        many.Add(float(i), 10.0f + float(i) * 0.25f);
        ASSERT_EQ(many.Highest(), 10 + i / 4) << i;
    }
    many.CloseOutline();
    many.OpenOutline();
    many.Add(0.0f, -3.5f);
    many.Add(1.0f, -3.5f);
    many.CloseOutline();
    EXPECT_EQ(many.Lowest(), -4);
    EXPECT_TRUE(many.Contains(-4));
    EXPECT_FALSE(many.Contains(-5));

    // A stroke's rows take its half-width either side.
    SR_PolyLine stroke(1.5f, nullptr);
    stroke.Add({0.0f, 4.0f});
    EXPECT_EQ(stroke.Lowest(), 2);
    EXPECT_EQ(stroke.Highest(), 5);
    stroke.Add({3.0f, 10.25f});
    EXPECT_EQ(stroke.Highest(), 11);
}

TEST(ScanConversion, BadGeometryIsBoundedAndRefused)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    SR_Polygon polygon(false, nullptr);
    polygon.Add(nan, 1.0f);
    polygon.Add(1.0f, inf);
    EXPECT_TRUE(polygon.Outlines().empty()) << "non-finite points are refused";

    // Far outside the int range, nearly vertical and nearly horizontal.
    std::unique_ptr<SR_Polygon> huge(
        MakePolygon({{-3e38f, -3e38f}, {3e38f, 1e-38f}, {1e-38f, 3e38f}, {2.0f, 2.0000001f}}, {}));
    for (int row = 0; row < 16; ++row) {
        Coverage coverage(*huge, 8, row);
        for (int p = coverage.line.First(); p <= coverage.line.Last(); ++p)
            ASSERT_LE(coverage.line[p].IsPartial() ? coverage.line[p].Area() : 0, 256);
    }
}

TEST(ScanConversion, ManyEdgesAboveASubSampleSaturateInsteadOfWrapping)
{
    // 300 copies of one rectangle whose top edge lies inside row 0: 300
    // crossings above each lower sub-sample. Wrapping 8-bit counters would
    // leave the sub-samples clear (300 mod 256 = 44 is still positive, but
    // 200 copies give -56).
    for (int copies : {200, 300}) {
        SR_Polygon polygon(false, nullptr);
        for (int i = 0; i < copies; ++i) {
            polygon.OpenOutline();
            polygon.Add(1.0f, 0.5f);
            polygon.Add(3.0f, 0.5f);
            polygon.Add(3.0f, 3.0f);
            polygon.Add(1.0f, 3.0f);
        }
        Coverage coverage(polygon, 4, 0);
        EXPECT_EQ(coverage.line[1].Area(), 128) << copies << " copies";
    }
}

TEST(PolyLine, OnePointGivesNothingAndThinStrokesUseOneQuarterTurn)
{
    SR_PolyLine single(2.0f, nullptr);
    single.Add({3.0f, 3.0f});
    EXPECT_FALSE(single.Prepare(10, 10, SR_Options()));

    const SR_HemicycleGenerator thin(0.5f);
    EXPECT_EQ(thin.m_n, 1);
    EXPECT_EQ(thin.m_cos, 0.0f);
    EXPECT_EQ(thin.m_sin, 1.0f);
    const SR_HemicycleGenerator huge(1e30f);
    EXPECT_EQ(huge.m_n, SR_HemicycleGenerator::kMaxSteps);

    // A huge width prepares quickly, with capped caps.
    SR_PolyLine wide(1e9f, nullptr);
    wide.Add({1.0f, 1.0f});
    wide.Add({5.0f, 5.0f});
    wide.Add({9.0f, 1.0f});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(wide.Prepare(10, 10, SR_Options()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PolyLine, HorizontalStrokeCoversItsWidth)
{
    // Half-width 1 along y = 4 from x = 2 to 8: rows 3 and 4 covered inside.
    SR_PolyLine line(1.0f, nullptr);
    line.Add({2.0f, 4.0f});
    line.Add({8.0f, 4.0f});
    ASSERT_TRUE(line.Prepare(10, 10, SR_Options()));
    for (int row : {3, 4}) {
        SR_Sampling sampling(10, row, false, true, nullptr);
        SR_MaskLine mask(10, row);
        line.CalcCoverage(mask, &sampling);
        for (int p = 3; p <= 6; ++p)
            EXPECT_TRUE(mask[p].NormalizeFull()) << "row " << row << " pixel " << p;
        EXPECT_TRUE(mask[1].IsPartial()) << "the round cap reaches back into pixel 1";
        EXPECT_TRUE(mask[0].NormalizeEmpty());
        EXPECT_TRUE(mask[9].NormalizeEmpty());
    }
}

TEST(SamplingMask, CombineWithMaskFollowsEachCounter)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> counter(-3, 3), word(0, 0xFFFF);
    for (int round = 0; round < 50; ++round) {
        SR_WideSamplingMask wide;
        for (int8_t& c : wide.m_counters)
            c = int8_t(counter(random));
        SR_SamplingMask mask;
        mask.SetBits(0);
        for (uint32_t& w : mask.m_words)
            w = uint32_t(word(random)) | uint32_t(word(random)) << 16;
        SR_SamplingMask expected = mask;
        for (int c = 0; c < 16; ++c)
            for (int r = 0; r < 16; ++r) {
                const uint32_t bit = 1u << (c + 16 * (r % 2));
                const int8_t value = wide.m_counters[16 * c + r];
                if (value > 0)
                    expected.m_words[r / 2] |= bit;
                else if (value < 0)
                    expected.m_words[r / 2] &= ~bit;
            }
        wide.CombineWithMask(mask);
        ASSERT_EQ(mask, expected) << "round " << round;
    }
}

TEST(SamplingMask, KeptEdgesAndStepsCombineAsCounters)
{
    // Edges added whole (kept as they are, then as steps from the fifth on)
    // give the mask that counting each sub-column gives, from any top line,
    // with and without AVX2 where the processor has it.
    const bool hasAvx2 = SR_UseAvx2();
    for (const bool avx2 : {false, true}) {
        SR_SetUseAvx2(avx2 && hasAvx2);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> rows(0, 16), direction(0, 1), state(0, 2);
        for (int edges = 1; edges <= 9; ++edges)
            for (int round = 0; round < 20; ++round) {
                SR_WideMaskLine whole(1, 0), counted(1, 0);
                for (int e = 0; e < edges; ++e) {
                    uint8_t columns[16];
                    const bool up = direction(random) != 0;
                    for (int c = 0; c < 16; ++c) {
                        columns[c] = uint8_t(rows(random));
                        if (columns[c] != 0)
                            counted.Count(c, columns[c], up);
                    }
                    whole.AddEdge(0, columns, up);
                }
                const SR_SamplingMask top = MaskInState(state(random), random);
                SR_SamplingMask expected = top, mask = top;
                counted.Combine(0, expected);
                whole.Combine(0, mask);
                ASSERT_EQ(mask, expected) << edges << " edges, round " << round << ", AVX2 " << avx2;
                ASSERT_EQ(whole.Counted().size(), 1u);
                // Their counters, when asked for, are the counted ones.
                if (round == 0) {
                    const int8_t* fromWhole = whole.CountersOf(0);
                    ASSERT_TRUE(std::equal(fromWhole, fromWhole + 256, counted.CountersOf(0))) << edges << " edges";
                }
            }
    }
    SR_SetUseAvx2(hasAvx2);
}

TEST(SamplingMask, ManyEdgesCombineAlikeWithAndWithoutAvx2)
{
    // Pixels crossed by tens to hundreds of edges, most of one direction so
    // that their steps saturate: the AVX2 way of adding and combining steps
    // gives the masks the general one gives.
    if (!SR_UseAvx2())
        GTEST_SKIP() << "no AVX2";
    struct Case
    {
        int edges;
        int upPercent;
    };
    const Case cases[] = {{12, 50}, {40, 90}, {300, 100}, {300, 0}, {500, 70}};
    std::mt19937 random(41);
    std::uniform_int_distribution<int> rows(0, 16), percent(0, 99), state(0, 2);
    for (const Case& c : cases)
        for (int round = 0; round < 10; ++round) {
            SR_SetUseAvx2(false);
            SR_WideMaskLine general(1, 0);
            SR_SetUseAvx2(true);
            SR_WideMaskLine avx2(1, 0);
            for (int e = 0; e < c.edges; ++e) {
                uint8_t columns[16];
                for (uint8_t& column : columns)
                    column = uint8_t(rows(random));
                const bool up = percent(random) < c.upPercent;
                general.AddEdge(0, columns, up);
                avx2.AddEdge(0, columns, up);
            }
            const SR_SamplingMask top = MaskInState(state(random), random);
            SR_SamplingMask expected = top, mask = top;
            general.Combine(0, expected);
            avx2.Combine(0, mask);
            ASSERT_EQ(mask, expected) << c.edges << " edges, " << c.upPercent << " % up, round " << round;
        }
    SR_SetUseAvx2(true);
}

TEST(SamplingMask, AResetLineForgetsEveryEdgeOfTheRowBefore)
{
    // A line reused for the next row combines as a fresh one whatever the
    // pixel held before (kept edges of either direction, steps, counters):
    // neither the rows of edges kept earlier nor counts left in its table
    // may reach the new masks.
    struct Case
    {
        int before;
        bool countersBefore;
        int after;
        bool countersAfter;
    };
    const Case cases[] = {
        {4, false, 1, false},
        {4, false, 2, false},
        {4, false, 3, false},
        {3, false, 4, false},
        {9, false, 1, false},
        {9, false, 3, false},
        {2, true, 1, false},
        {6, true, 2, false},
        {1, false, 2, true},
        {7, false, 5, false},
        {4, false, 0, false},
    };
    const bool hasAvx2 = SR_UseAvx2();
    for (const bool avx2 : {false, true}) {
        SR_SetUseAvx2(avx2 && hasAvx2);
        std::mt19937 random(23);
        std::uniform_int_distribution<int> rows(0, 16), direction(0, 1);
        const auto addEdges = [&](SR_WideMaskLine& line, SR_WideMaskLine* twin, int edges, bool counters) {
            for (int e = 0; e < edges; ++e) {
                uint8_t columns[16];
                const bool up = direction(random) != 0;
                for (uint8_t& c : columns)
                    c = uint8_t(rows(random));
                // Counting a sub-column asks for the pixel's counters.
                if (counters && e == 0)
                    line.Count(0, columns[0], up);
                line.AddEdge(0, columns, up);
                if (twin) {
                    if (counters && e == 0)
                        twin->Count(0, columns[0], up);
                    twin->AddEdge(0, columns, up);
                }
            }
        };
        for (const Case& c : cases)
            for (int round = 0; round < 30; ++round) {
                SR_WideMaskLine reused(1, 0), fresh(1, 1);
                addEdges(reused, nullptr, c.before, c.countersBefore);
                reused.Reset(1);
                addEdges(reused, &fresh, c.after, c.countersAfter);
                for (const int state : {0, 1, 2}) {
                    const SR_SamplingMask top = MaskInState(state, random);
                    SR_SamplingMask expected = top, mask = top;
                    fresh.Combine(0, expected);
                    reused.Combine(0, mask);
                    ASSERT_EQ(mask, expected) << c.before << " edges then " << c.after << ", round " << round
                                              << ", state " << state << ", AVX2 " << avx2;
                }
                ASSERT_EQ(reused.IsCounted(0), c.after != 0);
            }
    }
    SR_SetUseAvx2(hasAvx2);
}

TEST(SamplingMask, CountedPixelsCombineIntoALineAsOneByOne)
{
    // CombineCounted gives what touching each counted pixel, taking its
    // interior bit and combining its counts one pixel at a time gives: for
    // pixels of every kind (one to nine edges, directions mixed or alike,
    // counters), over masks of every state, with and without interior bits.
    // One wide line serves every round, as a row's does, and must give what
    // a fresh line given the same edges gives: what a round combined is
    // forgotten by the next one's reset.
    const int width = 70;
    const bool hasAvx2 = SR_UseAvx2();
    for (const bool avx2 : {false, true}) {
        SR_SetUseAvx2(avx2 && hasAvx2);
        std::mt19937 random(31);
        std::uniform_int_distribution<int> rows(0, 16), direction(0, 1), edges(0, 9), state(0, 2), coin(0, 3);
        SR_WideMaskLine wide(width, 0);
        for (int round = 0; round < 40; ++round) {
            wide.Reset(round);
            SR_WideMaskLine fresh(width, round);
            SR_MaskLine line(width, 0), expected(width, 0);
            for (int p = 0; p < width; ++p) {
                const int n = edges(random);
                for (int e = 0; e < n; ++e) {
                    uint8_t columns[16];
                    const bool up = round % 3 == 0 ? true : round % 3 == 1 ? p % 2 == 0 : direction(random) != 0;
                    for (uint8_t& c : columns)
                        c = uint8_t(rows(random));
                    if (coin(random) == 0 && e == 0) {
                        wide.Count(16 * p, columns[0], up);
                        fresh.Count(16 * p, columns[0], up);
                    }
                    wide.AddEdge(p, columns, up);
                    fresh.AddEdge(p, columns, up);
                }
                const SR_SamplingMask top = MaskInState(state(random), random);
                line[p] = top;
                expected[p] = top;
                // Interior pixels hold an empty mask and their bit.
                if (coin(random) == 0) {
                    line[p].SetEmpty();
                    expected[p].SetEmpty();
                    line.InteriorBits()[p / 64] |= uint64_t(1) << (p % 64);
                    expected.InteriorBits()[p / 64] |= uint64_t(1) << (p % 64);
                }
            }
            const bool interior = round % 2 == 0;
            for (int p : fresh.Counted()) {
                expected.Touch(p, p);
                if (interior)
                    expected.TakeInterior(p);
                fresh.Combine(p, expected[p]);
            }
            wide.CombineCounted(line, interior);
            ASSERT_TRUE(wide.Counted().empty()) << "round " << round;
            ASSERT_EQ(line.First(), expected.First()) << "round " << round;
            ASSERT_EQ(line.Last(), expected.Last()) << "round " << round;
            for (int p = 0; p < width; ++p) {
                ASSERT_EQ(line[p], expected[p]) << "pixel " << p << ", round " << round << ", AVX2 " << avx2;
                ASSERT_EQ(
                    (line.InteriorBits()[p / 64] >> (p % 64)) & 1, (expected.InteriorBits()[p / 64] >> (p % 64)) & 1)
                    << "pixel " << p << ", round " << round;
            }
        }
    }
    SR_SetUseAvx2(hasAvx2);
}

TEST(SamplingMask, EdgeCountersStopAt127EitherWay)
{
    SR_WideMaskLine line(2, 0);
    for (int i = 0; i < 300; ++i) {
        line.Count(3, 5, true);
        line.Count(20, 16, false);
    }
    EXPECT_EQ(line[0].m_counters[16 * 3 + 4], 127);
    EXPECT_EQ(line[0].m_counters[16 * 3 + 5], 0);
    EXPECT_EQ(line[1].m_counters[16 * 4 + 15], -127);
    ASSERT_EQ(line.Counted().size(), 2u);
    line.Reset(1);
    EXPECT_EQ(line[0].m_counters[16 * 3], 0);
    EXPECT_TRUE(line.Counted().empty());
}

TEST(ScanConversion, SmallPolygonsDrawTheImageTheyAlwaysDrew)
{
    // Hundreds of polygons a few pixels wide, as thumbnails draw them: most
    // of their rows are edges, counted sub-column by sub-column. The digests
    // were taken from the renderer before its counting was rearranged for
    // speed; a count one sub-row off anywhere changes them. GCC and clang
    // builds round some float steps of these images differently (the
    // benchmark's frames differ between them the same way), so each has its
    // own digests, both taken from the earlier renderer. The edges are
    // counted one way with AVX2 and another without: both must give them.
    struct Case
    {
        bool exact;
        bool antialias;
        bool edgeAntiAliasing;
        uint32_t gccDigest;
        uint32_t clangDigest;
    };
    const Case kCases[] = {
        {true, true, true, 0xfca2ac4eu, 0xe898bcdeu},
        {false, true, true, 0xaf403dc3u, 0xb6367a37u},
        {true, false, true, 0x9eca55b8u, 0x759cd82cu},
        {true, true, false, 0x2a24af92u, 0x9fe93266u},
    };
    const bool hasAvx2 = SR_UseAvx2();
    for (const bool avx2 : {false, true}) {
        SR_SetUseAvx2(avx2 && hasAvx2);
        for (const Case& c : kCases) {
            std::mt19937 random(62);
            std::uniform_real_distribution<float> x(-8.0f, 72.0f), y(-8.0f, 56.0f), radius(0.3f, 6.0f),
                spread(0.45f, 1.0f);
            std::uniform_int_distribution<int> vertices(3, 40), channel(0, 255);
            SR_LayerContainer root;
            for (int layer = 0; layer < 15; ++layer) {
                auto* drawing = new SR_DrawingLayer;
                root.Add(drawing);
                for (int k = 0; k < 20; ++k) {
                    const int n = vertices(random);
                    const float cx = x(random), cy = y(random), r = radius(random);
                    const float alpha = k % 4 == 3 ? 0.5f : 1.0f;
                    const SR_Colour colour
                        = Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), alpha);
                    auto* polygon = new SR_Polygon(k % 5 == 4, new SR_ConstantShader(colour));
                    polygon->OpenOutline();
                    for (int i = 0; i < n; ++i) {
                        const float angle = 6.2831853f * float(i) / float(n), d = r * spread(random);
                        polygon->Add(cx + d * std::cos(angle), cy + d * std::sin(angle));
                    }
                    polygon->CloseOutline();
                    drawing->Polygons().Add(polygon);
                }
            }
            SR_BitMapCanvasQImage canvas;
            ASSERT_TRUE(canvas.Create(64, 48, 32));
            canvas.SetBackground({255, 255, 255, 255});
            canvas.BeginDraw(false, true, false);
            ResetNewOrder();
            RenderFlags flags;
            flags.exact = c.exact;
            flags.antialias = c.antialias;
            flags.options.m_edgeAntiAliasing = c.edgeAntiAliasing;
            Render(root, canvas, flags);
            const QImage& image = *canvas.GetImage();
            uint32_t digest = 2166136261u;
            for (int row = 0; row < image.height(); ++row)
                for (int i = 0; i < image.width() * 4; ++i)
                    digest = (digest ^ image.constScanLine(row)[i]) * 16777619u;
#if defined(__clang__)
            const uint32_t expected = c.clangDigest;
#else
            const uint32_t expected = c.gccDigest;
#endif
            EXPECT_EQ(digest, expected) << std::hex << "exact " << c.exact << " antialias " << c.antialias
                                        << " edge anti-aliasing " << c.edgeAntiAliasing << " AVX2 " << avx2
                                        << " digest 0x" << digest;
        }
    }
    SR_SetUseAvx2(hasAvx2);
}

namespace {

// A polygon's scan lines as they were built one edge and one row at a
// time: each row's crossings in order and its segments in edge order, with
// the line of the edge each belongs to.
struct ExpectedSegment
{
    float from, to, direction, m, b;
};

struct ExpectedRow
{
    std::vector<float> crossings;
    std::vector<ExpectedSegment> segments;
    // The edges spanning the row: each may write a crossing and a segment.
    std::size_t edges = 0;
};

// v within [low, high]; NaN gives low.
float ClampedTo(double v, float low, float high)
{
    const double above = v > double(low) ? v : double(low);
    return float(double(high) < above ? double(high) : above);
}

std::vector<ExpectedRow> RowsOneAtATime(
    const std::vector<SR_Point>& points, bool mirrored, int width, int first, int end, bool edgeAntiAliasing)
{
    std::vector<ExpectedRow> rows(std::size_t(end - first));
    const std::size_t count = points.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t a = mirrored ? count - 1 - k : k;
        const std::size_t b = mirrored ? (a == 0 ? count - 1 : a - 1) : (a + 1 == count ? 0 : a + 1);
        const SR_Point p = points[a], q = points[b];
        const float ymin = std::min(p.m_y, q.m_y), ymax = std::max(p.m_y, q.m_y);
        const float xmin = std::min(p.m_x, q.m_x), xmax = std::max(p.m_x, q.m_x);
        if (!(ymin < float(end) && ymax >= 0.0f))
            continue;
        const int i0 = ymin < 0.0f ? 0 : int(ymin);
        const int i1 = std::min(int(ymax), end - 1);
        if (i1 < first)
            continue;
        for (int i = std::max(i0, first); i <= i1; ++i)
            ++rows[std::size_t(i - first)].edges;
        const float direction = p.m_x < q.m_x ? 1.0f : -1.0f;
        if (p.m_y == q.m_y) {
            if (edgeAntiAliasing && p.m_x != q.m_x && float(width) >= xmin && xmax >= 0.0f && xmax - xmin > 0.01f
                && i0 >= first)
                rows[std::size_t(i0 - first)].segments.push_back({xmin, xmax, direction, 0.0f, p.m_y});
            continue;
        }
        if (p.m_x == q.m_x) {
            for (int i = std::max(ymin >= 0.0f ? int(ymin) + 1 : 0, first); i <= i1; ++i)
                rows[std::size_t(i - first)].crossings.push_back(p.m_x);
            continue;
        }
        float m = (q.m_y - p.m_y) / (q.m_x - p.m_x);
        if (!(std::fabs(m) <= 1.0e12f))
            m = std::copysign(1.0e12f, m);
        const float b0 = ymax - m * (p.m_y > q.m_y ? p.m_x : q.m_x);
        const double step = 1.0 / double(m);
        const int crossingsFrom = std::max(ymin < 0.0f ? i0 : i0 + 1, first);
        const bool within = xmin >= 0.0f && xmax <= float(width);
        for (int i = std::max(i0, first); i <= i1; ++i) {
            ExpectedRow& row = rows[std::size_t(i - first)];
            const double v = (double(i) - double(b0)) / double(m), w = v + step;
            const float top = ClampedTo(v, xmin, xmax);
            if (i >= crossingsFrom)
                row.crossings.push_back(top);
            if (!edgeAntiAliasing)
                continue;
            const double low = w < v ? w : v, high = v > w ? v : w;
            if (!within && (double(width) < low || high <= 0.0 || low == high))
                continue;
            const float bottom = ClampedTo(w, xmin, xmax);
            const float x0 = bottom < top ? bottom : top, x1 = top > bottom ? top : bottom;
            if (x1 - x0 > 0.01f)
                row.segments.push_back({x0, x1, direction, m, b0});
        }
    }
    for (ExpectedRow& row : rows)
        std::sort(row.crossings.begin(), row.crossings.end());
    return rows;
}

uint32_t BitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

TEST(ScanConversion, ScanLinesHoldEachRowsCrossingsAndSegmentsAsBuiltRowByRow)
{
    // Edges of one row and of many (an odd and an even number), rows above
    // and below the image and columns beyond it on either side, rows built
    // from the middle of the polygon down, mirrored outlines, slopes too
    // steep to hold and one too shallow to be anything but 0, level and
    // vertical edges among sloped ones, edges ending on row boundaries,
    // outlines of one to three points and of every count of edges modulo
    // four (edges are set up four at a time), coordinates at the limit:
    // every crossing, segment end and edge line the same bits as built one
    // row at a time, and room in each line for every edge spanning it, with
    // and without AVX2 where the processor has it.
    struct Case
    {
        const char* name;
        std::vector<SR_Point> points;
        bool mirrored = false;
        int firstRow = 0;
        bool edgeAntiAliasing = true;
    };
    constexpr int kWidth = 40, kHeight = 30;
    std::vector<Case> cases = {
        {"tall triangle", {{3.2f, 0.4f}, {9.7f, 11.6f}, {1.1f, 10.3f}}},
        {"tall triangle, even rows", {{3.2f, 0.4f}, {9.7f, 10.6f}, {1.1f, 9.3f}}},
        {"above and below the image", {{5.5f, -3.7f}, {20.25f, 12.0f}, {8.0f, 33.9f}, {2.0f, 14.5f}}},
        {"beyond both sides", {{-6.3f, 2.2f}, {47.1f, 4.9f}, {44.4f, 9.5f}, {18.0f, 7.25f}, {-9.0f, 8.8f}}},
        {"wholly left of the image", {{-9.5f, 1.5f}, {-0.5f, 4.5f}, {-7.0f, 8.0f}}},
        {"from a middle row", {{12.3f, 1.7f}, {30.2f, 6.6f}, {25.0f, 20.4f}, {14.9f, 17.0f}}, false, 9},
        {"mirrored", {{12.3f, 1.7f}, {14.9f, 17.0f}, {25.0f, 20.4f}, {30.2f, 6.6f}}, true},
        {"without edge anti-aliasing", {{-2.0f, 0.5f}, {30.2f, 6.6f}, {25.0f, 20.4f}, {41.0f, 17.0f}}, false, 3, false},
        {"steep and shallow", {{10.0f, 2.0f}, {10.000001f, 9.5f}, {30.0f, 9.5000005f}, {29.0f, 2.5f}}},
        {"slope below the smallest float", {{-5.0e7f, 1.0e-45f}, {5.0e7f, 0.0f}, {0.0f, 3.0f}}},
        {"level and vertical edges", {{2.5f, 1.5f}, {20.0f, 1.5f}, {20.0f, 7.5f}, {26.0f, 9.0f}, {2.5f, 9.0f}}},
        {"level and vertical edges, mirrored",
            {{2.5f, 1.5f}, {2.5f, 9.0f}, {26.0f, 9.0f}, {20.0f, 7.5f}, {20.0f, 1.5f}}, true},
        {"ends on row boundaries", {{3.0f, 2.0f}, {9.0f, 5.0f}, {12.0f, 6.0f}, {7.5f, 8.0f}, {1.0f, 4.0f}}},
        {"ends on row boundaries from a middle row", {{3.0f, 2.0f}, {9.0f, 5.0f}, {12.0f, 6.0f}, {7.5f, 8.0f}}, false,
            5},
        {"one point", {{5.5f, 5.5f}}},
        {"two points", {{1.5f, 1.2f}, {9.5f, 6.7f}}},
        {"two points, mirrored", {{1.5f, 1.2f}, {9.5f, 6.7f}}, true},
        {"three points, mirrored", {{3.2f, 0.4f}, {1.1f, 10.3f}, {9.7f, 11.6f}}, true},
        {"at the coordinate limit", {{-1.0e8f, 2.5f}, {1.0e8f, 3.5f}, {5.0f, 1.0e8f}, {-3.0e8f, -1.0e9f}}},
        {"at the coordinate limit, mirrored", {{-1.0e8f, 2.5f}, {5.0f, 1.0e8f}, {1.0e8f, 3.5f}}, true},
    };
    // Every count of edges modulo four, either way round, with edges of
    // one, two and more rows side by side.
    for (int n = 4; n <= 11; ++n)
        for (const bool mirrored : {false, true}) {
            Case c {"polygon of n points", {}, mirrored};
            for (int i = 0; i < n; ++i) {
                const float angle = 6.2831853f * float(i) / float(n);
                c.points.push_back(
                    {20.0f + 15.0f * std::cos(angle), 12.0f + (i % 3 == 0 ? 10.0f : 1.5f) * std::sin(angle)});
            }
            cases.push_back(std::move(c));
        }
    // Small stars as thumbnails draw them: most edges within one row.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-4.0f, 44.0f), y(-4.0f, 34.0f), radius(0.5f, 7.5f), spread(0.45f, 1.0f);
    std::uniform_int_distribution<int> vertices(10, 50);
    for (int s = 0; s < 40; ++s) {
        Case c {"star", {}, s % 3 == 2};
        const int n = vertices(random);
        const float cx = x(random), cy = y(random), r = radius(random);
        for (int i = 0; i < n; ++i) {
            const float angle = 6.2831853f * float(i) / float(n), d = r * spread(random);
            c.points.push_back({cx + d * std::cos(angle), cy + d * std::sin(angle)});
        }
        cases.push_back(std::move(c));
    }
    // Stars on either side of the most edges a polygon sets up before its
    // lines are laid out (64), and far beyond.
    for (const int n : {63, 64, 65, 66, 120})
        for (const bool mirrored : {false, true}) {
            Case c {"star of many points", {}, mirrored};
            for (int i = 0; i < n; ++i) {
                const float angle = 6.2831853f * float(i) / float(n), d = i % 2 == 0 ? 9.5f : 4.25f;
                c.points.push_back({20.0f + d * std::cos(angle), 14.0f + d * std::sin(angle)});
            }
            cases.push_back(std::move(c));
        }
    // Every case the SSE2 way, then the AVX2 way.
    const bool hasAvx2 = SR_UseAvx2();
    for (std::size_t run = 0; run < 2 * cases.size(); ++run) {
        const bool avx2 = run >= cases.size() && hasAvx2;
        const std::size_t k = run % cases.size();
        SR_SetUseAvx2(avx2);
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.name << " " << k << (avx2 ? ", AVX2" : ""));
        SR_Polygon polygon(c.mirrored, new SR_ConstantShader(SR_Colour(1.0f, 1.0f, 1.0f, 1.0f)));
        polygon.OpenOutline();
        for (const SR_Point& p : c.points)
            polygon.Add(p.m_x, p.m_y);
        SR_Options options;
        options.m_edgeAntiAliasing = c.edgeAntiAliasing;
        if (!polygon.Prepare(kHeight, kWidth, options))
            continue;
        const int first = std::max({c.firstRow, polygon.Lowest(), 0});
        SR_Sampling sampling(kWidth, first, false, true, nullptr);
        SR_MaskLine line(kWidth, first);
        polygon.Shade(line, &sampling);
        const SR_ScanLineContainer* built = polygon.ScanLines();
        ASSERT_NE(built, nullptr);
        const int end = std::min(kHeight, polygon.Highest() + 1);
        ASSERT_EQ(built->m_first, first);
        ASSERT_EQ(built->m_count, end - first);
        // The points as the polygon keeps them: those beyond the limit are
        // brought within it.
        const std::span<const SR_Point> kept = polygon.Outlines().at(0);
        const std::vector<ExpectedRow> expected
            = RowsOneAtATime({kept.begin(), kept.end()}, c.mirrored, kWidth, first, end, c.edgeAntiAliasing);
        for (int i = 0; i < built->m_count; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << first + i);
            const SR_ScanLine& row = built->m_lines[i];
            const ExpectedRow& want = expected[std::size_t(i)];
            // Room in the line for every edge spanning it.
            if (i + 1 < built->m_count) {
                const SR_ScanLine& next = built->m_lines[i + 1];
                EXPECT_GE(std::size_t(next.m_topCrossings - row.m_topCrossings), want.edges);
                if (c.edgeAntiAliasing) {
                    EXPECT_GE(std::size_t(next.m_segments - row.m_segments), want.edges);
                }
            }
            ASSERT_EQ(row.m_crossingCount, want.crossings.size());
            for (std::size_t j = 0; j < want.crossings.size(); ++j)
                EXPECT_EQ(BitsOf(row.m_topCrossings[j]), BitsOf(want.crossings[j])) << want.crossings[j];
            ASSERT_EQ(row.m_segmentCount, want.segments.size());
            for (std::size_t j = 0; j < want.segments.size(); ++j) {
                const SR_PartialSegment& got = row.m_segments[j];
                const ExpectedSegment& s = want.segments[j];
                EXPECT_EQ(BitsOf(got.m_xFrom), BitsOf(s.from)) << s.from;
                EXPECT_EQ(BitsOf(got.m_xTo), BitsOf(s.to)) << s.to;
                EXPECT_EQ(BitsOf(got.m_info->m_direction), BitsOf(s.direction));
                EXPECT_EQ(BitsOf(got.m_info->m_m), BitsOf(s.m)) << s.m;
                EXPECT_EQ(BitsOf(got.m_info->m_b), BitsOf(s.b)) << s.b;
            }
        }
    }
    SR_SetUseAvx2(hasAvx2);
}

TEST(ScanConversion, ALayerShadesTheRowsPolygonsInOrder)
{
    // A layer finds the polygons holding a row from their rows kept side by
    // side, a word of polygons at a time: every one of them, in the order
    // added (overlapping, so that the order shows), none twice, and none
    // without a shader, against each polygon asked in turn.
    const auto build = [](int count, std::vector<SR_Polygon*>& polygons) {
        std::mt19937 random {uint32_t(count)};
        std::uniform_real_distribution<float> x(-4.0f, 36.0f), y(-6.0f, 30.0f), size(0.5f, 9.0f);
        std::uniform_int_distribution<int> channel(0, 255);
        polygons.clear();
        for (int k = 0; k < count; ++k) {
            const float x0 = x(random), y0 = y(random), w = size(random), h = size(random);
            SR_Shader* shader = k % 7 == 6
                ? nullptr
                : new SR_ConstantShader(Premultiplied(
                    float(channel(random)), float(channel(random)), float(channel(random)), k % 3 == 2 ? 0.5f : 1.0f));
            auto* polygon = new SR_Polygon(false, shader);
            polygon->OpenOutline();
            for (const auto& [px, py] : {std::pair {x0, y0}, {x0 + w, y0 + 0.3f * h}, {x0 + 0.6f * w, y0 + h}})
                polygon->Add(px, py);
            polygon->CloseOutline();
            polygons.push_back(polygon);
        }
    };
    const auto digest = [](const QImage& image) {
        std::vector<uint8_t> bytes;
        for (int row = 0; row < image.height(); ++row)
            bytes.insert(bytes.end(), image.constScanLine(row), image.constScanLine(row) + 4 * image.width());
        return bytes;
    };
    for (const int count : {1, 3, 4, 5, 63, 64, 65, 130, 200}) {
        std::vector<SR_Polygon*> polygons;
        build(count, polygons);
        SR_LayerContainer root;
        auto* layer = new SR_DrawingLayer;
        root.Add(layer);
        for (SR_Polygon* polygon : polygons)
            layer->Polygons().Add(polygon);
        SR_BitMapCanvasQImage ours;
        ASSERT_TRUE(ours.Create(32, 24, 32));
        ours.SetBackground({255, 255, 255, 255});
        ours.BeginDraw(false, true, false);
        Render(root, ours);

        std::vector<SR_Polygon*> alone;
        build(count, alone);
        std::vector<std::unique_ptr<SR_Polygon>> owned(alone.begin(), alone.end());
        SR_BitMapCanvasQImage expected;
        ASSERT_TRUE(expected.Create(32, 24, 32));
        expected.SetBackground({255, 255, 255, 255});
        expected.BeginDraw(false, true, false);
        const SR_Options options;
        for (SR_Polygon* polygon : alone)
            polygon->Prepare(24, 32, options);
        SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(32);
        {
            SR_Sampling sampling(32, 0, true, true, pool);
            for (int row = 0; row < 24; ++row) {
                sampling.Reset(row);
                for (SR_Polygon* polygon : alone)
                    if (polygon->Contains(row))
                        polygon->Shade(sampling);
                expected.Compose(options, row, sampling);
            }
        }
        SR_Sampling::DeletePool(pool);
        EXPECT_EQ(digest(*ours.GetImage()), digest(*expected.GetImage())) << count << " polygons";
    }
}

TEST(MaskLine, AddUnitesCoverageAndLeavesOutMasksWithoutBits)
{
    // Each case adds one mask over one target; a stroke's line is written
    // only this way and then coloured when it holds coverage, so a partial
    // mask without bits must neither count as coverage nor leave such a
    // mask in the line.
    enum Kind
    {
        kEmpty,
        kNoBits,
        kSome,
        kFull,
    };
    const auto make = [](Kind kind) {
        SR_SamplingMask mask;
        if (kind == kFull)
            mask.SetFull();
        else if (kind == kNoBits)
            mask = PartialWithArea(0);
        else if (kind == kSome)
            mask = PartialWithArea(40);
        return mask;
    };
    struct Case
    {
        Kind target;
        Kind added;
        bool coverage;
        SR_SamplingMask::State state;
        int area;
    };
    const Case kCases[] = {
        {kEmpty, kEmpty, false, SR_SamplingMask::kEmpty, 0},
        {kEmpty, kNoBits, false, SR_SamplingMask::kEmpty, 0},
        {kEmpty, kSome, true, SR_SamplingMask::kPartial, 40},
        {kEmpty, kFull, true, SR_SamplingMask::kFull, 256},
        {kSome, kNoBits, false, SR_SamplingMask::kPartial, 40},
        {kFull, kNoBits, false, SR_SamplingMask::kFull, 256},
        {kSome, kSome, true, SR_SamplingMask::kPartial, 40},
        {kSome, kFull, true, SR_SamplingMask::kFull, 256},
    };
    for (const bool emptying : {false, true})
        for (const Case& c : kCases) {
            SR_MaskLine line(3, 0), other(3, 0);
            line.Touch(1, 1);
            line[1] = make(c.target);
            other.Touch(0, 2);
            other[1] = make(c.added);
            other[2] = make(kNoBits);
            if (emptying) {
                // The other line is left empty, without a range.
                line.AddAndEmpty(other);
                EXPECT_FALSE(other.HasRange());
                for (int p = 0; p < 3; ++p)
                    EXPECT_TRUE(other[p].IsEmpty()) << c.target << " + " << c.added << ", pixel " << p;
            } else {
                line.Add(other);
            }
            EXPECT_EQ(line.AddedCoverage(), c.coverage) << c.target << " + " << c.added;
            EXPECT_EQ(line[1].m_state, c.state) << c.target << " + " << c.added;
            if (line[1].IsPartial()) {
                EXPECT_EQ(line[1].Area(), c.area) << c.target << " + " << c.added;
            }
            EXPECT_TRUE(line[2].IsEmpty()) << "a mask without bits stays out";
            EXPECT_EQ(line.First(), 0);
            EXPECT_EQ(line.Last(), 2);
            line.Reset(1);
            EXPECT_FALSE(line.AddedCoverage());
        }
}

TEST(PolyLine, StrokeCoverageIsTheUnionOfItsSegmentsCoverage)
{
    // A stroke is one polygon a segment; its line must hold, sub-sample by
    // sub-sample, the union of what each polygon covers alone: never a sum
    // (a half-transparent stroke would darken where it overlaps itself) nor
    // one polygon's edge clearing what another covers (as counting every
    // segment's crossings together would, where a join's end edge runs
    // through the next segment).
    struct Case
    {
        const char* name;
        float halfWidth;
        std::vector<SR_Point> points;
    };
    const Case kCases[] = {
        {"folding back on itself", 2.5f, {{3.0f, 10.2f}, {30.0f, 10.2f}, {8.0f, 10.7f}}},
        {"sharp join", 3.0f, {{4.0f, 3.0f}, {17.3f, 20.0f}, {29.0f, 2.5f}}},
        {"right angle", 1.5f, {{4.0f, 4.0f}, {26.0f, 4.0f}, {26.0f, 19.0f}}},
        {"segments shorter than the width", 4.0f, {{6.0f, 8.0f}, {7.5f, 9.0f}, {6.2f, 10.4f}, {8.1f, 11.0f}}},
        {"crossing itself", 1.2f, {{3.0f, 3.0f}, {28.0f, 20.0f}, {28.0f, 3.0f}, {3.0f, 20.0f}}},
    };
    const auto bitsOf = [](const SR_SamplingMask& mask, int word) -> uint32_t {
        return mask.IsFull() ? 0xFFFFFFFFu : mask.IsEmpty() ? 0u : mask.m_words[word];
    };
    constexpr int kWidth = 36, kHeight = 26;
    for (const Case& c : kCases) {
        SR_PolyLine stroke(c.halfWidth, nullptr);
        for (const SR_Point& p : c.points)
            stroke.Add(p);
        ASSERT_TRUE(stroke.Prepare(kHeight, kWidth, SR_Options())) << c.name;
        ASSERT_GT(stroke.Polygons()->size(), 1u) << c.name;
        int covered = 0;
        for (int row = 0; row < kHeight; ++row) {
            SR_Sampling sampling(kWidth, row, false, true, nullptr);
            SR_MaskLine line(kWidth, row);
            line.Reset(row);
            stroke.CalcCoverage(line, &sampling);
            uint32_t expected[kWidth][8] = {};
            for (const std::unique_ptr<SR_Polygon>& polygon : *stroke.Polygons()) {
                if (!polygon->Contains(row))
                    continue;
                SR_MaskLine alone(kWidth, row);
                polygon->Shade(alone, &sampling);
                for (int p = 0; p < kWidth; ++p)
                    for (int w = 0; w < 8; ++w)
                        expected[p][w] |= bitsOf(alone[p], w);
            }
            for (int p = 0; p < kWidth; ++p)
                for (int w = 0; w < 8; ++w) {
                    ASSERT_EQ(bitsOf(line[p], w), expected[p][w])
                        << c.name << ", row " << row << ", pixel " << p << ", word " << w;
                    covered += expected[p][w] != 0;
                }
            EXPECT_EQ(line.AddedCoverage(), line.HasRange() && !line.IsEmpty()) << c.name << ", row " << row;
        }
        EXPECT_GT(covered, 0) << c.name;
    }

    // Half transparent, folding back on itself: the part drawn twice is as
    // light as the part drawn once.
    SR_BitMapCanvasQImage canvas;
    ASSERT_TRUE(canvas.Create(kWidth, kHeight, 32));
    canvas.SetBackground({255, 255, 255, 255});
    canvas.BeginDraw(false, true, false);
    for (const bool exact : {true, false}) {
        SR_LayerContainer root;
        auto* layer = new SR_DrawingLayer;
        auto* stroke = new SR_PolyLine(2.5f, nullptr);
        for (const SR_Point& p : kCases[0].points)
            stroke->Add(p);
        layer->PolyLines(0, Premultiplied(0, 0, 255, 0.5f)).Add(stroke);
        root.Add(layer);
        ResetNewOrder();
        RenderFlags flags;
        flags.exact = exact;
        Render(root, canvas, flags);
        const QImage& image = *canvas.GetImage();
        // Column 20 lies on both passes, column 4 on the first alone.
        EXPECT_EQ(image.pixel(20, 10), image.pixel(4, 10)) << "exact " << exact;
        EXPECT_NE(image.pixel(20, 10), image.pixel(33, 10)) << "exact " << exact;
    }
}

TEST(ScanConversion, BlocksComeBackForReuseWithinABound)
{
    // A block given back is handed out again for the same size; what is
    // kept stays bounded however many are given back, and blocks larger
    // than the store's sizes go back to the system. A block of the store
    // holds the smallest of its sizes (powers of two from 256 bytes) that
    // is large enough; a larger one just what was asked.
    struct Case
    {
        std::size_t size;
        bool kept;
        std::size_t blockSize;
    };
    const Case cases[] = {{1, true, 256}, {200, true, 256}, {256, true, 256}, {257, true, 512}, {512, true, 512},
        {513, true, 1024}, {3000, true, 4096}, {8193, true, 16384}, {16384, true, 16384}, {16385, false, 16385},
        {100000, false, 100000}};
    // What is kept of each block size.
    std::map<std::size_t, std::size_t> keptBytes;
    for (const Case& c : cases) {
        SR_ScanLineBlock block(c.size);
        ASSERT_EQ(block.size(), c.blockSize) << c.size;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % alignof(double), 0u) << c.size;
        std::memset(block.get(), 0xa5, block.size());
        const std::byte* const data = block.get();
        const std::size_t before = SR_ScanLineBlock::KeptCount(c.size);
        block = SR_ScanLineBlock();
        EXPECT_EQ(SR_ScanLineBlock::KeptCount(c.size), before + (c.kept ? 1 : 0)) << c.size;
        if (c.kept) {
            EXPECT_EQ(SR_ScanLineBlock(c.size).get(), data) << c.size;
        }

        std::vector<SR_ScanLineBlock> many;
        for (int k = 0; k < 40; ++k)
            many.emplace_back(c.size);
        const std::size_t blockSize = many.front().size();
        many.clear();
        EXPECT_LE(SR_ScanLineBlock::KeptCount(c.size), SR_ScanLineBlock::kKeptPerSize) << c.size;
        keptBytes[blockSize] = SR_ScanLineBlock::KeptCount(c.size) * blockSize;
    }
    std::size_t total = 0;
    for (const auto& [size, bytes] : keptBytes)
        total += bytes;
    EXPECT_LE(total, std::size_t(256) << 10);
}

TEST(ScanConversion, ALayerShadedTwiceFromOnePreparationDrawsTheSame)
{
    // A polygon gives its scan lines back after its last row and builds
    // them again should its rows be asked for once more.
    SR_LayerContainer root;
    std::vector<SR_Polygon*> polygons;
    for (int k = 0; k < 12; ++k) {
        const float x = float(k % 4) * 8.0f + 0.3f, y = float(k / 4) * 7.0f + 0.6f;
        polygons.push_back(MakePolygon(
            {{x, y}, {x + 6.5f, y + 1.2f}, {x + 3.1f, y + 5.7f}}, Premultiplied(40.0f * float(k % 6), 90, 200, 1)));
    }
    polygons.push_back(MakeRect(-3.5f, 19.2f, 40.0f, 30.0f, Premultiplied(10, 20, 30, 1)));
    auto* layer = new SR_DrawingLayer;
    for (SR_Polygon* polygon : polygons)
        layer->Polygons().Add(polygon);
    root.Add(layer);
    const SR_Options options;
    SR_BitMapCanvasQImage canvases[2];
    for (SR_BitMapCanvasQImage& canvas : canvases) {
        ASSERT_TRUE(canvas.Create(32, 24, 32));
        canvas.SetBackground({255, 255, 255, 255});
        canvas.BeginDraw(false, true, false);
    }
    root.Prepare(&canvases[0], options);
    for (SR_BitMapCanvasQImage& canvas : canvases) {
        SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(32);
        {
            SR_Sampling sampling(32, 0, true, true, pool);
            for (int row = 0; row < 24; ++row) {
                sampling.Reset(row);
                root.Shade(sampling);
                canvas.Compose(options, row, sampling);
            }
        }
        SR_Sampling::DeletePool(pool);
        // The rectangle's last row is the image's.
        for (std::size_t k = 0; k < polygons.size(); ++k)
            EXPECT_EQ(polygons[k]->ScanLines(), nullptr) << k;
    }
    EXPECT_EQ(*canvases[0].GetImage(), *canvases[1].GetImage());
    const QImage& image = *canvases[1].GetImage();
    EXPECT_NE(image.pixel(4, 3), image.pixel(31, 23)) << "nothing drawn";
}
