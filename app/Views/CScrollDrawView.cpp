#include "CScrollDrawView.h"

#include "AS_CellIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CGraphicOps.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_Component.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragUtil.h"
#include "DD_FileDragAdapter.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_ProgressWnd.h"
#include "KVOAppRenderInterface.h"
#include "KVOCanvasGL.h"
#include "KVOCanvasWidget.h"
#include "KVOEditorEnvironment.h"
#include "UT_Command.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_UndoRedoManager.h"
#include "VL_View.h"
#include "VS_Canvas.h"
#include "VS_Framework.h"
#include "VS_Vector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <exception>
#include <memory>

bool CScrollDrawView::s_useOpenGL = false;

CScrollDrawView::CScrollDrawView(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(inner, 0, 0);
    if (s_useOpenGL)
        m_canvasWidget = new KVOCanvasGL(inner);
    else
        m_canvasWidget = new KVOCanvasWidget(inner);
    QWidget* canvas = m_canvasWidget->GetWidget();
    canvas->setFocusPolicy(Qt::StrongFocus);
    // The canvas paints every pixel itself; painting on screen would bypass
    // the backing store that the toolkit's raster and GL widgets draw into.
    canvas->setAttribute(Qt::WA_NoSystemBackground);
    canvas->setMouseTracking(true);
    // The wheel goes to the canvas under the pointer; a turn the toolkit
    // synthesises there never climbs to this frame, so the frame watches the
    // canvas for the zoom turns itself.
    canvas->installEventFilter(this);
    if (VS_Framework* framework = VS_Framework::m_pInst) {
        m_visual = framework->CreateCanvas();
        m_picking = framework->CreatePickingCanvas(canvas->width(), canvas->height());
    }
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(canvas, 0, 0);
    grid->addLayout(new QHBoxLayout, 1, 0);
    grid->addLayout(new QVBoxLayout, 0, 1);

    AddSupportedObject(*DD_DragTemplateFileDescriptor::s_pObjectType);
    AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    AddSupportedObject(*DD_DragLevelDescriptor::s_pObjectType);
    ConnectTo(DD_QtComponent(this));
}

CScrollDrawView::~CScrollDrawView()
{
    SetEditorEnvironment(nullptr);
    if (VS_Framework* framework = VS_Framework::m_pInst) {
        if (m_visual)
            framework->DestroyCanvas(m_visual);
        if (m_picking)
            framework->DestroyCanvas(m_picking);
    }
}

void CScrollDrawView::DetachView()
{
    if (!m_environment)
        return;
    if (CCanvasView* view = m_environment->GetCanvasView()) {
        m_canvasWidget->GetWidget()->removeEventFilter(view);
        view->RemoveListener(this);
        view->OnDisconnect();
    }
    if (m_canvasWidget->GetDelegateObject() == m_environment->GetCanvasView())
        m_canvasWidget->SetDelegate(nullptr);
    m_environment->SetFrame(nullptr, nullptr, nullptr);
    m_environment->SetScrollDrawView(nullptr);
}

void CScrollDrawView::SetEditorEnvironment(KVOEditorEnvironment* environment)
{
    if (environment == m_environment)
        return;
    DetachView();
    m_environment = environment;
    if (!environment)
        return;
    environment->SetFrame(m_canvasWidget, m_visual, m_picking);
    environment->SetScrollDrawView(this);
    QWidget* canvas = m_canvasWidget->GetWidget();
    if (CCanvasView* view = environment->GetCanvasView()) {
        view->RemoveListener(this);
        view->OnDisconnect();
        view->AddListener(this);
        view->SetEnvironment(environment);
        view->AttachToFrame();
        view->OnInitialUpdate();
        if (auto* tools = dynamic_cast<DT_DrawingToolManager*>(environment->GetDrawingToolManager()))
            tools->SetDrawingView(view);
    }
    canvas->setFocus(Qt::ActiveWindowFocusReason);
    canvas->update();
    setWindowTitle(environment->GetDisplayName().ToQString());
    if (KVOAppRenderInterface* app = KVOAppRenderInterface::_instance)
        app->SetupMainWindowTitle();
}

void CScrollDrawView::Update()
{
    m_canvasWidget->Update();
}

void CScrollDrawView::OnZoomChanged()
{
    CCanvasView* view = m_environment ? m_environment->GetCanvasView() : nullptr;
    if (!view)
        return;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    view->GetCanvasDimension(width, height);
    view->GetCanvasPosition(x, y);
}

void CScrollDrawView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_canvasWidget->GetWidget()->setFocus();
}

void CScrollDrawView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    ZoomOnWheel(*event);
}

bool CScrollDrawView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || watched != m_canvasWidget->GetWidget())
        return QWidget::eventFilter(watched, event);
    // Other turns go on to the canvas and, unused there, to this frame.
    if (!ZoomOnWheel(*static_cast<QWheelEvent*>(event)))
        return false;
    event->accept();
    return true;
}

