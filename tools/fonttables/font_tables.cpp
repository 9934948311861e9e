// Writes the canvas layer's built-in glyph tables (lib/Canvas/VS_FontTables.cpp):
//
//   font_tables /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf lib/Canvas/VS_FontTables.cpp
//
// The stroke set is our own single-stroke design, below. The outline set is
// DejaVu Sans read through FreeType in thousandths of an em, its curves cut
// into segments; the filled set is the inside of those outlines, triangulated
// and joined into triangle strips. Curves are cut more coarsely for a glyph
// whose outline or strips would not fit the 256 commands of a record.

#include "GR_ConstrainedDelaunay.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The limit counts the closing pen movement as well as the drawing commands.
constexpr int kCommands = 256;

// Op 1 starts a figure at x, y, op 2 goes on to a point and op 3 ends the figure at its last
// point. Op 4 draws nothing and moves the pen by x, y.
struct Command
{
    int op;
    int x;
    int y;
};

// The commands hold one figure after another and end with a single op 4, the advance.
struct Glyph
{
    int code;
    std::vector<Command> commands;
};

// The stroke set on a grid x 0 to 5, y 0 to 9: baseline at y 2, capitals
// and ascenders up to 9, the x-height at 6, descenders down to 0; letters
// keep to x 0 to 4 and advance 6. A glyph is its strokes separated by '|',
// each stroke its points as digit pairs "xy". Codes 1 to 31 are symbols
// (9 and 13 have no glyph; 10, the line feed, only moves the pen down).
struct StrokeGlyph
{
    int code;
    const char* strokes;
};

