#pragma once

#include "GR_BezierPath2d.h"
#include "GR_GeometricHashTable.h"
#include "GR_Point2d.h"
#include "GR_Segment2d.h"
#include "GR_StrokeAccess.h"
#include "GR_VectorStroke.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class GR_Contour;
class GR_DrawingAccess;
class GR_Layer;
class GR_PaintBoxIndex;

// The paint bucket: finds the closed region of a drawing around a clicked
// point, across the strokes of the given layer and of every layer above it,
// and turns it into a real contour of the drawing, built from a layer of
// invisible boundary strokes through the editor so that the drawing's own
// topology makes the contour. Small gaps between strokes may be bridged.
//
// One object serves one click: construct, Paint, destroy.
class GR_Paint
{
public:
    // A meeting on a searching path or a walked stroke, and the stroke end
    // the walk heads for from there.
    using StrokeIntersection = std::pair<GR_Segment2d::Intersection, GR_StrokeAccess>;

    // One closed boundary found.
    struct PaintOutline
    {
        // The searching path along which the boundary was reached.
        GR_BezierPath2d m_approachPath;
        StrokeIntersection m_start;
        // The boundary's successive meetings in walking order: each holds
        // the walked stroke first and the entered stroke second.
        std::deque<StrokeIntersection> m_walk;
        std::set<GR_VectorStroke*, GR_VectorStroke::SequenceLess> m_strokes;
        GR_BezierPath2d m_outlinePath;
        std::vector<double> m_pieceLengths;
        // The stroke of each piece, beside its length.
        std::vector<GR_VectorStroke*> m_pieceStrokes;
        // Strokes the walk passed along their whole length on both sides,
        // in creation order: the region lies on both sides of them.
        std::vector<GR_VectorStroke*> m_twoSided;
        // The outline does not hold the clicked point: an island.
        bool m_hole = false;
    };

    // Along the searching path, then by stroke creation.
    struct StrokeIntersectionLess
    {
        bool operator()(const StrokeIntersection& a, const StrokeIntersection& b) const;
    };

    // The acceptance test of a gap met while walking: refuses gaps that
    // cross the boundary walked so far in the direction that would shut the
    // clicked point out.
    class PaintGapTest : public GR_Bezier2d::GapTest
    {
    public:
        PaintGapTest(const GR_Paint& paint, const GR_BezierPath2d* approachPath, const GR_BezierPath2d* fromPath,
            const GR_BezierPath2d* toPath);
        ~PaintGapTest() override = default;
        bool IsValid(GR_Segment2d::Intersection& gap) const override;

    private:
        bool RangeTest(const GR_BezierPath2d* path, const GR_Segment2d::Intersection& x) const;
        bool InverseRangeTest(const GR_BezierPath2d* path, const GR_Segment2d::Intersection& x) const;
        bool InRange(const GR_BezierPath2d* path, const GR_Segment2d::Intersection& x,
            GR_Segment2d::Intersection::Direction along) const;
        int GetIntersections(const GR_BezierPath2d& path, const GR_BezierPath2d& other) const;

        const GR_Paint& m_paint;
        const std::map<const GR_BezierPath2d*, std::vector<std::pair<double, double>>>& m_walkedRanges;
        const GR_BezierPath2d* m_approachPath;
        const GR_BezierPath2d* m_fromPath;
        const GR_BezierPath2d* m_toPath;
        mutable std::vector<GR_Segment2d::Intersection> m_intersections;
        mutable std::vector<GR_Segment2d::Intersection> m_sortedIntersections;
        mutable std::map<const GR_BezierPath2d*, GR_Segment2d::Intersection> m_nearest;
    };

    // A boundary walk gives up after this many steps.
    static constexpr int kMaxWalkSteps = 50000;
    // All walks of one fill together, those that check bridged gaps
    // included, give up after this many: a fill fails rather than hangs.
    static constexpr int64_t kMaxTotalSteps = 20 * static_cast<int64_t>(kMaxWalkSteps);
    // Coordinates beyond this are refused: nothing drawn is that far out,
    // and the grid snapping loses every fraction there.
    static constexpr double kMaxCoordinate = 1.0e9;

    GR_Paint(GR_DrawingAccess& access, bool closeGaps, double gapSize, double minimumArea);
    GR_Paint(const GR_Paint&) = delete;
    GR_Paint& operator=(const GR_Paint&) = delete;
    ~GR_Paint();

