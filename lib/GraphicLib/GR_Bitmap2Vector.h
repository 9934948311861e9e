#pragma once

#include "BM_PixelMap.h"
#include "GR_BezierPath2d.h"
#include "UT_Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CColorList;
class GR_StrokeData;

// Traces a 1-bit bitmap into closed outlines: every boundary between set and
// clear pixels becomes one closed polyline through the midpoints between the
// pixel centres on either side of it (pixel (x, y) is centred on the point
// (x, y), y growing downwards). Set pixels touching at a corner belong to one
// outline, clear ones do not. The edges below pixels already followed are
// remembered, a bit a pixel, so each boundary is traced once; a walk knows
// it has closed its boundary when it is back on the edge it started from.
// The work map is kept at the bitmap's size for the callers that share it.
//
// Tracing clears a two-pixel border of the traced area in the caller's
// bitmap first, so that no boundary can leave it.
template <class P> class GR_Bitmap2Vector
{
public:
    // Largest width or height traced: coordinates stay exact and inside int.
    static constexpr uint32_t kMaxSide = 1u << 23;

    // One boundary with the values of the pixels on its side 0 and side 1
    // (the sides of a stroke's two colours).
    struct Outline
    {
        GR_BezierPath2d m_path;
        uint32_t m_value0 = 0;
        uint32_t m_value1 = 0;
    };

    // Traces within `rect` (inclusive pixel coordinates, widened by two
    // pixels), with the caller's work map.
    GR_Bitmap2Vector(BM_PixelMap<P>& bitmap, BM_PixelMap<BM_Pixel2>& workMap, const UT_Rect& rect);
    // Traces the whole bitmap with a work map of its own.
    explicit GR_Bitmap2Vector(BM_PixelMap<P>& bitmap);
    GR_Bitmap2Vector(const GR_Bitmap2Vector&) = delete;
    GR_Bitmap2Vector& operator=(const GR_Bitmap2Vector&) = delete;
    virtual ~GR_Bitmap2Vector();

    // Appends one new stroke per boundary, coloured on the side of the set
    // pixels with the colour list's entry for their value; the caller owns
    // them. Throws std::length_error, tracing nothing, for a bitmap wider or
    // taller than kMaxSide.
    void Vectorize(std::vector<GR_StrokeData*>& outlines, const CColorList& colours);
    // The same boundaries as paths with the values on their sides. A boundary
    // longer than a path can hold comes as several consecutive paths, each
    // starting where the previous one ends.
    void VectorizeOutlines(std::vector<Outline>& outlines);

    // Whether the search for untraced boundaries compares 32 bytes of a row
    // with the row below at a time (AVX2, where the processor has it). Off,
    // it takes its plain path; the outlines are the same either way.
    static bool UsesAvx2();
    static void SetUseAvx2(bool use);

private:
    void GetIterationRect(UT_Rect& rect);
    void ClearBorder(const UT_Rect& rect);
    void ResetBelowMarks(const UT_Rect& rect);
    void SearchEdge(std::vector<Outline>& outlines, const UT_Rect& rect);
    void SearchEdgeAvx2(std::vector<Outline>& outlines, const UT_Rect& rect);
    // Walks from each pixel of one byte of row y whose edge below is in
    // `changed` (bit 7 the byte's first pixel) and not yet followed, in
    // pixel order.
    void WalkFromChangedBits(std::vector<Outline>& outlines, unsigned byte, int y, unsigned changed);
    // Follows the boundary through the edge below pixel (x, y) (d is 1).
    void Walk(std::vector<Outline>& outlines, int x, int y, int d);
    void WalkOneDirection(int x, int y, int d);
    void EmitOutline(std::vector<Outline>& outlines, uint32_t value0, uint32_t value1);

    uint32_t GetData(int x, int y) const;
    void SetData(int x, int y, uint32_t value);
    // Pixel (x, y)'s bit in the marks of the edges below pixels, counted
    // from the first byte of the marks.
    std::ptrdiff_t BelowMarkBit(int x, int y) const;
    // Marks the edge below pixel (x, y) as followed.
    void MarkBelow(int x, int y);
    bool IsBelowMarked(int x, int y) const;

    bool m_ownsWorkMap;
    BM_PixelMap<P>* m_bitmap;
    BM_PixelMap<BM_Pixel2>* m_workMap;
    bool m_useRect;
    UT_Rect m_rect;

    // Pixel rows of the job running now (the buffer pinned).
    unsigned char* m_bits = nullptr;
    std::size_t m_bitsStride = 0;
    // Midpoints of the boundary being walked, in walking order: the first
    // m_pointCount of m_pointRoom (the store only grows). Left
    // uninitialised: a walk writes every point it hands on.
    struct Midpoint
    {
        float m_x;
        float m_y;

        operator GR_BezierPath2d::Point() const
        {
            GR_BezierPath2d::Point p;
            p.m_x = m_x;
            p.m_y = m_y;
            return p;
        }
    };
    // The edges below pixels already followed, a bit a pixel as the
    // bitmap's rows hold them, for the
    // traced rows from m_marksTop: the search compares 32 bytes of them
    // with the rows at a time. Byte b of row y is byte (y - m_marksTop) *
    // m_marksStride + b - m_marksFirstByte. Held by the thread for a
    // stroke's rows, by the tracer (m_ownMarks) for larger pictures.
    unsigned char* m_belowMarks = nullptr;
    std::vector<unsigned char> m_ownMarks;
    int m_marksTop = 0;
    std::size_t m_marksStride = 0;
    std::size_t m_marksFirstByte = 0;
    // Makes room for more midpoints, keeping the first `count`; returns
    // where the next goes.
    Midpoint* GrowPoints(std::size_t count);
    std::unique_ptr<Midpoint[]> m_points;
    std::size_t m_pointRoom = 0;
    std::size_t m_pointCount = 0;
};

extern template class GR_Bitmap2Vector<BM_Pixel1>;
