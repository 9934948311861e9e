#pragma once

#include "GR_Box2d.h"
#include "GR_LineStyle.h"
#include "GR_StrokeAccess.h"
#include "GR_VectorDrawingObj.h"
#include "UT_List.h"
#include "UT_SharedPtr.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

class CPersistentStore;
class GR_Color;
class GR_Layer;
class GR_StrokeData;

// One edge of a layer's stroke graph: a bezier path shared through the
// drawing's path table, a line style and a colour on each side. The head is
// the path's first on-curve point, the tail its last; side 1 lies to the
// right of the direction from head to tail.
class GR_VectorStroke : public UT_List<GR_VectorStroke*>::Node
{
public:
    enum StrokeSide : int32_t
    {
        Side0 = 0,
        Side1 = 1,
    };

    // A tangent cached in single precision: joint rings compare them all the
    // time, and exactly.
    struct Vector
    {
        float m_x = 0.0f;
        float m_y = 0.0f;
        Vector() = default;
        explicit Vector(const GR_Vector2d& v)
            : m_x(static_cast<float>(v.m_x))
            , m_y(static_cast<float>(v.m_y))
        { }
        GR_Vector2d ToVector2d() const { return {m_x, m_y}; }
    };

    // Stroke flags: geometry not yet cut against its layer, a mark private
    // to one crossing search, the per-side marks of colour resolution, and
    // a piece of a cut that lies exactly on the stroke it was cut from.
    static constexpr uint16_t kNewGeometry = 1;
    static constexpr uint16_t kVisited = 2;
    static constexpr uint16_t kHeadMark = 4;
    static constexpr uint16_t kTailMark = 8;
    static constexpr uint16_t kSettledPiece = 16;
    // The paint bucket's marks, alive from the start of one fill to the
    // next: a stroke already dealt with, and a stroke the fill put in to
    // bridge a gap.
    static constexpr uint16_t kPaintVisited = 32;
    static constexpr uint16_t kPaintGap = 64;
    // In the journal a crossing search is working through: set for every
    // entry when the search starts, cleared as it takes each entry out.
    static constexpr uint16_t kJournalled = 128;

    // Enters the data's geometry into the drawing of `layer`, which must not
    // be null.
    GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer);
    // The same, taking over the data's path.
    GR_VectorStroke(GR_StrokeData&& data, GR_Layer* layer);
    // The same for a path GR_VectorDrawingObj::PutOnGrid prepared, with
    // the hash it gave.
    GR_VectorStroke(GR_StrokeData&& data, size_t gridHash, GR_Layer* layer);
    // Shares the source's geometry within its drawing.
    GR_VectorStroke(const GR_VectorStroke& other);
    GR_VectorStroke& operator=(const GR_VectorStroke&) = delete;
    // The stroke must be out of its layer's joints.
    ~GR_VectorStroke() override;

    // Strokes come from blocks of their own, one after the other in the
    // order they are made: walks over a layer's rings and contours read
    // neighbours made together from neighbouring memory.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size) noexcept;

    // Caches the end tangents and the boxes of the current geometry.
    void ComputeTangents();
    // Fewer than two on-curve points, no geometry, or a zero end tangent:
    // such a stroke has no place in a joint ring.
    bool IsDegenerate() const;

    // An empty path while the stroke has no geometry.
    const GR_BezierPath2d& GetPath() const { return m_pathEntry ? *m_pathEntry->first : EmptyPath(); }
    // The ring link of an extremity, for walks that follow many of them.
    const GR_StrokeAccess& GetRightTurnLink(GR_StrokeAccess::StrokeExtremity e) const
    {
        return e == GR_StrokeAccess::Head ? m_headRightTurn : m_tailRightTurn;
    }
    GR_Point2d Head() const;
    GR_Point2d Tail() const;
    GR_Vector2d GetTangent(GR_StrokeAccess::StrokeExtremity extremity) const;
    // The boxes of the path's points and of its on-curve points, kept on
    // the stroke: contour tracing and placement ask for them all the time.
    GR_Box2d GetBox() const { return m_box.Get(); }
    GR_Box2d GetInnerBox() const { return m_innerBox.Get(); }
    bool GetClosestPoint(const GR_Point2d& point, double& bestDistanceSq, double& parameter) const
    {
        return GetPath().GetClosestPoint(point, bestDistanceSq, parameter);
    }

    const UT_SharedPtr<GR_Color>& GetColor(StrokeSide side) const { return side == Side0 ? m_color0 : m_color1; }
    void SetColor(const UT_SharedPtr<GR_Color>& colour, StrokeSide side);
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }
    void SetLineStyle(const GR_LineStyle& style) { m_lineStyle = style; }
    bool GetHeadStop() const { return m_headStop; }
    bool GetTailStop() const { return m_tailStop; }
    void SetStops(bool headStop, bool tailStop)
    {
        m_headStop = headStop;
        m_tailStop = tailStop;
    }

    GR_Layer* GetLayer() const { return m_layer; }
    GR_Layer* GetTargetLayer() const { return m_targetLayer; }
    // The drawing of the target layer, which owns the path entry.
    GR_VectorDrawingObj* GetDrawing() const;
    // Reassigns the stroke; a layer of another drawing takes over its
    // geometry.
    void SetToLayer(GR_Layer* layer);

    // The stroke record. Loading returns a new stroke built for `layer`, not
    // yet inserted; its path object is registered with the store.
    void Store(CPersistentStore& store) const;
    static GR_VectorStroke* Load(CPersistentStore& store, GR_Layer* layer);

    void GetStrokeData(GR_StrokeData& data) const;
    void CopyAttributes(GR_StrokeData& data) const;
    void GetSharingStrokes(std::set<GR_VectorStroke*>& out) const;
    // The strokes sharing this stroke's path, itself among them; an empty
    // range for a stroke without a path. Inline: the crossing search asks
    // for them of every candidate.
    GR_VectorDrawingObj::SharingStrokes::const_iterator GetSharingStrokesBegin() const
    {
        return m_pathEntry ? m_pathEntry->second.cbegin() : nullptr;
    }
    GR_VectorDrawingObj::SharingStrokes::const_iterator GetSharingStrokesEnd() const
    {
        return m_pathEntry ? m_pathEntry->second.cend() : nullptr;
    }

    uint16_t GetFlags() const { return m_flags; }
    bool IsNewGeometry() const { return (m_flags & kNewGeometry) != 0; }
    void SetNewGeometry(bool on) { SetFlag(kNewGeometry, on); }
    bool IsVisited() const { return (m_flags & kVisited) != 0; }
    void SetVisited(bool on) { SetFlag(kVisited, on); }
    bool IsSettledPiece() const { return (m_flags & kSettledPiece) != 0; }
    void SetSettledPiece(bool on) { SetFlag(kSettledPiece, on); }
    bool IsPaintVisited() const { return (m_flags & kPaintVisited) != 0; }
    void SetPaintVisited(bool on) { SetFlag(kPaintVisited, on); }
    bool IsPaintGap() const { return (m_flags & kPaintGap) != 0; }
    void SetPaintGap(bool on) { SetFlag(kPaintGap, on); }
    bool IsJournalled() const { return (m_flags & kJournalled) != 0; }
    void SetJournalled(bool on) { SetFlag(kJournalled, on); }
    // The creation sequence number: the stroke's identity in every order
    // that must not depend on addresses.
    uint64_t GetSequence() const { return m_sequence; }
    // Asks for the sequence number's cache line ahead of a run of
    // comparisons by it (filling an ordered set of many strokes).
    void PrefetchSequence() const { __builtin_prefetch(&m_sequence); }
    // The stroke's place among its layer's strokes in creation order, set
    // when the layer builds its contours and valid while they stand: walks
    // over the contours index per-stroke tables with it instead of hashing.
    uint32_t GetTopologyRank() const { return m_topologyRank; }

    struct SequenceLess
    {
        bool operator()(const GR_VectorStroke* a, const GR_VectorStroke* b) const
        {
            return a->m_sequence < b->m_sequence;
        }
    };

