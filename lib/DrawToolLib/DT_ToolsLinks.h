#pragma once

#include "AS_DrawingToolsLink.h"
#include "DC_ToolsLink.h"

// What the scene model and the exposure-sheet commands reach of the drawing
// tools through their links.
class DT_CommandToolsLink : public DC_ToolsLink
{
public:
    bool IsCurrentToolManager(const DT_ToolManager& manager) const override;
    void SetCurrentToolManager(DT_ToolManager& manager, bool current) override;
    void GetPaintedZoneSelection(const DT_Selection& selection, std::vector<UT_NodePosition>& layers, unsigned& count,
        GR_Box2d& box) const override;
    bool CalculateFinalPastePos(CGraphicOps* ops, const GR_Point2d& centre, const UT_Rect& view,
        const GR_Vector2d& last, const GR_Vector2d& beforeLast, GR_Vector2d& offset) const override;
    void ResetDrawingToolAndRefreshEditors() override;
};

// A recorder of drawing edits as one drawing-change command.
class DT_UndoRecorder : public AS_DrawingToolsLink::UndoRecorder
{
public:
    DT_UndoRecorder(DB_MemFile* before, const AS_DopeSheetId& scene, bool restoreToolSelection);
    ~DT_UndoRecorder() override;
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
    std::unique_ptr<UT_Command> Retrieve() override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// What the scene model asks of the drawing tools: copies of the strokes of
// layers (as the selection manipulator copies a selection), moving them,
// recording an edit and grouping layers.
class DT_DrawingToolsLink : public AS_DrawingToolsLink
{
public:
    void GetOriginalStrokes(const GR_VectorDrawingObj& drawing, const std::vector<UT_NodePosition>& layers,
        StrokesByLayer& strokes) override;
    void ApplyOffsetToObjects(
        const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, ColorMap& colors) override;
    std::unique_ptr<UndoRecorder> CreateUndoListener(
        DB_MemFile* before, const AS_DopeSheetId& scene, bool flag) override;
    void Group(GR_DrawingAccess& access, const std::vector<UT_NodePosition>& layers, UT_Node* parent) override;
};

// Installs the exposure-sheet commands' link and the scene model's link;
// the application calls it once at start-up.
void DT_InstallToolsLinks();
