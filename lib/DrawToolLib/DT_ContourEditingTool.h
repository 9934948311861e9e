#pragma once

#include "CCanvasObj.h"
#include "CDrawTool.h"
#include "GR_Bezier2d.h"
#include "GR_BezierAccess.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class DT_BezierPathRecorder;
class GR_BezierPath2d;
class GR_Component;
class GR_Contour;
class GR_StrokeData;
class GR_VectorStroke;

// The contour editor: shows the anchors (on-curve points) of the selected
// components with the handles of the selected anchors, and reshapes the
// outlines by dragging anchors, handles and curve segments. Every edit
// replaces the touched strokes in one batch and one undo step and keeps the
// anchor selection by position.
class DT_ContourEditingTool : public CDrawTool
{
public:
    // A handle entry: shown flag and the (edited) handle position.
    using HandleEntry = std::pair<bool, GR_Point2d>;
    // (direction, joint position): the key that groups the handles of one
    // anchor by where they point.
    using OrderedKey = std::pair<GR_Point2d, GR_Point2d>;
    struct OrderedKeyLess
    {
        bool operator()(const OrderedKey& a, const OrderedKey& b) const
        {
            GR_Point2d::PointLessXY less;
            if (less(a.first, b.first))
                return true;
            if (less(b.first, a.first))
                return false;
            return less(a.second, b.second);
        }
    };
    using Accesses = std::vector<GR_BezierAccess>;

    class AnchorPointsCanvasObj : public CCanvasObj
    {
    public:
        AnchorPointsCanvasObj() = default;
        AnchorPointsCanvasObj(const AnchorPointsCanvasObj& other)
            : m_handles(other.m_handles)
            , m_selected(other.m_selected)
        { }
        AnchorPointsCanvasObj& operator=(const AnchorPointsCanvasObj&) = default;

        void Draw(CGraphicOps& ops) override;
        // The anchor's true position: the joint of its first entry.
        GR_Point2d GetPoint() const;
        static GR_Point2d GetControlPoint(const GR_BezierAccess& access);
        static OrderedKey GetOrderedControlPoint(const GR_BezierAccess& access);
        void GetControlPoints(std::map<GR_Point2d, Accesses, GR_Point2d::PointLessXY>& byPoint,
            std::map<OrderedKey, Accesses, OrderedKeyLess>& byDirection) const;
        // (entry index, handle) of the shown entries.
        std::vector<std::pair<int, GR_Point2d>> BuildListOfControlPointToDraw() const;
        void DrawControlPoints(CGraphicOps& ops) const;

        std::map<GR_BezierAccess, HandleEntry> m_handles;
        bool m_selected = false;
        GR_Point2d m_position {0.0, 0.0};
    };

    class SelectedComponentCanvasObj : public CCanvasObj
    {
    public:
        SelectedComponentCanvasObj(GR_Layer* layer, GR_Component* component)
            : m_layer(layer)
            , m_component(component)
        { }
        void Draw(CGraphicOps& ops) override;
        bool operator<(const SelectedComponentCanvasObj& other) const
        {
            return std::pair(m_layer, m_component) < std::pair(other.m_layer, other.m_component);
        }

        GR_Layer* m_layer = nullptr;
        GR_Component* m_component = nullptr;
        // The outline sampled for display, shared by the copies of a
        // selected component and kept from one draw to the next while the
        // strokes' paths and the sampling scale stay: a drag redraws the
        // unchanged outline at every move. None: sampled at each draw.
        struct SampledOutline;
        std::shared_ptr<SampledOutline> m_sampled;
    };

    struct SelectionItem
    {
        GR_Point2d m_position;
        bool m_selected = false;
        bool operator<(const SelectionItem& other) const
        {
            return GR_Point2d::PointLessXY()(m_position, other.m_position);
        }
    };

    using AnchorMap = std::map<GR_Point2d, AnchorPointsCanvasObj, GR_Point2d::PointLessXY>;
    using PointSet = std::set<GR_Point2d, GR_Point2d::PointLessXY>;
    using ChangedBeziers = std::map<GR_BezierAccess, std::pair<GR_Point2d, GR_Bezier2d>>;
    using Removals = std::set<std::pair<GR_Layer*, GR_VectorStroke*>>;
    using Additions = std::vector<std::pair<GR_Layer*, std::unique_ptr<GR_StrokeData>>>;

    // What lies under the pointer.
    struct Pick
    {
        enum Kind
        {
            kNone,
            kAnchor,
            kHandle,
            kComponent,
        };
        Kind m_kind = kNone;
        GR_Point2d m_anchor {0.0, 0.0};
        GR_Point2d m_handle {0.0, 0.0};
        GR_Layer* m_layer = nullptr;
        GR_Component* m_component = nullptr;
        // The outline sampled for display, shared by the copies of a
        // selected component and kept from one draw to the next while the
        // strokes' paths and the sampling scale stay: a drag redraws the
        // unchanged outline at every move. None: sampled at each draw.
        struct SampledOutline;
        std::shared_ptr<SampledOutline> m_sampled;
    };

