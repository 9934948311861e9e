#pragma once

#include "CPenStyle.h"
#include "DT_Cursor.h"
#include "GR_Vector2d.h"
#include "PL_Keyboard.h"
#include "RM_CursorManagerInterface.h"
#include "UT_Point.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>

class CCanvas;
class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;
class GR_DrawingAccess;
class GR_Layer;
struct OB_FontPropUpdateData;
struct OB_PenStyleUpdateData;

// How far from a drawing's origin, in drawing units, the tools reach.
// Stored points are single precision: well past this, neighbouring points
// fall onto each other, strokes collapse into one another and cutting them
// at their crossings runs away with the memory.
inline constexpr double DT_kDrawingReach = double(1 << 22);

struct GR_Box2d;
class GR_Matrix2x3;
// Whether the matrix keeps a box (of a drawing or a selection) within the
// tools' reach; an empty box always stays.
bool DT_StaysWithinReach(const GR_Box2d& box, const GR_Matrix2x3& matrix);

// The base of every tool of the drawing view. A tool reaches the view and
// the model only through the context it was made with; the manager hands it
// the events, asks it to draw its feedback and routes the edit commands to
// the tools whose features serve them.
class CDrawTool
{
public:
    // The edit commands a tool serves; a query with several bits asks for
    // all of them.
    enum Feature : int32_t
    {
        FeatureDelete = 1,
        FeatureSmooth = 2,
        FeatureClipboard = 4,
        FeatureSelection = 8,
        FeatureTransformSelection = 16,
        FeatureCanvasTool = 32,
    };

    explicit CDrawTool(DT_ToolContext& context);
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;
    virtual ~CDrawTool();

    virtual void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure);
    virtual void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point);
    // A batch of drag points, oldest first, with one pressure each.
    virtual void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count);
    virtual void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point);
    virtual void OnRButtonUp(PL_Keyboard::Flags flags, const UT_Point& point);
    // Abandons any gesture in progress and drops transient state.
    virtual void ResetTool() = 0;
    virtual void ActivateTool();
    // Refreshes the tool from its context: the base copies the pen style.
    virtual void SetToolContext();
    virtual bool OnKeyUp(PL_Keyboard::Key key);
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat);
    virtual void Draw(CGraphicOps& ops) = 0;
    // True when the tool drew the current drawing itself.
    virtual bool DrawCurrentDrawing(CGraphicOps& ops);
    virtual UT_SharedPtr<DT_Cursor> GetToolCursor(const UT_Point& point);
    virtual RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point);
    virtual void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const;
    virtual void GetPenStyle();
    virtual void SerializeToStore(CPersistentStore& store);
    virtual bool AddFromStore(CPersistentStore& store);
    virtual void SetFontProperties(const OB_FontPropUpdateData& data);
    virtual bool SelectionExist() const;
    virtual void SetEmptySelection();
    virtual bool SelectAll();
    virtual void DeleteSelection(const UT_String& undoLabel);
    virtual void SmoothSelection();
    virtual bool IsSupportingFeature(Feature feature) const;
    virtual UT_String GetClipboardFormat() const;
    // True when the tool may work on a locked drawing.
    virtual bool LockedDrawingAware() const;
    virtual bool StoreSelection(CPersistentStore& store);
    virtual bool RestoreSelection(CPersistentStore& store);

    DT_ToolContext& GetCurrentToolContext() const { return m_context; }
    CGraphicOps* GetCurrentGrOps() const;
    GR_DrawingAccess& GetDrawingAccess() const;
    // Throws "Invalid canvas abort" when the context has no canvas.
    CCanvas& GetCanvas() const;
    // Whether the point lies more than 2 pixels from the anchor in x or y.
    bool TestDelta(const UT_Point& point) const;
    // The end of the line from start, its direction snapped to the nearest
    // multiple of 15 degrees, its length kept (components truncated).
    UT_Point ConstraintLineAt15degrees(const UT_Point& start, const UT_Point& end) const;
    // From the anchor to the point in drawing coordinates; snapped to 15
    // degrees while Shift is held.
    GR_Vector2d GetWorldDelta(const UT_Point& point) const;
    // Shows a layer the tool just added and applies the merge policy.
    void UpdateAndDrawLayerObject(GR_Layer* layer) const;

    const CPenStyle& GetToolPenStyle() const { return m_penStyle; }
    const UT_Point& GetAnchorPoint() const { return m_anchorPoint; }
    void SetAnchorPoint(const UT_Point& point) { m_anchorPoint = point; }

protected:
    // True when every bit of `feature` is in `mask`.
    static bool MaskSupports(int32_t mask, Feature feature) { return (int32_t(feature) & ~mask) == 0; }

    CPenStyle m_penStyle;
    UT_SharedPtr<DT_Cursor> m_cursor;
    DT_ToolContext& m_context;
    UT_Point m_anchorPoint;
};

// Snaps a vector's direction to the nearest multiple of 15 degrees (halves
// upward), keeping its length.
GR_Vector2d DT_SnapTo15Degrees(const GR_Vector2d& vector);