// The check mark "04 22 48" becomes {1, 0, 4}, {2, 2, 2}, {3, 4, 8} and the advance {4, 6, 0}. The
// order here is free, as main sorts the glyphs by code. The space has no strokes and yields its
// advance alone.
constexpr StrokeGlyph kStrokeDesign[] = {
    {1, "22 29 | 07 29 47"}, // arrow up
    {2, "29 22 | 04 22 44"}, // arrow down
    {3, "45 05 | 27 05 23"}, // arrow left
    {4, "05 45 | 27 45 23"}, // arrow right
    {5, "03 08 48 43 03"}, // square
    {6, "28 05 22 45 28"}, // diamond
    {7, "04 22 48"}, // check mark
    {8, "03 47 | 07 43"}, // cross
    {11, "02 28 42 02"}, // triangle up
    {12, "08 22 48 08"}, // triangle down
    {14, "02 45 08 02"}, // triangle right
    {15, "42 05 48 42"}, // triangle left
    {16, "17 37 46 44 33 13 04 06 17"}, // circle
    {17, "19 29 38 27 17 08 19"}, // degree
    {18, "24 28 | 06 46 | 02 42"}, // plus-minus
    {19, "04 27 44 | 06 29 46"}, // double chevron up
    {20, "09 26 49 | 07 24 47"}, // double chevron down
    {21, "28 05 22 | 48 25 42"}, // double chevron left
    {22, "08 25 02 | 28 45 22"}, // double chevron right
    {23, "14 16 36 34 14"}, // bullet
    {24, "22 29 | 07 29 47 | 04 22 44"}, // arrow up and down
    {25, "05 45 | 27 05 23 | 27 45 23"}, // arrow left and right
    {26, "02 03 | 22 23 | 42 43"}, // ellipsis
    {27, "24 28 | 06 46 | 04 48 | 08 44"}, // star
    {28, "13 18 | 33 38"}, // pause
    {29, "48 45 05 | 27 05 23"}, // return
    {30, "04 44 | 06 46 | 13 37"}, // not equal
    {31, "03 08 48 43 03 | 03 48 | 08 43"}, // crossed box
    {32, ""},
    {'!', "29 24 | 22 23"},
    {'"', "19 17 | 39 37"},
    {'#', "18 13 | 38 33 | 07 47 | 04 44"},
    {'$', "47 38 18 07 06 15 35 44 43 32 12 03 | 29 21"},
    {'%', "02 49 | 09 19 18 08 09 | 32 42 43 33 32"},
    {'&', "42 17 18 29 38 37 04 03 12 22 44"},
    {'\'', "29 27"},
    {'(', "39 17 14 32"},
    {')', "19 37 34 12"},
    {'*', "23 27 | 04 46 | 06 44"},
    {'+', "23 27 | 05 45"},
    {',', "23 22 11"},
    {'-', "05 45"},
    {'.', "22 23"},
    {'/', "02 49"},
    {'0', "19 39 48 43 32 12 03 08 19 | 13 38"},
    {'1', "18 29 22 | 12 32"},
    {'2', "08 19 39 48 47 02 42"},
    {'3', "08 19 39 48 47 36 26 | 36 45 43 32 12 03"},
    {'4', "32 39 04 44"},
    {'5', "49 09 06 36 45 43 32 12 03"},
    {'6', "39 29 07 03 12 32 43 45 36 06"},
    {'7', "09 49 48 22"},
    {'8', "19 39 48 47 36 16 07 08 19 | 16 05 03 12 32 43 45 36"},
    {'9', "12 22 44 48 39 19 08 06 15 45"},
    {':', "25 26 | 22 23"},
    {';', "25 26 | 23 22 11"},
    {'<', "48 05 42"},
    {'=', "04 44 | 06 46"},
    {'>', "08 45 02"},
    {'?', "08 19 39 48 47 25 24 | 22 23"},
    {'@', "34 36 16 14 44 48 39 19 08 03 12 42"},
    {'A', "02 07 29 47 42 | 05 45"},
    {'B', "02 09 39 48 47 36 06 | 36 45 43 32 02"},
    {'C', "48 39 19 08 03 12 32 43"},
    {'D', "02 09 29 47 44 22 02"},
    {'E', "49 09 02 42 | 06 36"},
    {'F', "49 09 02 | 06 36"},
    {'G', "48 39 19 08 03 12 32 43 45 25"},
    {'H', "09 02 | 49 42 | 06 46"},
    {'I', "19 39 | 29 22 | 12 32"},
    {'J', "29 49 | 39 33 22 12 03 04"},
    {'K', "09 02 | 49 04 | 15 42"},
    {'L', "09 02 42"},
    {'M', "02 09 25 49 42"},
    {'N', "02 09 42 49"},
    {'O', "19 39 48 43 32 12 03 08 19"},
    {'P', "02 09 39 48 46 35 05"},
    {'Q', "19 39 48 43 32 12 03 08 19 | 24 42"},
    {'R', "02 09 39 48 46 35 05 | 25 42"},
    {'S', "48 39 19 08 07 16 36 45 43 32 12 03"},
    {'T', "09 49 | 29 22"},
    {'U', "09 03 12 32 43 49"},
    {'V', "09 05 22 45 49"},
    {'W', "09 02 25 42 49"},
    {'X', "09 08 43 42 | 49 48 03 02"},
    {'Y', "09 08 25 48 49 | 25 22"},
    {'Z', "09 49 48 03 02 42"},
    {'[', "39 19 12 32"},
    {'\\', "09 42"},
    {']', "19 39 32 12"},
    {'^', "07 29 47"},
    {'_', "01 41"},
    {'`', "19 28"},
    {'a', "16 36 45 42 | 44 14 03 12 32 43"},
    {'b', "09 02 | 05 16 36 45 43 32 12 03"},
    {'c', "45 36 16 05 03 12 32 43"},
    {'d', "49 42 | 45 36 16 05 03 12 32 43"},
    {'e', "04 44 45 36 16 05 03 12 42"},
    {'f', "22 28 39 49 | 16 36"},
    {'g', "45 36 16 05 04 13 33 44 | 46 41 30 10 01"},
    {'h', "09 02 | 05 16 36 45 42"},
    {'i', "16 26 22 | 12 32 | 28 29"},
    {'j', "36 31 20 10 01 | 38 39"},
    {'k', "09 02 | 46 04 | 15 42"},
    {'l', "19 29 22 | 12 32"},
    {'m', "02 06 | 05 16 25 22 | 25 36 45 42"},
    {'n', "02 06 | 05 16 36 45 42"},
    {'o', "16 36 45 43 32 12 03 05 16"},
    {'p', "00 06 | 05 16 36 45 43 32 12 03"},
    {'q', "40 46 | 45 36 16 05 03 12 32 43"},
    {'r', "02 06 | 04 26 36 45"},
    {'s', "46 16 05 14 34 43 32 02"},
    {'t', "28 23 32 42 | 16 36"},
    {'u', "06 03 12 32 43 | 46 42"},
    {'v', "06 22 46"},
    {'w', "06 12 24 32 46"},
    {'x', "06 42 | 46 02"},
    {'y', "06 03 12 32 43 | 46 41 30 10 01"},
    {'z', "06 46 02 42"},
    {'{', "39 28 26 15 24 23 32"},
    {'|', "29 20"},
    {'}', "19 28 26 35 24 23 12"},
    {'~', "05 16 34 45"},
};

