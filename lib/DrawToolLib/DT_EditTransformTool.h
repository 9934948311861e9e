#pragma once

#include "CDrawTool.h"
#include "DT_DrawingSelection.h"
#include "DT_Picking.h"
#include "DT_TransformManipulator.h"
#include "GR_Point2d.h"

#include <cstdint>
#include <memory>
#include <vector>

class GR_Contour;
class GR_ManipulableObj;

// The texture and gradient tool: a click on a zone painted with a texture
// or a gradient shows the handles of the colour's matrix; dragging one
// re-places the texture or gradient inside the zone (and the zones nested in
// it) as one undo step. The matrix is copied and pasted between zones as a
// "Doodlet Texture Mapping 1.0" record.
class DT_EditTransformTool : public CDrawTool
{
public:
    explicit DT_EditTransformTool(DT_ToolContext& context);
    ~DT_EditTransformTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    // The record: the tag "kvo/texturematrix", 1 and the six numbers of the
    // shown matrix, or 0 without handles.
    void SerializeToStore(CPersistentStore& store) override;
    // Only a record with the tag, the flag 1 and a finite matrix that can be
    // inverted is applied to the chosen zone; anything else changes nothing
    // and gives false.
    bool AddFromStore(CPersistentStore& store) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool IsSupportingFeature(Feature feature) const override;
    UT_String GetClipboardFormat() const override;
    virtual const std::vector<UT_String>& GetSupportedClipboardNames() const;
    virtual UT_String GetCopyClipboardName() const;

    static UT_String GetTextureClipboardFormat();

    // Shows the handles that suit the zone's fill; a zone without a texture
    // or gradient clears them.
    void SelectContour(GR_Contour* zone);
    // The handle or the part of the drawing under the device point.
    GR_ManipulableObj* GetFrontMostObject(const UT_Point& point);
    // Gives the zone the dragged matrix, one undo step; nothing when it
    // equals the shown one.
    void ModifySelectionPermenantly();

    GR_Contour* GetZone() const { return m_zone; }
    const DT_TransformManipulator* GetShownHandles() const { return m_shown.get(); }
    const DT_TransformManipulator* GetDraggedHandles() const { return m_dragged.get(); }
    bool IsDragging() const { return m_dragging != 0; }

private:
    void DropHandles();
    void Invalidate() const;
    GR_Matrix2x3 DragMatrix(const UT_Point& point);

    DT_Picking m_picking;
    GR_Contour* m_zone = nullptr;
    DT_DrawingSelection m_selection;
    std::unique_ptr<DT_TransformManipulator> m_shown;
    std::unique_ptr<DT_TransformManipulator> m_dragged;
    DT_TransformManipulator::Pickable m_handle {1};
    int32_t m_dragging = 0;
    UT_Point m_pressPoint;
};
