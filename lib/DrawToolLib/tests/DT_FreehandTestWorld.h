/*
 * Provides the shared fixture for tests that drive the real drawing tools over a small view. The
 * constructor replaces the base fixture's manager and view with a pair using a fixed pixel scale.
 * Helpers then feed input by two routes: Gesture passes messages directly to the manager, while
 * TabletStroke sends events through the view. Results are read back through Drawing, Layers and
 * DeviceBox, all of which work on the manager's current drawing.
 */
#pragma once

#include "DT_TestWorld.h"

#include "CGraphicOps.h"
#include "DT_ToolContext.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

#include <QPointingDevice>
#include <QTabletEvent>

#include <vector>

// The manager with the real tools over a 400 x 300 test view where one
// device pixel is one drawing unit (y upward, the origin at the centre).
class DT_FreehandWorld : public DT_ManagerTest
{
protected:
    DT_FreehandWorld()
    {
        // Taken apart in order: the view goes first because it was built on the manager, and the
        // twin lets go of the manager before that is destroyed.
        m_view.reset();
        m_twin.SetTwinToolManager(nullptr);
        m_manager.reset();
        // The factory is static and is cleared before the new manager is built, so that the
        // manager makes the real tools.
        DT_DrawingToolManager::SetToolFactory(nullptr);
        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        m_view = std::make_unique<DT_TestCanvasView>(m_manager.get(), 400, 300);
        Ops().AttachPalettes(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        // Maps the drawing to the range -1 to 1: x = 200 gives 1 at the right edge and y = 150
        // gives 1 at the top, hence one unit per pixel on 400 x 300.
        Ops().SetProjectionMatrix(VS_Matrix::CreateScale(VS_Vector(1.0f / 200.0f, 1.0f / 150.0f, 1.0f)));
        m_manager->SetDrawingView(m_view.get());
        m_application.m_focusView = m_view.get();
        // The twins are linked in both directions, as each holds its own pointer to the other.
        m_manager->SetTwinToolManager(&m_twin);
        m_twin.SetTwinToolManager(m_manager.get());
        Notice();
        m_manager->SetCurrentToolManager(true);
    }

    CGraphicOps& Ops() { return *m_view->GetGrOps(); }
    DT_ToolContext& Context() { return *m_manager->GetCurrentToolContext(); }
    // The cast is to a reference, so asking for the wrong type throws std::bad_cast instead of
    // yielding null.
    template <class T> T& Get(Tool id) { return dynamic_cast<T&>(*m_manager->GetTool(1, id)); }
    // Sets the pen of the vector tools.
    void SetPen(unsigned minimum, unsigned maximum, bool pressure, unsigned smooth = 2)
    {
        CPenStyle& pen = Context().m_penStyle;
        pen.m_minSize = minimum;
        pen.m_maxSize = maximum;
        pen.m_usePressure = pressure;
        pen.m_smooth = smooth;
        // Each tool is told after the shared pen has been changed. Ids without a tool are skipped.
        for (int id = 1; id <= 25; ++id)
            if (CDrawTool* tool = m_manager->GetTool(1, Tool(id)))
                tool->SetToolContext();
    }
    // Null when the current drawing is not a vector drawing; Layers then returns an empty list.
    GR_VectorDrawingObj* Drawing() { return dynamic_cast<GR_VectorDrawingObj*>(m_manager->GetDrawingObj()); }
    std::vector<GR_Layer*> Layers()
    {
        std::vector<GR_Layer*> layers;
        if (GR_VectorDrawingObj* drawing = Drawing())
            for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
                layers.push_back(node->m_layer);
        return layers;
    }
    // The box of a layer's strokes in device pixels.
    GR_Box2d DeviceBox(const GR_Layer& layer)
    {
        GR_Box2d box;
        for (const GR_VectorStroke* stroke : layer) {
            // Each stroke's box is converted before it is added, so the union is formed in device
            // space. A layer without strokes gives the default box.
            GR_Box2d device;
            Ops().ModelToDevice(stroke->GetBox(), device);
            box.Add(device);
        }
        return box;
    }
    // A gesture handed to the tool as the manager does: down, one batch,
    // up.
    void Gesture(Tool id, const std::vector<UT_Point>& points, std::vector<float> pressures = {})
    {
        m_manager->SelectTool(id);
        // Pressures are fitted to the points: {0.5} for three points becomes 0.5, 1, 1, and
        // surplus values are cut off. At least one point is needed, because the release reads the
        // last element.
        pressures.resize(points.size(), 1.0f);
        std::vector<UT_Point> pts(points);
        const PL_Window& window = m_view->GetWindow();
        const PL_Keyboard::Flags none(false);
        m_manager->HandleToolMessage(DT_ToolManager::kLButtonDown, none, pts.data(), pressures.data(), 1, window);
        // For three points the press takes the first, the move carries the second and third, and
        // the release repeats the third. A single point sends no move.
        if (pts.size() > 1)
            m_manager->HandleToolMessage(
                DT_ToolManager::kMouseMove, none, pts.data() + 1, pressures.data() + 1, int(pts.size() - 1), window);
        m_manager->HandleToolMessage(DT_ToolManager::kLButtonUp, none, &pts.back(), &pressures.back(), 1, window);
    }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }

    // Kept for the whole run: the toolkit holds on to its devices.
    static const QPointingDevice& Pen(bool eraser)
    {
        static const QPointingDevice& pen = *new QPointingDevice(QStringLiteral("pen"), 11,
            QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
        static const QPointingDevice& end = *new QPointingDevice(QStringLiteral("eraser"), 12,
            QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
        return eraser ? end : pen;
    }
    // A pen stroke on the view through tablet events.
    void TabletStroke(const std::vector<QPointF>& points, const std::vector<double>& pressures, bool eraser = false,
        bool release = true, bool press = true)
    {
        const QPointingDevice& device = Pen(eraser);
        for (size_t i = 0; i < points.size(); ++i) {
            // The press is tested first, so a lone point with the default flags sends a press and
            // no release. Setting press or release to false lets a stroke be spread over several
            // calls. There must be a pressure for every point.
            const QEvent::Type type = i == 0 && press ? QEvent::TabletPress
                : i + 1 == points.size() && release   ? QEvent::TabletRelease
                                                      : QEvent::TabletMove;
            // On release the left button is the one that changed and no longer counts as held.
            const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
            QTabletEvent event(type, &device, points[i], m_view->mapToGlobal(points[i]), pressures[i], 0, 0, 0, 0, 0,
                Qt::NoModifier, Qt::LeftButton, buttons);
            QCoreApplication::sendEvent(m_view.get(), &event);
        }
    }
};