private:
    // Takes the layer and the data's stops, colours and style, leaving the
    // geometry to the caller.
    struct StyleOnly
    {
    };
    GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, StyleOnly);

    static const GR_BezierPath2d& EmptyPath();

    friend class GR_Layer;
    friend class GR_StrokeAccess;
    friend class GR_VectorDrawingObj;

    void SetFlag(uint16_t flag, bool on) { m_flags = static_cast<uint16_t>(on ? (m_flags | flag) : (m_flags & ~flag)); }
    GR_StrokeAccess& RightTurn(GR_StrokeAccess::StrokeExtremity e)
    {
        return e == GR_StrokeAccess::Head ? m_headRightTurn : m_tailRightTurn;
    }

    GR_StrokeAccess m_headRightTurn;
    GR_StrokeAccess m_tailRightTurn;
    GR_Layer* m_layer;
    GR_Layer* m_targetLayer;
    Vector m_headTangent;
    Vector m_tailTangent;
    uint16_t m_flags = 1;
    bool m_headStop = false;
    bool m_tailStop = false;
    uint32_t m_topologyRank = 0;
    GR_VectorDrawingObj::SharedPathEntry* m_pathEntry = nullptr;
    UT_SharedPtr<GR_Color> m_color0;
    UT_SharedPtr<GR_Color> m_color1;
    GR_LineStyle m_lineStyle;
    uint64_t m_sequence;
    // A box of path points in their own single precision, which holds them
    // exactly: a quarter of a GR_Box2d, so that walks over many strokes
    // read fewer cache lines. Every side is closed; NaN marks it empty.
    struct PointBox
    {
        float m_minX = std::numeric_limits<float>::quiet_NaN();
        float m_minY = 0.0f;
        float m_maxX = 0.0f;
        float m_maxY = 0.0f;
        PointBox() = default;
        explicit PointBox(const GR_Box2d& box)
        {
            if (box.IsEmpty())
                return;
            m_minX = static_cast<float>(box.m_min.m_x);
            m_minY = static_cast<float>(box.m_min.m_y);
            m_maxX = static_cast<float>(box.m_max.m_x);
            m_maxY = static_cast<float>(box.m_max.m_y);
        }
        GR_Box2d Get() const
        {
            GR_Box2d box;
            if (std::isnan(m_minX))
                return box;
            box.m_empty = false;
            box.m_min = GR_Point2d(m_minX, m_minY);
            box.m_max = GR_Point2d(m_maxX, m_maxY);
            return box;
        }
    };
    PointBox m_box;
    PointBox m_innerBox;
};