// Splits the design into words and gathers points until a '|' or the end of the text closes the
// stroke. It returns false for a malformed point, a stroke of one point or too many commands. The
// glyph may then be partly filled, and main gives up.
bool ParseStrokes(const StrokeGlyph& design, Glyph& glyph)
{
    glyph.code = design.code;
    std::istringstream in(design.strokes);
    std::string word;
    std::vector<std::pair<int, int>> stroke;
    // Turns the gathered points into one figure and empties the list for the next. No points at
    // all is fine, as for the space, but a single point is refused because a figure needs both a
    // start and an end.
    auto flush = [&]() {
        if (stroke.empty())
            return true;
        if (stroke.size() < 2)
            return false;
        for (size_t i = 0; i < stroke.size(); ++i) {
            // A stroke of two points gets ops 1 and 3 with no 2 between them.
            const int op = i == 0 ? 1 : i + 1 == stroke.size() ? 3 : 2;
            glyph.commands.push_back({op, stroke[i].first, stroke[i].second});
        }
        stroke.clear();
        return true;
    };
    while (in >> word) {
        if (word == "|") {
            if (!flush())
                return false;
            continue;
        }
        // The limits are those of the design grid, x 0 to 5 and y 0 to 9, so each coordinate is
        // one digit.
        if (word.size() != 2 || word[0] < '0' || word[0] > '5' || word[1] < '0' || word[1] > '9')
            return false;
        stroke.emplace_back(word[0] - '0', word[1] - '0');
    }
    // The last stroke has no '|' after it and would be lost without this call.
    if (!flush())
        return false;
    if (design.code == 10)
        glyph.commands.push_back({4, 0, -9});
    else
        glyph.commands.push_back({4, 6, 0});
    return int(glyph.commands.size()) <= kCommands;
}

using Point = std::pair<double, double>;
using Contour = std::vector<Point>;

// Collects a FreeType outline as contours of segments, in font units.
struct Flattener
{
    double tolerance; // font units
    std::vector<Contour> contours;
    // The last point added, which is where the next curve begins.
    Point pen;