bool CScrollDrawView::ZoomOnWheel(const QWheelEvent& event)
{
    if (event.modifiers() != Qt::ControlModifier)
        return false;
    const int delta = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
    // Nothing a view's command throws may cross the event loop.
    try {
        if (delta > 0)
            ForwardToView("OnCanvasZoomIn");
        else if (delta < 0)
            ForwardToView("OnCanvasZoomOut");
    } catch (const std::exception& error) {
        qWarning("Canvas zoom failed: %s", error.what());
    }
    return true;
}

void CScrollDrawView::ForwardToView(const char* slot)
{
    CCanvasView* view = m_environment ? m_environment->GetCanvasView() : nullptr;
    if (!view)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (view->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(view, slot);
}

void CScrollDrawView::OnHScroll(int x)
{
    if (CCanvasView* view = m_environment ? m_environment->GetCanvasView() : nullptr) {
        view->SetHorizontalCanvasPosition(x);
        view->InvalidateCanvas();
        m_canvasWidget->GetWidget()->setFocus();
    }
}

void CScrollDrawView::OnVScroll(int y)
{
    if (CCanvasView* view = m_environment ? m_environment->GetCanvasView() : nullptr) {
        view->SetVerticalCanvasPosition(y);
        view->InvalidateCanvas();
        m_canvasWidget->GetWidget()->setFocus();
    }
}

void CScrollDrawView::OnResetCanvasTransform()
{
    ForwardToView("OnResetCanvasTransform");
}

void CScrollDrawView::OnResetCanvasCenter()
{
    ForwardToView("OnResetCanvasCenter");
}

void CScrollDrawView::OnResetCanvasRotation()
{
    ForwardToView("OnResetCanvasRotation");
}

void CScrollDrawView::OnResetCanvasZoom()
{
    ForwardToView("OnResetCanvasZoom");
}

void CScrollDrawView::OnSceneSwitchviews()
{
    ForwardToView("OnSceneSwitchviews");
}

namespace {

DT_DrawingToolManager* DrawingToolsOf(const KVOEditorEnvironment* environment)
{
    return environment ? dynamic_cast<DT_DrawingToolManager*>(environment->GetDrawingToolManager()) : nullptr;
}

// The drop adapters borrow the drag's parts: they give them back however
// the drop ends.
struct GiveBack
{
    ~GiveBack()
    {
        if (data)
            adapter.ReleaseDragDataObject();
        adapter.ReleaseDragObjectDescriptor();
        adapter.ReleaseDragBmpList();
    }
    DD_DragObject& adapter;
    bool data;
};

bool Finite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

} // namespace

DD_DropMode CScrollDrawView::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // An absent key reads true, as the product sets both.
    const UT_Config* config = UT_Config::Instance();
    DD_DropMode mode;
    if (!config || config->GetConfig(UT_ConfigKey::kDrawingViewDropMode)) {
        mode.m_writeKind = DD_DropMode::kMergeDrawings;
        mode.m_eraseKind = 3;
    }
    mode.m_move = false;
    mode.m_copy = !config || config->GetConfig(UT_ConfigKey::kDrawingViewDropFlag);
    m_dragMessage = message;
    const DD_DragLevelDescriptorList* levels = nullptr;
    const DD_DragExternalFileDescriptor* files = nullptr;
    const DD_DragFileDescriptor* file = nullptr;
    const DD_DragObjectDescriptorList* list = nullptr;
    DD_DragUtil::GetDragDescriptorInfo(descriptor, levels, files, file, list);
    if (levels) {
        const AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        m_selectionSpan = std::max(1, cells.GetRightIdx().GetIndex() - cells.GetLeftIdx().GetIndex() + 1);
    }
    DrawPreview(true);
    return mode;
}

DD_DropMode CScrollDrawView::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    return DragEnter(message, descriptor);
}

void CScrollDrawView::DragLeave()
{
    DrawPreview(false);
}

bool CScrollDrawView::DragPointInWorld(VS_Vector& world) const
{
    CCanvasView* view = m_environment ? m_environment->GetCanvasView() : nullptr;
    VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    CGraphicOps* ops = view ? view->GetGrOps() : nullptr;
    if (!parameters || !ops)
        return false;
    parameters->SetupGraphicOps(*ops, AS_GlobalCellIteratorObservable().GetCurrentFrame());
    VS_Vector origin;
    ops->WorldToDevice(VS_Vector(0.0f, 0.0f, 0.0f), origin);
    ops->DeviceToWorld(VS_Vector(float(m_dragMessage.m_x), float(m_dragMessage.m_y), origin.m_z), world);
    return Finite(world);
}

void CScrollDrawView::DrawPreview(bool show)
{
    DT_DrawingToolManager* tools = DrawingToolsOf(m_environment);
    if (!tools)
        return;
    VS_Vector world;
    if (show && DragPointInWorld(world))
        tools->SetDropPreviewPoint(world);
    tools->SetDropPreview(show);
    m_canvasWidget->Update();
}

