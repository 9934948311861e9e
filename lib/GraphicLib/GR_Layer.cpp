#include "GR_Layer.h"

#include "GR_LayerRenderer.h"
#include "GR_Sequence.h"
#include "GR_StrokeData.h"
#include "VS_CanvasObjManager.h"

#include <memory>

GR_Layer::GR_Layer(GR_VectorDrawingObj* drawing, LayerType type)
    : m_drawing(drawing)
    , m_layerType(type)
    , m_sequence(GR_Sequence::Next())
{ }

GR_Layer::~GR_Layer()
{
    ResetTopology();
    FreeStrokes();
    if (m_canvasObjId != 0)
        VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasObjId);
    m_layerNode = nullptr;
}

bool GR_Layer::Insert(GR_VectorStroke* stroke)
{
    if (!stroke || stroke->IsDegenerate())
        return false;
    m_strokes.push_back(stroke);
    stroke->m_layer = this;
    FixJoint(stroke);
    ResetTopology();
    return true;
}

bool GR_Layer::Insert(GR_StrokeData& data)
{
    auto stroke = std::make_unique<GR_VectorStroke>(data, this);
    if (!Insert(stroke.get()))
        return false;
    stroke.release();
    return true;
}

void GR_Layer::Erase(GR_VectorStroke* stroke)
{
    if (!stroke || stroke->m_layer != this || !stroke->IsLinked())
        return;
    m_strokes.remove(stroke);
    RemoveFromJoint(stroke, GR_StrokeAccess::Head);
    RemoveFromJoint(stroke, GR_StrokeAccess::Tail);
    ResetTopology();
}

void GR_Layer::RemoveFromJoint(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    const GR_StrokeAccess access(stroke, extremity);
    auto found = m_joints.find(access.GetJointPosition());
    if (found == m_joints.end())
        return;
    found->second.RemoveStroke(stroke, extremity);
    if (found->second.IsEmpty())
        m_joints.erase(found);
}

void GR_Layer::FreeStrokes()
{
    while (GR_VectorStroke* stroke = m_strokes.front()) {
        m_strokes.remove(stroke);
        delete stroke;
    }
    // Every ring held only deleted strokes.
    m_joints.clear();
    ResetTopology();
}

void GR_Layer::FixJoint(GR_VectorStroke* stroke)
{
    for (const auto extremity : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
        const GR_StrokeAccess access(stroke, extremity);
        auto [joint, added] = m_joints.try_emplace(access.GetJointPosition(), stroke, extremity);
        joint->second.InsertStroke(stroke, extremity);
    }
}

const GR_Joint* GR_Layer::FindJoint(const GR_Point2d& position) const
{
    auto found = m_joints.find(position);
    return found == m_joints.end() ? nullptr : &found->second;
}

bool GR_Layer::JointLessXY::operator()(const GR_Joint& a, const GR_Joint& b) const
{
    return GR_Point2d::PointLessXY()(a.GetFirstAccess().GetJointPosition(), b.GetFirstAccess().GetJointPosition());
}

GR_VectorStroke* GR_Layer::FindStroke(const GR_VectorStroke* stroke) const
{
    if (!stroke)
        return nullptr;
    const GR_Joint* joint = FindJoint(stroke->Head());
    if (!joint)
        return nullptr;
    const GR_StrokeAccess first = joint->GetFirstAccess();
    GR_StrokeAccess cur = first;
    do {
        if (cur.GetStroke()->GetPath() == stroke->GetPath())
            return cur.GetStroke();
        cur = cur.GetRightTurn();
    } while (cur != first);
    return nullptr;
}

GR_Box2d GR_Layer::GetBox() const
{
    GR_Box2d box;
    for (const GR_VectorStroke* stroke : m_strokes)
        box.Add(stroke->GetBox());
    return box;
}

GR_Box2d GR_Layer::GetLineStyleBox() const
{
    GR_Box2d box;
    for (const GR_VectorStroke* stroke : m_strokes) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        if (style.GetLineType() == GR_LineStyle::kThickLine)
            box.Add(stroke->GetBox().Enlarge(style.GetThickness()));
        else if (style.GetLineType() == GR_LineStyle::kColoredLine)
            box.Add(stroke->GetBox());
    }
    return box;
}

CM_ColorId_t GR_Layer::GetLineStyleColor() const
{
    const CM_ColorId_t none(-1);
    bool found = false;
    CM_ColorId_t shared = none;
    for (const GR_VectorStroke* stroke : m_strokes) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        if (style.GetLineType() != GR_LineStyle::kColoredLine && style.GetLineType() != GR_LineStyle::kThickLine)
            continue;
        if (!found) {
            shared = style.GetColorID();
            found = true;
        } else if (shared != style.GetColorID()) {
            return none;
        }
    }
    return shared;
}

VS_CanvasObjId GR_Layer::GetCanvasObjId() const
{
    if (m_canvasObjId == 0)
        m_canvasObjId = VS_CanvasObjManager::Instance().GetUniqueId();
    return m_canvasObjId;
}

void GR_Layer::Draw(CGraphicOps& ops) const
{
    static std::unique_ptr<GR_LayerRenderer> s_renderer;
    if (!s_renderer)
        s_renderer = std::make_unique<GR_LayerRenderer>();
    s_renderer->Draw(ops, this);
}

void GR_Layer::ResetTopology() const
{
    m_topologyValid = false;
}
