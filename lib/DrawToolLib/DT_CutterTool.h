#pragma once

#include "CDrawTool.h"
#include "DT_BezierPathRecorder.h"
#include "DT_SelectToolClipboard.h"
#include "GR_BezierPath2d.h"
#include "GR_Vector2d.h"
#include "UT_Node.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class GR_DrawingAccess;
class GR_Layer;
class GR_StrokeData;
class GR_VectorDrawingObj;

// The scissor: cuts out, across all layers, the part of a vector drawing
// inside a rectangle or (with the lasso key) a lasso, and lets the user drag
// the cut-out pieces, delete them or copy them. The cut is made on a working
// copy: every crossed layer is split into its outside part and, in a new
// layer just above it, its inside part (a piece), the boundary duplicated so
// that both parts stay closed. The real drawing is unchanged until a drag or
// a delete replaces it by the edited copy in one undo step.
class DT_CutterTool : public CDrawTool
{
public:
    enum State : int32_t
    {
        kNone = 0,
        kPiecesCut = 1,
        kPressedOnPieces = 2,
        kDraggingPieces = 3,
        kPiecesMoved = 4,
    };

    explicit DT_CutterTool(DT_ToolContext& context);
    ~DT_CutterTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    // While pieces exist: the working copy, the pieces moved by the drag
    // offset and washed; for picking, the pieces alone.
    bool DrawCurrentDrawing(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    void SerializeToStore(CPersistentStore& store) override;
    bool AddFromStore(CPersistentStore& store) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    void DeleteSelection(const UT_String& undoLabel) override;
    bool IsSupportingFeature(Feature feature) const override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // Replaces `copy` by a copy of the current vector drawing cut along the
    // cutting path; `positions` receives the positions of its pieces.
    void CutCurrentDrawing(GR_VectorDrawingObj*& copy, std::set<UT_NodePosition>& positions);
    void CutDrawingWithRecordedPath(GR_DrawingAccess& access);
    // The cut of the access's drawing along a closed path: every crossed
    // layer split, its inside part in a new layer just above it; `outlines`
    // receives the paths of the cutting boundary.
    static void CutDrawingWithPath(
        GR_DrawingAccess& access, const GR_BezierPath2d& path, std::vector<GR_BezierPath2d>& outlines);
    // The cutting layer: the cutting path on top, its copies inserted into
    // every layer it may cross; null when the batch left nothing.
    static GR_Layer* CutLayersWithStroke(GR_DrawingAccess& access, const GR_StrokeData& stroke);
    static void SplitDrawingIn2WithCuttingLayer(GR_DrawingAccess& access, GR_Layer* cuttingLayer);
    // Commits the drag offset: the pieces of the working copy moved (their
    // gradients and textures too), and the real drawing replaced by it.
    void ModifyDrawingPermenantly();
    void TransformCuttingPaths();
    // Inserts the stored layers as new top nodes, moved by `offset`; `out`
    // receives the positions of their top nodes.
    static void ReinsertSelectionFromStore(DT_SelectToolClipboard::StrokeDataMap& layers,
        const DT_SelectToolClipboard::LayerTypeMap& types, const GR_Vector2d& offset, GR_DrawingAccess& access,
        std::set<UT_NodePosition>& out);

    State GetState() const { return m_state; }
    const std::set<UT_NodePosition>& GetPieces() const { return m_pieces; }
    const GR_VectorDrawingObj* GetWorkingCopy() const { return m_cutDrawing; }
    const GR_BezierPath2d& GetCuttingPath() const { return m_cuttingPath; }
    const std::vector<GR_BezierPath2d>& GetOutlinePaths() const { return m_outlinePaths; }
    const GR_Vector2d& GetOffset() const { return m_offset; }

    static constexpr float kWash = 0.65f;

private:
    void DeleteWorkingCopy();
    // Whether the layer lies in one of the pieces of the working copy.
    bool IsPieceLayer(const GR_Layer& layer) const;
    // The layers of the working copy that lie in the pieces, bottom first.
    std::vector<GR_Layer*> PieceLayers() const;
    bool PickPieces(const UT_Point& point);
    void DrawPiecesForPicking(CGraphicOps& ops);
    // The drawing's content replaced by the working copy, in the open bracket.
    void ReplaceDrawingByCopy();
    void InvalidateCanvas() const;

    GR_BezierPath2d m_cuttingPath;
    GR_VectorDrawingObj* m_cutDrawing = nullptr;
    std::set<UT_NodePosition> m_pieces;
    std::vector<GR_BezierPath2d> m_outlinePaths;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    bool m_lassoRecorder = false;
    GR_Vector2d m_offset;
    State m_state = kNone;
};
