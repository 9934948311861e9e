/*
 * Links an editor to a canvas widget and a framework canvas, and takes the links apart again.
 * SetEnvironment begins with Release, as does the destructor, so one editor at most is attached. A
 * null m_environment means that nothing is attached, and Release then does nothing.
 */
#include "CScrollDrawView.h"

#include "CCanvasView.h"
#include "KVOCanvasGL.h"
#include "KVOCanvasWidget.h"
#include "KVOEditorEnvironment.h"
#include "VS_Framework.h"

#include <QVBoxLayout>

bool CScrollDrawView::s_useOpenGL = false;

CScrollDrawView::CScrollDrawView(QWidget* parent, const char* name)
    : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CScrollDrawView::~CScrollDrawView()
{
    Release();
}

void CScrollDrawView::SetEnvironment(KVOEditorEnvironment* environment)
{
    Release();
    if (!environment)
        return;
    m_environment = environment;
    if (s_useOpenGL)
        m_canvasWidget = new KVOCanvasGL(this);
    else
        m_canvasWidget = new KVOCanvasWidget(this);
    layout()->addWidget(m_canvasWidget->GetWidget());
    m_visual = VS_Framework::m_pInst ? VS_Framework::m_pInst->CreateCanvas() : nullptr;
    environment->SetFrame(m_canvasWidget, m_visual, nullptr);
    environment->SetScrollDrawView(this);
    if (CCanvasView* view = environment->GetCanvasView()) {
        view->SetEnvironment(environment);
        view->AttachToFrame();
        view->OnInitialUpdate();
    }
}

void CScrollDrawView::Release()
{
    if (!m_environment)
        return;
    // The view disconnects while the canvas still exists, and the editor is handed null pointers
    // before the widget and the framework canvas are destroyed below.
    if (CCanvasView* view = m_environment->GetCanvasView())
        view->OnDisconnect();
    m_environment->SetFrame(nullptr, nullptr, nullptr);
    m_environment->SetScrollDrawView(nullptr);
    m_environment = nullptr;
    delete m_canvasWidget->GetWidget();
    m_canvasWidget = nullptr;
    // When no framework exists there is nothing to hand the canvas back to, so the pointer is just
    // cleared.
    if (m_visual && VS_Framework::m_pInst)
        VS_Framework::m_pInst->DestroyCanvas(m_visual);
    m_visual = nullptr;
}
