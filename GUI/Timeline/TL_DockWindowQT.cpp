/*
 * Builds the Qt dock window and puts the docked window inside it. SetReference has to come before
 * CreateNativeWindow, which is where the reference is used; without one the dock stays empty.
 */
#include "TL_DockWindowQT.h"

#include "TL_QTDockWnd.h"
#include "UT_String.h"

#include <QStyle>

TL_DockWindowQT::TL_DockWindowQT(TL_CommandHandlerQT* handler, QWidget* parent, QStyle* style)
    : m_parent(parent)
    , m_style(style)
    , m_handler(handler)
{ }

TL_DockWindowQT::~TL_DockWindowQT()
{
    delete m_window.data();
}

void TL_DockWindowQT::CreateNativeWindow()
{
    // A second call replaces the earlier window. The pointer is null if Qt deleted it first.
    delete m_window.data();
    auto* window = new TL_QTDockWnd(m_handler, m_parent, "timeline");
    m_window = window;
    if (m_style)
        window->setStyle(m_style);
    if (!m_reference)
        return;
    m_reference->SetParentNativeWindow(window);
    m_reference->CreateNativeWindow();
    if (auto* docked = static_cast<QWidget*>(m_reference->GetNativeWindow())) {
        if (m_style)
            docked->setStyle(m_style);
        window->setCentralWidget(docked);
    }
}

void* TL_DockWindowQT::GetNativeWindow()
{
    // Converted to QWidget* before it becomes void*, so that casting back to QWidget* is valid.
    return static_cast<QWidget*>(m_window.data());
}

void TL_DockWindowQT::SetParentNativeWindow(void*) { }

void TL_DockWindowQT::setCaption(UT_String& caption)
{
    if (m_window)
        m_window->setWindowTitle(caption.ToQString());
}
