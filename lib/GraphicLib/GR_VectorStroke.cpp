/*
 * Builds, copies, reassigns and frees strokes, whose geometry sits in their drawing's path table
 * rather than in the stroke. Construction has two stages: the attributes are set first, then the
 * drawing reached through m_targetLayer takes in the path. ComputeTangents() follows, because it
 * caches end tangents and boxes from that path, and the caches are stale after a path change until
 * it runs again. Destruction leaves the layer's rings first and the drawing's table last.
 */
#include "GR_VectorStroke.h"

#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_Sequence.h"
#include "GR_SlabPool.h"
#include "GR_StrokeData.h"

namespace {

using Pool = GR_SlabPool<sizeof(GR_VectorStroke), 64>;

} // namespace

void* GR_VectorStroke::operator new(size_t size)
{
    // A derived class of another size would not fit a pool slot, so it goes to the global heap;
    // operator delete repeats the same size test to return memory to where it came from.
    return size == sizeof(GR_VectorStroke) ? Pool::Allocate() : ::operator new(size);
}

void GR_VectorStroke::operator delete(void* memory, size_t size) noexcept
{
    if (size == sizeof(GR_VectorStroke))
        Pool::Release(memory);
    else
        ::operator delete(memory);
}

GR_VectorStroke::GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer)
    : GR_VectorStroke(GR_StrokeData(data), layer)
{ }

// m_pathEntry stays null here, so GetPath() gives the empty path until the calling constructor has
// entered the geometry.
GR_VectorStroke::GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, StyleOnly)
    : m_layer(layer)
    , m_targetLayer(layer)
    , m_headStop(data.m_headStop)
    , m_tailStop(data.m_tailStop)
    , m_color0(data.m_color0)
    , m_color1(data.m_color1)
    , m_lineStyle(data.m_lineStyle)
    , m_sequence(GR_Sequence::Next())
{ }

GR_VectorStroke::GR_VectorStroke(GR_StrokeData&& data, GR_Layer* layer)
    : GR_VectorStroke(data, layer, StyleOnly {})
{
    // The delegated constructor only read the data, so its path is still intact to be moved from.
    if (GR_VectorDrawingObj* drawing = GetDrawing())
        drawing->Insert(this, std::move(data));
    ComputeTangents();
}

GR_VectorStroke::GR_VectorStroke(GR_StrokeData&& data, size_t gridHash, GR_Layer* layer)
    : GR_VectorStroke(data, layer, StyleOnly {})
{
    if (GR_VectorDrawingObj* drawing = GetDrawing())
        drawing->InsertOnGrid(this, std::move(data.m_path), gridHash);
    ComputeTangents();
}

// The copy starts outside the rings, with default links and rank and its own sequence number, but
// it inherits all flags, marks included.
GR_VectorStroke::GR_VectorStroke(const GR_VectorStroke& other)
    : UT_List<GR_VectorStroke*>::Node()
    , m_layer(other.m_layer)
    , m_targetLayer(other.m_targetLayer)
    , m_flags(other.m_flags)
    , m_headStop(other.m_headStop)
    , m_tailStop(other.m_tailStop)
    , m_color0(other.m_color0)
    , m_color1(other.m_color1)
    , m_lineStyle(other.m_lineStyle)
    , m_sequence(GR_Sequence::Next())
{
    if (GR_VectorDrawingObj* drawing = GetDrawing())
        drawing->Copy(this, &other);
    ComputeTangents();
}

GR_VectorStroke::~GR_VectorStroke()
{
    // A stroke deleted while still in its layer would leave its ring
    // neighbours linking to freed memory.
    if (m_layer && IsLinked())
        m_layer->Erase(this);
    if (GR_VectorDrawingObj* drawing = GetDrawing())
        drawing->Erase(this);
}

GR_VectorDrawingObj* GR_VectorStroke::GetDrawing() const
{
    return m_targetLayer ? m_targetLayer->GetDrawing() : nullptr;
}

const GR_BezierPath2d& GR_VectorStroke::EmptyPath()
{
    static const GR_BezierPath2d s_empty;
    return s_empty;
}

void GR_VectorStroke::ComputeTangents()
{
    const GR_BezierPath2d& path = GetPath();
    m_headTangent = Vector(path.GetFromTangent());
    m_tailTangent = Vector(-path.GetToTangent());
    m_box = PointBox(path.GetBox());
    // Every point of a polyline is on the curve.
    m_innerBox = path.GetOnCurveStep() == 1 ? m_box : PointBox(path.GetInnerBox());
}

bool GR_VectorStroke::IsDegenerate() const
{
    // The test is exact but in single precision: a tangent component of 1e-50 was already rounded
    // to 0 when cached.
    const auto isZero = [](const Vector& v) { return v.m_x == 0.0f && v.m_y == 0.0f; };
    return GetPath().GetNumPointsOnCurve() < 2 || isZero(m_headTangent) || isZero(m_tailTangent);
}

GR_Point2d GR_VectorStroke::Head() const
{
    return GetPath().GetFromPoint();
}

GR_Point2d GR_VectorStroke::Tail() const
{
    return GetPath().GetToPoint();
}

GR_Vector2d GR_VectorStroke::GetTangent(GR_StrokeAccess::StrokeExtremity extremity) const
{
    return (extremity == GR_StrokeAccess::Head ? m_headTangent : m_tailTangent).ToVector2d();
}

void GR_VectorStroke::SetColor(const UT_SharedPtr<GR_Color>& colour, StrokeSide side)
{
    // Fills are set side by side over whole layers, mostly to what a side
    // already holds: such a side is left as it is, unwritten.
    UT_SharedPtr<GR_Color>& slot = side == Side0 ? m_color0 : m_color1;
    // Objects are compared, not colour values: an equal colour held in another object is still
    // assigned.
    if (slot.Get() != colour.Get())
        slot = colour;
}

void GR_VectorStroke::SetToLayer(GR_Layer* layer)
{
    // Without a layer no drawing would own the geometry.
    if (!layer)
        return;
    GR_VectorDrawingObj* target = layer->GetDrawing();
    // The move precedes the reassignment, while GetDrawing() still names the drawing that holds
    // the path. Within one drawing only the target layer changes; m_layer is left alone in both
    // cases.
    if (target && target != GetDrawing())
        target->Move(this);
    m_targetLayer = layer;
}

void GR_VectorStroke::GetStrokeData(GR_StrokeData& data) const
{
    data.m_path = GetPath();
    CopyAttributes(data);
}

void GR_VectorStroke::CopyAttributes(GR_StrokeData& data) const
{
    data.m_color0 = m_color0;
    data.m_color1 = m_color1;
    data.m_lineStyle = m_lineStyle;
    data.m_headStop = m_headStop;
    data.m_tailStop = m_tailStop;
}

void GR_VectorStroke::GetSharingStrokes(std::set<GR_VectorStroke*>& out) const
{
    // Adds to what the set already holds. The set is ordered by address, so its order can differ
    // between runs.
    out.insert(GetSharingStrokesBegin(), GetSharingStrokesEnd());
}
