/*
 * Builds the Qt frame and its row of panes. Panes and the parent must be set before
 * CreateNativeWindow, which makes widgets only for the panes known by then. A pane's index in
 * m_panes is also its grid column and the index ShowBasicWindow takes.
 */
#include "TL_SplitterWindowQT.h"

#include "TL_BasicWindowQT.h"
#include "TL_QTWindowWidget.h"

#include <QFrame>
#include <QGridLayout>

TL_SplitterWindowQT::TL_SplitterWindowQT(TL_CommandHandlerQT* handler)
    : m_handler(handler)
{ }

TL_SplitterWindowQT::~TL_SplitterWindowQT() = default;

TL_BasicWindowImplementation* TL_SplitterWindowQT::CreateBasicWindowImplementation()
{
    auto* pane = new TL_BasicWindowQT;
    m_panes.push_back(pane);
    return pane;
}

void TL_SplitterWindowQT::SetParentNativeWindow(void* parent)
{
    m_parent = static_cast<QWidget*>(parent);
}

void TL_SplitterWindowQT::CreateNativeWindow()
{
    auto* frame = new QFrame(m_parent.data());
    m_frame = frame;
    if (m_parent)
        frame->setStyle(m_parent->style());
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::NoFrame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        m_panes[i]->CreateQTWindow(frame, int(i));
        QWidget* widget = m_panes[i]->GetWidget();
        grid->addWidget(widget, 0, int(i));
        widget->setMinimumSize(kMinimumPaneWidth, 0);
        if (i == 0)
            widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        else
            grid->setColumnStretch(int(i), 1);
    }
}

void* TL_SplitterWindowQT::GetNativeWindow()
{
    // Converted to QWidget* first, because a void* carries no type and must be cast back to
    // exactly the type it came from.
    return static_cast<QWidget*>(m_frame.data());
}

void TL_SplitterWindowQT::SetVisible(bool visible)
{
    // The QPointer is null before the frame is made and again once Qt has deleted it.
    if (m_frame)
        m_frame->setVisible(visible);
}

void TL_SplitterWindowQT::ShowBasicWindow(int index, bool show)
{
    if (index < 0 || size_t(index) >= m_panes.size())
        return;
    if (QWidget* widget = m_panes[size_t(index)]->GetWidget())
        widget->setVisible(show);
}