    // The contour around the point, owned by the drawing: in `layer` when
    // one is given (that layer and those above bound the region), else in a
    // new layer under all others. Null when no closed region holds the
    // point.
    GR_Contour* Paint(GR_Point2d point, GR_Layer* layer);

    // Steps walked by the last Paint, over all its walks.
    int64_t GetWalkSteps() const { return m_totalSteps; }

private:
    GR_Contour* Paint();
    double GetMaxLineThickness() const;
    // Every point of every stroke finite and within reach.
    bool HasUsableGeometry() const;
    void UnmarkAllStrokes() const;
    void RankLayers();
    bool IsBelowTarget(const GR_VectorStroke* stroke) const;
    // The members of the stroke's path group, by creation.
    void GetGroup(const GR_VectorStroke* stroke, std::vector<GR_VectorStroke*>& out) const;
    // The first member not below the target layer; null when none.
    GR_VectorStroke* GetRepresentative(const std::vector<GR_VectorStroke*>& group) const;
    // Takes the first candidate's group out of the candidates; its
    // representative, or null when it has none or it is visited.
    GR_VectorStroke* TakeGroup(
        GR_GeometricHashTable::StrokeSet& candidates, std::vector<GR_VectorStroke*>& group) const;
    double GetGroupThickness(const std::vector<GR_VectorStroke*>& group) const;
    double GetGroupThickness(const GR_VectorStroke* stroke) const;

    int ShootRay(const GR_BezierPath2d& path, std::vector<PaintOutline>& outlines);
    void FindIntersections(const GR_BezierPath2d& path, std::vector<StrokeIntersection>& hits, bool withGaps);
    bool IsInsidePaintRegion(const GR_VectorStroke* stroke, const std::vector<PaintOutline>& outlines) const;
    void SetVisitedComponent(GR_VectorStroke* stroke) const;
    static void SetVisited(GR_VectorStroke* stroke);
    void GetManhatanBezierPath(
        const GR_Point2d& point, const GR_VectorStroke* stroke, const GR_Box2d& box, GR_BezierPath2d& path) const;
    bool FollowContour(PaintOutline& outline, bool withGaps);
    void TrimStrokeIntersections(PaintOutline& outline) const;
    void ComputeBezierOutline(PaintOutline& outline) const;
    GR_Contour* CreatePaintContour(const std::vector<PaintOutline>& outlines);
    void DeleteAllGapLayers();
    void AddWalkedRange(const GR_BezierPath2d* path, double a, double b);

    // Gap closing.
    bool GetMinIntersection(const PaintOutline& outline, const StrokeIntersection& current, GR_VectorStroke* candidate,
        double tolerance, StrokeIntersection& best) const;
    void CreateGapLayer(const GR_Segment2d::Intersection& gap);
    GR_Layer* InsertGapStroke(const GR_Point2d& from, const GR_Point2d& to, bool mark);
    void FilterGaps(PaintOutline& outline);
    bool FollowContourAfterInsertingStroke(PaintOutline& outline);
    bool IsOutlineUseful(const PaintOutline& outline, double gapLength, double* area = nullptr) const;
    // The index of the strokes by their boxes, for a fill that searches
    // gaps, once its walks have asked the drawing's index for many
    // candidates; null before that.
    GR_PaintBoxIndex* GetBoxIndex();
    static constexpr size_t kBoxIndexAfter = 4;

    GR_DrawingAccess& m_access;
    bool m_closeGaps;
    double m_gapSize;
    double m_minimumArea;
    double m_maxThickness = 0.0;
    GR_Point2d m_point;
    GR_Layer* m_targetLayer = nullptr;
    // In the order made.
    std::vector<GR_Layer*> m_gapLayers;
    std::map<const GR_BezierPath2d*, std::vector<std::pair<double, double>>> m_walkedRanges;
    int32_t m_gapStrokeLimit = 1;

    // Each layer's place bottom first, taken at the start of a fill; layers
    // made during it (gap layers) lie above every other.
    std::unordered_map<const GR_Layer*, int> m_layerRanks;
    int64_t m_totalSteps = 0;
    // The layers holding strokes, gap layers included: with one, a walk
    // without gap search has nothing to cross but joints.
    int m_layersWithStrokes = 0;
    std::unique_ptr<GR_PaintBoxIndex> m_boxIndex;
    // The strokes of the drawing at the start of a fill, and the candidates
    // the drawing's index gave its walks so far.
    size_t m_numStrokes = 0;
    size_t m_indexCandidates = 0;
};