    explicit DT_ContourEditingTool(DT_ToolContext& context);
    ~DT_ContourEditingTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    void DeleteSelection(const UT_String& undoLabel) override;
    void SmoothSelection() override;
    bool IsSupportingFeature(Feature feature) const override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;
    void StoreSelection(std::set<SelectionItem>& items) const;
    void RestoreSelection(const std::set<SelectionItem>& items);

    // Model.
    void BuildListOfAnchorPointsForComponent(AnchorMap& anchors, const GR_Component& component) const;
    void SetSelectionStatusOfAnchor(AnchorPointsCanvasObj& anchor, bool selected);
    void AddAnchorsBoundToControlHandleToSelection(
        PointSet& set, const std::pair<GR_Point2d, GR_Point2d>& handle) const;
    bool ComponentIsSelected(GR_Layer* layer, GR_Component* component) const;
    Pick PickGeometricalyAt(const UT_Point& point);
    GR_Point2d Snap(const UT_Point& point);

    // Selection.
    void DeselectAll();
    void FlushSelection(bool components, bool anchors, bool handle, bool anchor);
    void ClearSelection();
    void AddSelectedComponent(GR_Layer* layer, GR_Component* component, bool replace);
    void RemoveSelectedComponent(GR_Layer* layer, GR_Component* component);
    void SelectComponentFromStrokes(const std::set<GR_VectorStroke*>& strokes, const GR_BezierPath2d& path);
    void SelectAllComponentsContainingThisPoint(const GR_Point2d& point);
    void UpdateCurrentTransformation(bool rotate, bool scale);

    // Edits.
    void MovePickedControlPointsTo(const GR_Point2d& target);
    static void BuildChangedBezier(
        const AnchorMap& anchors, const PointSet& positions, ChangedBeziers& out, bool pullHandles);
    void SynchronizeMovedControlPoints();
    void TranslateAllSelectedComponent(const GR_Vector2d& vector);
    void AddAnAnchorPoint(GR_VectorStroke* stroke, double parameter);
    void UpdateEachLayer(const Removals& removals, Additions& additions);
    static std::unique_ptr<GR_StrokeData> MakeNewStroke(const GR_BezierAccess& a, const GR_BezierAccess& b);
    static std::unique_ptr<GR_StrokeData> MakeNewStrokeForErasedOne(
        const GR_BezierAccess& a, const GR_BezierAccess& b, bool outline, bool junction);

    const AnchorMap& GetAnchors() const { return m_anchors; }
    AnchorMap& GetAnchors() { return m_anchors; }
    const PointSet& GetSelectedAnchors() const { return m_selectedAnchors; }
    const std::set<SelectedComponentCanvasObj>& GetSelectedComponents() const { return m_selectedComponents; }
    const GR_Point2d& GetPivot() const { return m_pivot; }
    void SetPivot(const GR_Point2d& pivot) { m_pivot = pivot; }
    const GR_Matrix2x3& GetTransform() const { return m_transform; }
    int32_t GetTransformMode() const { return m_transformMode; }
    bool IsCurveDrag() const { return m_curveDrag; }
    const GR_Bezier2d& GetCurveBezier() const { return m_curveBezier; }

private:
    GR_Point2d ToModel(const UT_Point& point) const;
    static GR_BezierPath2d PointSquare(const GR_Point2d& point);
    std::set<GR_VectorStroke*> StrokesAt(const GR_Point2d& point);
    double PixelsToModel(double pixels) const;
    void EraseSelectedPointInContour(
        const GR_Contour& contour, const PointSet& selected, Additions& additions, std::set<GR_BezierAccess>& erased);
    void UpdateListOfStrokes(Removals& removals, Additions& additions, const std::set<GR_BezierAccess>& erased);
    void CommitCurveDrag();
    void DrawToolControls(CGraphicOps& ops);
    // The anchors as AnchorPointsCanvasObj::Draw shows each.
    void DrawAnchors(CGraphicOps& ops);
    void DrawOverlay();
    void RedrawCanvas();
    void EndGesture();

    UT_Point m_downPoint;
    bool m_moved = false;
    UT_Point m_currentPoint;
    GR_Point2d m_snappedPoint {0.0, 0.0};
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    GR_VectorStroke* m_curveStroke = nullptr;
    double m_curveParameter = 0.0;
    bool m_curveDrag = false;
    GR_Bezier2d m_curveBezier {0, GR_Constants::Closed, GR_Constants::Closed};
    std::set<SelectedComponentCanvasObj> m_selectedComponents;
    AnchorMap m_anchors;
    PointSet m_selectedAnchors;
    std::unique_ptr<std::pair<GR_Point2d, GR_Point2d>> m_pickedHandle;
    bool m_pullHandles = false;
    std::unique_ptr<GR_Point2d> m_pickedAnchor;
    bool m_moveComponents = false;
    int32_t m_snapDistance = 10;
    int32_t m_action = 0;
    GR_Matrix2x3 m_baseTransform;
    GR_Matrix2x3 m_transform;
    GR_Point2d m_pivot {0.0, 0.0};
    int32_t m_transformMode = 0;
};
