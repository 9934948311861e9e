#include "CScrollDrawView.h"

#include "CCanvasView.h"
#include "DT_DrawingToolManager.h"
#include "KVOAppRenderInterface.h"
#include "KVOCanvasGL.h"
#include "KVOCanvasWidget.h"
#include "KVOEditorEnvironment.h"
#include "VS_Canvas.h"
#include "VS_Framework.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWheelEvent>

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
    if (event->modifiers() != Qt::ControlModifier)
        return;
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta > 0)
        ForwardToView("OnCanvasZoomIn");
    else if (delta < 0)
        ForwardToView("OnCanvasZoomOut");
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