    // A contour must have been opened before, which holds because FreeType starts each contour
    // with a move.
    void Add(const Point& p)
    {
        contours.back().push_back(p);
        pen = p;
    }
    static Point P(const FT_Vector* v) { return {double(v->x), double(v->y)}; }
    // The number of equal pieces that keeps a curve within the tolerance of its chords. A
    // deviation of 200 at tolerance 2 gives sqrt(200 / 8) = 5 pieces. A straight curve has
    // deviation 0 and still gets one piece, and 64 is the most.
    static int Pieces(double deviation, double tolerance)
    {
        // A curve cut into n equal pieces strays from its chords by at most
        // its second difference over 4 n^2 (quadratics; cubics similarly).
        const double n = std::ceil(std::sqrt(deviation / (4.0 * tolerance)));
        return std::clamp(int(n), 1, 64);
    }
    // FreeType calls these four as plain C functions, so they are static and find the Flattener
    // through `user`. Returning 0 tells it to go on.
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        self->contours.emplace_back();
        self->Add(P(to));
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        static_cast<Flattener*>(user)->Add(P(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->pen, p1 = P(control), p2 = P(to);
        // The second difference measures the bend. For (0, 0), (50, 100), (100, 0) it is 200, and
        // the curve's middle, at height 50, lies 200 / 4 from the chord.
        const double d = std::hypot(p0.first - 2 * p1.first + p2.first, p0.second - 2 * p1.second + p2.second);
        const int n = Pieces(d, self->tolerance);
        // The start point is already in the contour, so i begins at 1. At i = n, t is exactly 1
        // and the piece ends on p2 without rounding error.
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            self->Add({u * u * p0.first + 2 * u * t * p1.first + t * t * p2.first,
                u * u * p0.second + 2 * u * t * p1.second + t * t * p2.second});
        }
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->pen, p1 = P(c1), p2 = P(c2), p3 = P(to);
        // A cubic may bend more at one end than at the other, so the larger of its two second
        // differences counts.
        const double d = std::max(std::hypot(p0.first - 2 * p1.first + p2.first, p0.second - 2 * p1.second + p2.second),
            std::hypot(p1.first - 2 * p2.first + p3.first, p1.second - 2 * p2.second + p3.second));
        const int n = Pieces(1.5 * d, self->tolerance);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            self->Add({u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first
                    + t * t * t * p3.first,
                u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second + t * t * t * p3.second});
        }
        return 0;
    }
};

using IntPoint = std::pair<int, int>;
using IntContour = std::vector<IntPoint>;

// The contours in thousandths of an em, without repeated points; a contour
// that keeps fewer than three points encloses nothing and is dropped.
std::vector<IntContour> Round(const std::vector<Contour>& contours, double unitsPerEm)
{
    std::vector<IntContour> result;
    for (const auto& contour : contours) {
        IntContour c;
        for (const auto& p : contour) {
            const IntPoint q {
                int(std::lround(p.first * 1000.0 / unitsPerEm)), int(std::lround(p.second * 1000.0 / unitsPerEm))};
            // Close points can round to the same place. Dropping the repeat keeps sides of zero
            // length out of the later steps. With 2048 units to the em, 1024 becomes 500 and so
            // does 1025.
            if (c.empty() || c.back() != q)
                c.push_back(q);
        }
        // The contour's return to its start is dropped, because Winding and Triangulate join the
        // last point to the first themselves.
        while (c.size() > 1 && c.front() == c.back())
            c.pop_back();
        if (c.size() >= 3)
            result.push_back(std::move(c));
    }
    return result;
}

// The non-zero winding number of the contours about (x, y).
int Winding(const std::vector<IntContour>& contours, double x, double y)
{
    int winding = 0;
    for (const auto& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const double x0 = c[i].first, y0 = c[i].second;
            const double x1 = c[(i + 1) % c.size()].first, y1 = c[(i + 1) % c.size()].second;
            // Positive when (x, y) lies left of the side as it is walked. In the anticlockwise
            // square from 0 to 10, the right side gives 50 for (5, 5) and counts 1, while the left
            // side, walked downwards, also gives 50 and counts nothing. The sum is 1. A hole
            // running the other way brings it back to 0.
            const double side = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
            // One end of the height range is included and the other is not, so a corner exactly at
            // height y is not counted twice and a level side is not counted at all.
            if (y0 <= y && y1 > y && side > 0)
                ++winding;
            else if (y0 > y && y1 <= y && side < 0)
                --winding;
        }
    }
    return winding;
}

