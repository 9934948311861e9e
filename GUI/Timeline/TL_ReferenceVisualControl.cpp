/*
 * Stands in for another control by handing calls on to it. Window, size and position are applied
 * to the wrapper first and then to the reference, so both keep the same geometry and coordinates
 * can be passed on unchanged. Those three setters accept a missing reference; drawing, mouse, menu
 * command and drop calls need SetReference to have been given a control first.
 */
#include "TL_ReferenceVisualControl.h"

TL_ReferenceVisualControl::TL_ReferenceVisualControl(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{ }

TL_ReferenceVisualControl::~TL_ReferenceVisualControl() = default;

void TL_ReferenceVisualControl::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    if (m_reference)
        m_reference->SetBasicWindow(window);
}

void TL_ReferenceVisualControl::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    if (m_reference)
        m_reference->SetSize(width, height);
}

void TL_ReferenceVisualControl::SetPosition(int x, int y)
{
    TL_GenericVisualControl::SetPosition(x, y);
    if (m_reference)
        m_reference->SetPosition(x, y);
}

void TL_ReferenceVisualControl::Draw(
    TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth, int clipHeight)
{
    // The origin goes on without the wrapper's position added: the reference has the same position
    // and would otherwise be shifted twice by a Draw that adds its own.
    m_reference->Draw(toolbox, originX, originY, clipX, clipY, clipWidth, clipHeight);
}

TL_VisualControl* TL_ReferenceVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // The result is the reference's own choice of capture, so a control that returns itself will
    // later find its own pointer, not the wrapper's, in the capture argument of moves and
    // releases.
    return m_reference->OnLeftButtonDown(x, y, flags);
}

void TL_ReferenceVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_reference->OnRightButtonDown(x, y, flags);
}

void TL_ReferenceVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_reference->OnLeftButtonUp(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    m_reference->OnLeftDoubleClick(x, y, flags);
}

void TL_ReferenceVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_reference->OnMouseMove(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_reference->OnMouseTimer(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnContinueMouseOperation(
    int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_reference->OnContinueMouseOperation(x, y, flags, capture);
}

void TL_ReferenceVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    m_reference->OnPauseMouseOperation(capture);
}

void TL_ReferenceVisualControl::FillMenu(TL_Menu&, int, int) { }

void TL_ReferenceVisualControl::ExecuteMenuCommand(int command)
{
    m_reference->ExecuteMenuCommand(command);
}

void TL_ReferenceVisualControl::OnExternalDrop(uint32_t mask)
{
    m_reference->OnExternalDrop(mask);
}

// Null detaches the wrapper from its reference. This method does not itself hand over the
// wrapper's size, position or window, so setter calls made earlier have to be repeated for a new
// reference.
void TL_ReferenceVisualControl::SetReference(TL_VisualControl* reference)
{
    m_reference = reference;
    if (!reference)
        return;
    reference->SetParent(this);
    reference->AddListener(*this);
}

// Notices from the reference stop here unless a derived class overrides this.
void TL_ReferenceVisualControl::OnNotified(TL_Notifier*) { }
