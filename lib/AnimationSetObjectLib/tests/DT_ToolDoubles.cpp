/*
 * Runs drawing-tool edits on in-memory drawings behind AS_DrawingToolsLink. TestTools turns lists
 * of node positions into a DT_DrawingSelection and hands it to the static stroke and grouping
 * functions. For undo, the listener remembers the drawing it is notified of, and Retrieve then
 * pairs that drawing with the saved file in a command that reloads it. The link holds a raw
 * pointer to an object DT_InstallTestTools owns, so the installer must outlive any use of the
 * tools.
 */
#include "DT_ToolDoubles.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_Command.h"

void DT_DrawingSelection::AddToSelection(const GR_Layer& layer)
{
    if (layer.GetLayerNode())
        AddToSelection(*layer.GetLayerNode());
}

void DT_DrawingSelection::AddToSelection(const UT_Node& node)
{
    // Stores the node's position, not the node, so an entry goes stale once nodes move.
    m_layers.emplace_back(&node);
}

void DT_SelectionManipulator::GetOriginalStrokes(const GR_VectorDrawingObj& drawing,
    const DT_DrawingSelection& selection, AS_DrawingToolsLink::StrokesByLayer& strokes)
{
    for (const UT_NodePosition& position : selection.GetLayers()) {
        const GR_Layer* layer = drawing.GetLayerAt(position);
        if (!layer)
            continue;
        // Makes the map entry even for a layer without strokes. The copies come from new and
        // nothing here deletes them, so the holder of the map has to.
        std::vector<GR_StrokeData*>& data = strokes[position];
        for (const GR_VectorStroke* stroke : layer->GetStrokes()) {
            auto* copy = new GR_StrokeData;
            stroke->GetStrokeData(*copy);
            data.push_back(copy);
        }
    }
}

void DT_SelectToolClipboard::ApplyOffsetToObjects(
    const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, AS_DrawingToolsLink::ColorMap& colors)
{
    // Looks colours up by address. A colour not yet in the map is entered and kept; if the caller
    // has put another colour under that address, the stroke takes that one.
    const auto share = [&](UT_SharedPtr<GR_Color>& color) {
        if (!color)
            return;
        auto [it, added] = colors.try_emplace(color.Get(), color);
        color = it->second;
    };
    for (GR_StrokeData* data : strokes) {
        GR_BezierPath2d& path = data->m_path;
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            path.SetPoint(i, GR_Point2d(p.m_x + offset.m_x, p.m_y + offset.m_y));
        }
        share(data->m_color0);
        share(data->m_color1);
    }
}

void DT_SelectionUtil::Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node* parent)
{
    const std::vector<UT_NodePosition>& layers = selection.GetLayers();
    // Groups under the root only; any other parent leaves the drawing and the selection alone.
    if (layers.empty() || parent)
        return;
    const uint32_t first = layers.front()[1];
    access.BeginOperations(GR_DrawingAccess::kTopological);
    if (access.CreateGroupNodeAt({0, first})) {
        // The new group pushes the layers down by one, and each move out of first + 1 lets the
        // next layer slide into that place, so the source stays fixed while the target index
        // grows. With first = 2 and three layers, they sit at 3, 4 and 5 and each leaves from 3.
        for (uint32_t i = 0; i < layers.size(); ++i)
            access.MoveNode({0, first, i}, {0, first + 1});
    }
    access.EndOperations(false);
    selection.Clear();
}

namespace {

// Clears the drawing before loading, so that the saved content replaces the edited one. The file
// is shared with the command, but the drawing is a plain pointer and must outlive it. Execute
// returns null, so there is no command for redo.
class RestoreDrawingCommand : public UT_Command
{
public:
    RestoreDrawingCommand(GR_VectorDrawingObj* drawing, UT_SharedPtr<DB_MemFile> before)
        : m_drawing(drawing)
        , m_before(std::move(before))
    { }
    UT_Command* Execute() override
    {
        m_before->Reset();
        CPersistentStore store(m_before.Get(), true);
        m_drawing->ClearContent();
        m_drawing->LoadObject(store);
        return nullptr;
    }

private:
    GR_VectorDrawingObj* m_drawing;
    UT_SharedPtr<DB_MemFile> m_before;
};

class TestTools : public AS_DrawingToolsLink
{
public:
    void GetOriginalStrokes(const GR_VectorDrawingObj& drawing, const std::vector<UT_NodePosition>& layers,
        StrokesByLayer& strokes) override
    {
        DT_DrawingSelection selection;
        if (layers.empty()) {
            for (unsigned i = 0; i < drawing.GetLayerCount(); ++i)
                selection.AddToSelection(*drawing.GetLayerAt(i));
        } else {
            for (const UT_NodePosition& position : layers) {
                if (const GR_Layer* layer = drawing.GetLayerAt(position))
                    selection.AddToSelection(*layer);
            }
        }
        DT_SelectionManipulator::GetOriginalStrokes(drawing, selection, strokes);
    }
    void ApplyOffsetToObjects(
        const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, ColorMap& colors) override
    {
        DT_SelectToolClipboard::ApplyOffsetToObjects(offset, strokes, colors);
    }
    std::unique_ptr<UndoRecorder> CreateUndoListener(
        DB_MemFile* before, const AS_DopeSheetId& scene, bool flag) override
    {
        return std::make_unique<DT_Util::UndoListener>(before, scene, flag);
    }
    void Group(GR_DrawingAccess& access, const std::vector<UT_NodePosition>& layers, UT_Node* parent) override
    {
        DT_DrawingSelection selection;
        for (const UT_NodePosition& position : layers) {
            if (const UT_Node* node = access.GetCurrentDrawing()->GetNodeAt(position))
                selection.AddToSelection(*node);
        }
        DT_SelectionUtil::Group(access, selection, parent);
    }
};

} // namespace

DT_Util::UndoListener::UndoListener(DB_MemFile* before, const AS_DopeSheetId&, bool)
    : m_before(before)
{ }

void DT_Util::UndoListener::Notify(const GR_VectorDrawingObj& drawing, const UT_Node&, const Event&)
{
    // The last drawing notified wins. The const is cast away because the restoring command writes
    // to the drawing.
    m_drawing = const_cast<GR_VectorDrawingObj*>(&drawing);
}

std::unique_ptr<UT_Command> DT_Util::UndoListener::Retrieve()
{
    if (!m_drawing || !m_before)
        return nullptr;
    return std::make_unique<RestoreDrawingCommand>(m_drawing, m_before);
}

DT_InstallTestTools::DT_InstallTestTools()
    : m_link(std::make_unique<TestTools>())
{
    AS_DrawingToolsLink::Install(m_link.get());
}

DT_InstallTestTools::~DT_InstallTestTools()
{
    // Runs before m_link is destroyed, so the link never dangles. It sets null, not an earlier
    // link, so installers must not overlap.
    AS_DrawingToolsLink::Install(nullptr);
}