// The triangles inside the contours. The triangulation keeps every region a
// ring encloses, holes included, so each triangle is kept only when its
// centre lies inside by TrueType's non-zero rule.
bool Triangulate(
    const std::vector<IntContour>& contours, std::vector<IntPoint>& points, std::vector<std::array<int, 3>>& triangles)
{
    GR_ConstrainedDelaunay::Input input;
    // Gives equal points one index, so contours that touch share a vertex and the triangulation
    // gets each point once.
    std::map<IntPoint, int32_t> index;
    auto indexOf = [&](const IntPoint& p) {
        auto [it, added] = index.emplace(p, int32_t(input.m_points.size()));
        if (added)
            input.m_points.emplace_back(p.first, p.second);
        return it->second;
    };
    for (const auto& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            // The remainder joins the last point to the first, which closes the ring.
            const int32_t a = indexOf(c[i]), b = indexOf(c[(i + 1) % c.size()]);
            if (a != b)
                input.m_segments.emplace_back(a, b);
        }
    GR_ConstrainedDelaunay::Output output;
    if (!GR_ConstrainedDelaunay::Triangulate(input, output))
        return false;
    points.clear();
    // The points keep their order, so the triangles' indices fit this list too. A record holds
    // whole numbers, while the inside test below works with the unrounded points.
    for (const auto& p : output.m_points)
        points.emplace_back(int(std::lround(p.m_x)), int(std::lround(p.m_y)));
    triangles.clear();
    for (const auto& t : output.m_triangles) {
        const auto& a = output.m_points[t[0]];
        const auto& b = output.m_points[t[1]];
        const auto& c = output.m_points[t[2]];
        // In a letter such as 'o', triangles in the counter have winding number 0 and are left
        // out.
        if (Winding(contours, (a.m_x + b.m_x + c.m_x) / 3, (a.m_y + b.m_y + c.m_y) / 3) != 0)
            triangles.push_back({t[0], t[1], t[2]});
    }
    return true;
}