void CScrollDrawView::PlaceDrop(const AS_CellIterator& target) const
{
    DT_DrawingToolManager* tools = DrawingToolsOf(m_environment);
    AS_SPCompositionOrder* order = target.GetCompositionOrder();
    VS_Vector world;
    if (!tools || !order || !DragPointInWorld(world))
        return;
    const std::array<float, 6>& bounds = m_dragMessage.m_previewSize;
    for (const float value : bounds) {
        if (!std::isfinite(value))
            return;
    }
    const GR_Vector2d offset(double(world.m_x) - (double(bounds[0]) + double(bounds[3])) / 2.0,
        double(world.m_y) - (double(bounds[1]) + double(bounds[4])) / 2.0);
    std::vector<UT_NodePosition> selection;
    for (const auto& entry : tools->GetSelection().GetPaintedZoneSelection().GetLayers()) {
        if (entry.first->GetLayerNode())
            selection.emplace_back(entry.first->GetLayerNode());
    }
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(tools->GetDrawingObj());
    const AS_COVisIdx left = target.GetLeftIdx();
    for (int column = 0; column < m_selectionSpan; ++column) {
        const AS_COVisIdx position(left.GetGroup(), left.GetIndex() + column);
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(position));
        if (!level)
            continue;
        level->SetDropOffset(offset);
        level->SetDroppedSelection(selection);
        level->SetDroppedVectorDrObj(drawing);
    }
}

bool CScrollDrawView::DropObject(const DD_DropMode& mode, DD_DragObject& drag)
{
    DT_DrawingToolManager* tools = DrawingToolsOf(m_environment);
    CAnimationSetObj* set = tools ? tools->GetAnimationSet() : nullptr;
    UT_UndoRedoManager* undo = set ? set->GetUndoRedoManager() : nullptr;
    const AS_CellIterator target(AS_GlobalCellIteratorObservable());
    CDopeSheetObj* scene = target.GetDopeSheet();
    AS_SPCompositionOrder* order = target.GetCompositionOrder();
    if (!undo || !scene || !order) {
        DrawPreview(false);
        return false;
    }
    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* externalFiles = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* descriptors = nullptr;
    DD_DragObjectDataList* dataList = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
    DD_DragUtil::GetDragInfo(
        drag, levelDescriptors, levels, externalFiles, fileDescriptor, file, descriptors, dataList, bitmaps);

    const bool openedMark = !undo->IsUndoMarkOpen();
    if (openedMark)
        undo->OpenUndoMark();
    const AS_COVisIdx position = target.GetLeftIdx();
    const int frame = target.GetCurrentFrame();
    std::unique_ptr<UT_Command> command;
    try {
        if (mode.m_writeKind == DD_DropMode::kMergeDrawings)
            PlaceDrop(target);
        if (file && fileDescriptor) {
            // A library template can take a while to bring in: a modal
            // progress window shows it going.
            GUT_ProgressWnd progress(nullptr, "dropProgress", true);
            DD_FileDragAdapter adapter(file, fileDescriptor, bitmaps, &progress);
            const GiveBack giveBack {adapter, true};
            command = adapter.DropToDopsheetObject(*scene, *order, mode, false, position, frame, false, set, true);
            if (mode.m_writeKind == DD_DropMode::kMergeDrawings)
                if (CCanvasView* view = m_environment->GetCanvasView())
                    view->InvalidateCanvas();
        } else if (externalFiles) {
            // TODO(MultimediaExLib): the import options of desktop files.
            GUT_ProgressWnd progress(nullptr, "dropProgress", true);
            // The adapter owns the new data list; the descriptor is the drag's.
            DD_FileDragAdapter adapter(new DD_DragObjectDataList, externalFiles, nullptr, &progress);
            const GiveBack giveBack {adapter, false};
            command = adapter.DropToDopsheetObject(*scene, *order, mode, true, position, frame, false, set, true);
        } else if (levels && levelDescriptors && !mode.m_link) {
            DD_CellItrDragAdapter adapter(levels, levelDescriptors, bitmaps);
            const GiveBack giveBack {adapter, true};
            DD_DropMode cells(mode);
            cells.m_drawingMode = DD_DropMode::kNewDrawings;
            command.reset(adapter.DropToDopsheetObject(*set, *scene, *order, cells, false, position, frame, false));
        }
    } catch (const std::exception& error) {
        qWarning("Drop refused: %s", error.what());
        command.reset();
    }
    if (!command) {
        if (openedMark)
            undo->CancelUndoMark();
        DrawPreview(false);
        return false;
    }
    const UT_String label(kDropUndoLabel);
    undo->AddUndo(std::move(command), label);
    if (openedMark)
        undo->CloseUndoMark(label);
    DrawPreview(false);
    return true;
}
