#pragma once

#include "SR_Colour.h"
#include "SR_Polygon.h"
#include "SR_Sampling.h"

#include <memory>
#include <vector>

// The steps of a round cap or join of half-width w: int(w), at least one
// quarter turn and at most kMaxSteps, so that a huge width costs no more
// than a fine circle.
struct SR_HemicycleGenerator
{
    static constexpr int kMaxSteps = 1024;

    explicit SR_HemicycleGenerator(float w);

    // Adds the arc from `from` towards `to` around `centre`, without either
    // end, at most N points.
    void FillCircleSection(
        SR_Polygon& polygon, const SR_Point& centre, const SR_Vector& from, const SR_Vector& to) const;

    float m_w;
    int m_n;
    float m_cos;
    float m_sin;
};

// A stroke: its points widened by the half-width w into one polygon per
// segment, with round caps and joins.
class SR_PolyLine : public SR_ShadedObject
{
public:
    using PolygonContainer = std::vector<std::unique_ptr<SR_Polygon>>;

    SR_PolyLine(float w, SR_Shader* shader);
    ~SR_PolyLine() override;

    // Appends a point; one that is not finite or repeats the last is left out.
    void Add(const SR_Point& point);

    bool Prepare(int height, int width, const SR_Options& options) override;
    void UnPrepare() override;
    void CalcCoverage(SR_MaskLine& line, SR_Sampling* sampling);
    // The pixels one segment touched in a row: first to last.
    struct Run
    {
        int first;
        int last;
    };
    // CalcCoverage, appending to `runs` the pixels each segment touched: the
    // line's masks outside them stay as they were. With `written`, wholly
    // covered pixels may come as interior bits (SR_Polygon::ShadeUnited).
    void CalcCoverage(SR_MaskLine& line, SR_Sampling& sampling, std::vector<Run>& runs, uint64_t* written);

    float HalfWidth() const { return m_w; }
    const std::vector<SR_Point>& Points() const { return m_points; }
    const PolygonContainer* Polygons() const { return m_polygons.get(); }

private:
    float m_w;
    std::vector<SR_Point> m_points;
    std::unique_ptr<PolygonContainer> m_polygons;
    // The rows of each of m_polygons, side by side: a row asks these rather
    // than the polygons, each in an allocation of its own.
    struct Rows
    {
        int lowest;
        int highest;
    };
    std::vector<Rows> m_rows;
};

// The polylines of one colour: their coverage is united before it is
// coloured, so strokes of one colour never darken where they overlap.
class SR_PolyLineContainer
{
public:
    explicit SR_PolyLineContainer(const SR_Colour& colour)
        : m_colour(colour)
    { }

    void Add(SR_PolyLine* polyLine) { m_polyLines.emplace_back(polyLine); }
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    void Prepare(int height, int width, const SR_Options& options);
    // Most containers of a layer lie outside most rows: those rows return
    // here, without a call.
    void Shade(SR_Sampling& sampling)
    {
        const int row = sampling.Row();
        if (row >= m_lowest && row <= m_highest)
            ShadeRow(sampling);
    }
    const SR_Colour& Colour() const { return m_colour; }
    std::size_t size() const { return m_polyLines.size(); }
    int Lowest() const { return m_lowest; }
    int Highest() const { return m_highest; }

private:
    // Shade for a row within the polylines' rows.
    void ShadeRow(SR_Sampling& sampling);

    std::vector<std::unique_ptr<SR_PolyLine>> m_polyLines;
    // The pixels the segments touched in the row being shaded: the strokes
    // of a row often lie far apart, and the gaps between them need no
    // colouring.
    std::vector<SR_PolyLine::Run> m_runs;
    // The pixels of a row whose masks the segments wrote, one bit a pixel,
    // for a line that takes interior bits; all clear between rows.
    std::vector<uint64_t> m_written;
    SR_Colour m_colour;
    int m_lowest = INT_MAX;
    int m_highest = INT_MIN;
};