// Joins the triangles into strips greedily: each strip starts at the
// unused triangle with the fewest unused neighbours and grows across the
// side of its last two points while a neighbour there is unused.
std::vector<std::vector<int>> Strips(const std::vector<std::array<int, 3>>& triangles)
{
    // The triangles at each side, keyed with the smaller index first, so two neighbours find the
    // same entry though they walk the side in opposite directions.
    std::map<std::pair<int, int>, std::vector<int>> bySide;
    auto side = [](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    for (int t = 0; t < int(triangles.size()); ++t)
        for (int k = 0; k < 3; ++k)
            bySide[side(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
    std::vector<bool> used(triangles.size(), false);
    // Returns an unused triangle at side a, b other than `except`, or -1 when there is none.
    auto across = [&](int a, int b, int except) {
        for (int t : bySide[side(a, b)])
            if (t != except && !used[t])
                return t;
        return -1;
    };
    auto freeNeighbours = [&](int t) {
        int n = 0;
        for (int k = 0; k < 3; ++k)
            n += across(triangles[t][k], triangles[t][(k + 1) % 3], t) >= 0;
        return n;
    };
    std::vector<std::vector<int>> strips;
    for (;;) {
        // A triangle has at most three free neighbours, so 4 loses to the first unused one found.
        // Starting where neighbours are fewest takes up ends and corners before they are cut off
        // as strips of their own. Among equals the lowest index wins, which makes the result
        // repeatable. No start means that all are used.
        int start = -1, fewest = 4;
        for (int t = 0; t < int(triangles.size()); ++t)
            if (!used[t] && freeNeighbours(t) < fewest) {
                start = t;
                fewest = freeNeighbours(t);
            }
        if (start < 0)
            break;
        std::vector<int> best;
        std::vector<int> bestTriangles;
        // The rotation decides which side the strip grows across: a triangle 7, 8, 9 leaves by
        // 8-9, then by 9-7, then by 7-8. All three are tried and the longest strip is kept.
        for (int r = 0; r < 3; ++r) {
            const auto& v = triangles[start];
            std::vector<int> strip {v[r], v[(r + 1) % 3], v[(r + 2) % 3]};
            std::vector<int> taken {start};
            used[start] = true;
            for (;;) {
                const int a = strip[strip.size() - 2], b = strip.back();
                // Nothing needs to be excluded here, since the triangles already in the strip are
                // marked as used.
                const int next = across(a, b, -1);
                if (next < 0)
                    break;
                const auto& w = triangles[next];
                // The corner that is on neither end of the shared side. For a = 2, b = 3 and the
                // triangle 3, 2, 5 it is 5, which extends the strip by one triangle at the cost of
                // one point.
                const int third = w[0] != a && w[0] != b ? w[0] : w[1] != a && w[1] != b ? w[1] : w[2];
                strip.push_back(third);
                taken.push_back(next);
                used[next] = true;
            }
            // The marks of this trial are undone so that the next rotation starts from the same
            // state. Only the winner's are set again after the loop.
            for (int t : taken)
                used[t] = false;
            // A strip has at least three points, so the first trial always beats the empty `best`.
            // Each round therefore uses up a triangle or more, and the outer loop ends.
            if (strip.size() > best.size()) {
                best = strip;
                bestTriangles = taken;
            }
        }
        for (int t : bestTriangles)
            used[t] = true;
        strips.push_back(std::move(best));
    }
    return strips;
}

// Both callers pass at least three points, since Round drops shorter contours and a strip starts
// with a whole triangle. Each figure thus has a start and an end.
void AddFigure(Glyph& glyph, const std::vector<IntPoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const int op = i == 0 ? 1 : i + 1 == points.size() ? 3 : 2;
        glyph.commands.push_back({op, points[i].first, points[i].second});
    }
}

// Fills both lists side by side, one entry in each for every code from 32 to 126. On false they
// may hold only the glyphs done so far.
bool OutlineGlyphs(const char* fontPath, std::vector<Glyph>& outline, std::vector<Glyph>& filled)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) {
        std::cerr << "cannot read " << fontPath << "\n";
        return false;
    }
    const double unitsPerEm = face->units_per_EM;
    // The empty braces also zero the shift and delta, so coordinates reach the callbacks
    // unchanged.
    FT_Outline_Funcs funcs {};
    funcs.move_to = &Flattener::MoveTo;
    funcs.line_to = &Flattener::LineTo;
    funcs.conic_to = &Flattener::ConicTo;
    funcs.cubic_to = &Flattener::CubicTo;
    bool ok = true;
    for (int code = 32; code <= 126 && ok; ++code) {
        // Without scaling the outline and its metrics come in font units, which the divisions by
        // unitsPerEm rely on.
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
            std::cerr << "no glyph for " << code << "\n";
            ok = false;
            break;
        }
        // The advance does not depend on the tolerance, and both sets share it. With 2048 units to
        // the em, 1300 gives 634.77 and so 635.
        const int advance = int(std::lround(double(face->glyph->metrics.horiAdvance) * 1000.0 / unitsPerEm));
        bool fitted = false;
        // The tolerance is in thousandths of an em and grows by a quarter at each try, 0.5, 0.625,
        // 0.78 and so on, until both forms fit. Most detail is thus kept for simple glyphs.
        for (double tolerance = 0.5; tolerance < 200.0 && !fitted; tolerance *= 1.25) {
            // The outline is still in font units here, so the tolerance is converted: 0.5 is 1.024
            // units at 2048 to the em.
            Flattener flattener {tolerance * unitsPerEm / 1000.0, {}, {}};
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &flattener)) {
                ok = false;
                break;
            }
            const auto contours = Round(flattener.contours, unitsPerEm);
            Glyph o {code, {}};
            for (const auto& c : contours)
                AddFigure(o, c);
            o.commands.push_back({4, advance, 0});
            std::vector<IntPoint> points;
            std::vector<std::array<int, 3>> triangles;
            if (!Triangulate(contours, points, triangles)) {
                std::cerr << "cannot triangulate " << code << "\n";
                ok = false;
                break;
            }
            Glyph f {code, {}};
            // The points must keep the strip's order, for each three in a row make a triangle.
            for (const auto& strip : Strips(triangles)) {
                std::vector<IntPoint> figure;
                for (int i : strip)
                    figure.push_back(points[i]);
                AddFigure(f, figure);
            }
            f.commands.push_back({4, advance, 0});
            // Both forms are taken from the same try, so the fill always matches its outline.
            if (int(o.commands.size()) <= kCommands && int(f.commands.size()) <= kCommands) {
                outline.push_back(std::move(o));
                filled.push_back(std::move(f));
                fitted = true;
            }
        }
        // The breaks above have already cleared `ok`, so this message is for a glyph that stayed
        // too long at the coarsest tolerance.
        if (ok && !fitted) {
            std::cerr << "glyph " << code << " does not fit a record\n";
            ok = false;
        }
    }
    // The face belongs to the library and must be released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

