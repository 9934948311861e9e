#pragma once

// Stand-ins for the drawing and selection tools, under the names of the
// classes they stand for, enough for the scene model's merge drop: the
// selection of layers, their strokes, moving strokes, grouping layers and
// recording an edit for undo. DT_InstallTestTools puts them behind the
// scene model's link to the tools.
#include "AS_DrawingToolsLink.h"
#include "UT_Node.h"

#include <memory>
#include <vector>

class DB_MemFile;
class GR_Layer;
class GR_VectorDrawingObj;

class DT_DrawingSelection
{
public:
    DT_DrawingSelection() = default;
    void AddToSelection(const GR_Layer& layer);
    void AddToSelection(const UT_Node& node);
    void Clear() { m_layers.clear(); }
    const std::vector<UT_NodePosition>& GetLayers() const { return m_layers; }

private:
    std::vector<UT_NodePosition> m_layers;
};

class DT_SelectionManipulator
{
public:
    // Copies of the strokes of the selected layers, by layer position.
    static void GetOriginalStrokes(const GR_VectorDrawingObj& drawing, const DT_DrawingSelection& selection,
        AS_DrawingToolsLink::StrokesByLayer& strokes);
};

class DT_SelectToolClipboard
{
public:
    static void ApplyOffsetToObjects(
        const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, AS_DrawingToolsLink::ColorMap& colors);
};

namespace DT_SelectionUtil {
// The selected layers, which follow one another under the root, move into
// a new group node where the first of them was.
void Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node* parent);
} // namespace DT_SelectionUtil

namespace DT_Util {
// Records the drawing the edits reached; its command puts back the state
// kept in `before`.
class UndoListener : public AS_DrawingToolsLink::UndoRecorder
{
public:
    UndoListener(DB_MemFile* before, const AS_DopeSheetId& scene, bool flag);
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
    std::unique_ptr<UT_Command> Retrieve() override;

private:
    UT_SharedPtr<DB_MemFile> m_before;
    GR_VectorDrawingObj* m_drawing = nullptr;
};
} // namespace DT_Util

// Installs the stand-ins behind AS_DrawingToolsLink until destroyed.
class DT_InstallTestTools
{
public:
    DT_InstallTestTools();
    ~DT_InstallTestTools();
    DT_InstallTestTools(const DT_InstallTestTools&) = delete;
    DT_InstallTestTools& operator=(const DT_InstallTestTools&) = delete;

private:
    std::unique_ptr<AS_DrawingToolsLink> m_link;
};
