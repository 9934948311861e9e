/*
 * Paints a fixed header over a control that holds the rows, and hands presses on to that control.
 * The scroll offset is kept in the control's position: SetYScrollPosition moves the control up,
 * painting starts at the same offset and a press is translated back by it. Signals that reach
 * OnNotified go out again as code 0, whichever object sent them. SetImplementation gives the
 * control its window and its first position below the header.
 */
#include "TL_LayersView.h"

#include "TL_GraphicToolbox.h"
#include "TL_Layer.h"
#include "TL_LayerList.h"
#include "TL_Ruler.h"
#include "UT_LoadString.h"

#include <algorithm>

TL_LayersView::TL_LayersView()
{
    m_control.AddListener(*this);
}

int TL_LayersView::GetHeaderHeight()
{
    return TL_Ruler::kHeight;
}

void TL_LayersView::SetImplementation(TL_WindowImplementation* implementation)
{
    TL_BasicWindow::SetImplementation(implementation);
    m_control.SetBasicWindow(this);
    m_control.SetPosition(0, GetHeaderHeight());
}

void TL_LayersView::SetLayerList(TL_LayerList* list)
{
    if (list)
        list->AddSelectionListener(*this);
    m_control.SetLayerList(list);
}

void TL_LayersView::SetCurrentFrame(int frame, bool)
{
    m_currentFrame = frame;
}

void TL_LayersView::SetYScrollPosition(int y, bool refresh)
{
    // Negative offsets become 0. A scroll of 30 puts the control's top 30 pixels above the
    // header's lower edge, so that much of the rows is hidden under the header.
    m_yScroll = std::max(y, 0);
    m_control.SetPosition(0, GetHeaderHeight() - m_yScroll);
    if (refresh)
        Invalidate();
}

void TL_LayersView::OnNotified(TL_Notifier*)
{
    NotifyListeners(0);
}

void TL_LayersView::OnSizeChanged()
{
    TL_BasicWindow::OnSizeChanged();
    // The control is at least as large as the pane and as its rows need, so long names or many
    // rows make it larger than the window.
    m_control.SetSize(
        std::max(m_control.GetMinimalWidth(), GetWidth()), std::max(m_control.GetMinimalHeight(), GetHeight()));
}

void TL_LayersView::OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rectangle)
{
    NotifyListeners(1);
    TL_BasicWindow::OnPaint(toolbox, rectangle);
    const int width = m_control.GetWidth();
    const int header = GetHeaderHeight();
    // Rows scrolled up pass under the header, which is drawn over them.
    m_control.Draw(toolbox, 0, 0, 0, m_yScroll, GetWidth(), GetHeight());
    toolbox->DrawSolidRectangle(0, 0, GetWidth(), header, toolbox->GetBackgroundColor());
    const QString label = UT_LoadString(UT_String(u"IDS_TL_FRAMES"), "TL_Strings").ToQString();
    const int pixelSize = TL_Layer::GetLayerHeight() - 8;
    int textWidth = 0;
    int textHeight = 0;
    toolbox->ComputeTextDimensions(pixelSize, label, textWidth, textHeight, 0);
    toolbox->DrawText(width - 1 - textWidth, 5, pixelSize, label, toolbox->GetTextColor(), 0);
    // The right border runs to the end of the control or of the pane, whichever is lower.
    const int bottom = std::max(m_control.GetHeight() + header, GetHeight());
    for (int i = 0; i < 2; ++i) {
        toolbox->DrawLine(0, header - 1 - i, width, header - 1 - i, toolbox->GetLineColor(), 1);
        toolbox->DrawLine(width - 1 - i, 0, width - 1 - i, bottom, toolbox->GetLineColor(), 1);
    }
}

TL_VisualControl* TL_LayersView::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (y < m_control.GetPositionY())
        return nullptr;
    // Taking away the control's position adds the scroll back: at scroll 30, a press 10 pixels
    // below the header becomes y 40 in the control.
    return m_control.OnLeftButtonDown(x - m_control.GetPositionX(), y - m_control.GetPositionY(), flags);
}