// Writes one record per glyph, its code and then op, x and y of each command, eight commands to a
// line.
void WriteTable(std::ostream& out, const char* name, const std::vector<Glyph>& glyphs)
{
    out << "const VS_GlyphRecord " << name << "[] = {\n";
    for (const auto& g : glyphs) {
        out << "    {" << g.code << ",";
        for (size_t i = 0; i < g.commands.size(); ++i) {
            out << (i % 8 == 0 ? "\n        " : " ");
            const auto& c = g.commands[i];
            out << c.op << ", " << c.x << ", " << c.y << ",";
        }
        out << "},\n";
    }
    // The last record holds only 256, which is above all the codes written.
    out << "    {256},\n};\n";
}

size_t Longest(const std::vector<Glyph>& glyphs)
{
    size_t longest = 0;
    for (const auto& g : glyphs)
        longest = std::max(longest, g.commands.size());
    return longest;
}

} // namespace

// Builds the three sets in memory before it opens the output, so a bad design or font leaves the
// existing file as it was. It returns 2 for wrong arguments and 1 for other failures.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: font_tables <DejaVuSans.ttf> <VS_FontTables.cpp>\n";
        return 2;
    }
    std::vector<Glyph> stroke;
    for (const auto& design : kStrokeDesign) {
        Glyph g;
        if (!ParseStrokes(design, g)) {
            std::cerr << "bad stroke glyph " << design.code << "\n";
            return 1;
        }
        stroke.push_back(std::move(g));
    }
    // The line feed draws nothing and moves the pen down a line.
    stroke.push_back({10, {{4, 0, -9}}});
    // This puts the line feed, added last, between codes 8 and 11 and gives the table rising
    // codes. The other two sets are made in that order already.
    std::sort(stroke.begin(), stroke.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });

    std::vector<Glyph> outline, filled;
    if (!OutlineGlyphs(argv[1], outline, filled))
        return 1;

    // Opening the file empties it, so it comes after the steps that can fail on their input.
    std::ofstream out(argv[2]);
    out << "// The built-in glyph tables, written by tools/fonttables/font_tables.cpp:\n"
           "// change the generator and run it again rather than editing this file.\n"
           "//\n"
           "// The stroke set is this project's own design, in the public domain. The\n"
           "// outline and filled sets are derived from DejaVu Sans: Bitstream Vera\n"
           "// Fonts Copyright (c) 2003 by Bitstream, Inc. (Bitstream Vera licence);\n"
           "// DejaVu changes are in the public domain.\n"
           "// Longest glyphs: "
        << Longest(stroke) << " (stroke), " << Longest(outline) << " (outline), " << Longest(filled)
        << " (filled) commands.\n\n"
           "#include \"VS_Font.h\"\n\n"
           "// clang-format off\n";
    WriteTable(out, "strokeFont", stroke);
    out << "\n";
    WriteTable(out, "outlineFont", outline);
    out << "\n";
    WriteTable(out, "filledFont", filled);
    out << "// clang-format on\n";
    // A failed open or write leaves the stream's error state set and later writes do nothing, so
    // one test here covers those before it.
    if (!out) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << stroke.size() << " stroke, " << outline.size() << " outline, " << filled.size() << " filled glyphs\n";
    return 0;
}
