/*
 * Lays the list's rows out from top to bottom, paints those in view and turns a press into a
 * change of the list. The rows and the selection come from the layer list; this control gives the
 * rows their window, size and place, and copies the selection state into them just before
 * painting. A signal from the list arrives in OnNotified, which redoes the layout and then moves
 * the mark of the current row. Painting and presses both find a row by dividing y by the one layer
 * height.
 */
#include "TL_LayersControl.h"

#include "TL_Layer.h"
#include "TL_LayerList.h"
#include "TL_Selection.h"

#include <algorithm>

namespace {
// Rows draw their names against the right edge, so a narrow pane cuts the
// start of a long name and keeps its end.
constexpr int kTlcRightAligned = 2;
} // namespace

TL_LayersControl::TL_LayersControl(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{ }

void TL_LayersControl::SetLayerList(TL_LayerList* list)
{
    m_list = list;
    if (!list)
        return;
    list->AddSelectionListener(*this);
    // Lays out the rows already in the list now, without waiting for its first signal.
    UpdateData(true);
}

// Gives 0 without a list, which is why the loops over the rows can use m_list without testing it.
int TL_LayersControl::RowCount() const
{
    return m_list ? m_list->GetNumberOfLayers() : 0;
}

void TL_LayersControl::UpdateData(bool refresh)
{
    UpdateFromList();
    UpdateCurrentSelectedLayer(refresh);
}

void TL_LayersControl::OnNotified(TL_Notifier*)
{
    UpdateData(true);
}

void TL_LayersControl::UpdateFromList()
{
    int y = 0;
    for (int i = 0; i < RowCount(); ++i) {
        TL_Layer* row = m_list->GetLayer(i);
        if (!row)
            continue;
        row->SetBasicWindow(GetBasicWindow());
        row->SetParent(this);
        row->SetSize(GetWidth(), TL_Layer::GetLayerHeight());
        row->SetPosition(0, y);
        y += row->GetHeight();
    }
}

void TL_LayersControl::UpdateCurrentSelectedLayer(bool refresh)
{
    if (!m_list)
        return;
    const int current = m_list->GetSelection().GetCurrentSelectedLayer();
    for (int i = 0; i < RowCount(); ++i) {
        TL_Layer* row = m_list->GetLayer(i);
        // Rows whose mark is already right are left alone, so when the current row moves only the
        // old one and the new one are changed and repainted.
        if (!row || row->IsCurrent() == (i == current))
            continue;
        row->SetCurrentMode(i == current);
        if (refresh)
            row->Refresh();
    }
}

void TL_LayersControl::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    for (int i = 0; i < RowCount(); ++i)
        if (TL_Layer* row = m_list->GetLayer(i))
            row->SetSize(width, row->GetHeight());
}

int TL_LayersControl::GetMinimalHeight() const
{
    return RowCount() * TL_Layer::GetLayerHeight();
}

int TL_LayersControl::GetMinimalWidth() const
{
    int width = 0;
    for (int i = 0; i < RowCount(); ++i)
        if (TL_Layer* row = m_list->GetLayer(i))
            width = std::max(width, row->GetMinimalWidth());
    return width;
}

void TL_LayersControl::Draw(
    TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight)
{
    (void)clipX;
    const int count = RowCount();
    if (count == 0)
        return;
    const int height = TL_Layer::GetLayerHeight();
    // With 20-pixel rows, clipY 50 and clipHeight 100 give first 2 and last 149 / 20 = 7, so rows
    // cut by either edge are painted too.
    const int first = std::max(0, std::min(clipY / height, count - 1));
    const int last = std::min((clipY + clipHeight - 1) / height, count - 1);
    const TL_Selection selection = m_list->GetSelection();
    for (int i = first; i <= last; ++i) {
        TL_Layer* row = m_list->GetLayer(i);
        if (!row)
            continue;
        row->SetNameAlignment(kTlcRightAligned);
        // Marks a collapsed parent when something selected lies under it, so the selection still
        // shows while the group is closed.
        row->SetChildSelectedMode(row->IsCollapsed() && row->HasChild() && m_list->ChildIsSelected(i));
        row->SetSelectedMode(selection.IsLayerIncluded(i));
        row->Draw(toolbox, x + GetPositionX(), y + GetPositionY(), 0, 0, clipWidth, row->GetHeight());
    }
}

// Needs a list, and has to run before the selection is replaced: it picks rows by the selection
// the list holds now, so a later call would miss rows that just lost their highlight.
void TL_LayersControl::RefreshSelectedRows()
{
    const TL_Selection selection = m_list->GetSelection();
    for (int i = 0; i < RowCount(); ++i) {
        TL_Layer* row = m_list->GetLayer(i);
        if (row && (selection.IsLayerIncluded(i) || m_list->ChildIsSelected(i)))
            row->Refresh();
    }
}

TL_VisualControl* TL_LayersControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_pressPoint = UT_Point(x, y);
    if (!m_list)
        return nullptr;
    // Negative y is tested first because integer division rounds toward zero: -5 / 20 is 0 and
    // would pick the first row.
    const int index = y < 0 ? -1 : y / TL_Layer::GetLayerHeight();
    if (index < 0 || index >= RowCount()) {
        RefreshSelectedRows();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return nullptr;
    }
    TL_Layer* row = m_list->GetLayer(index);
    if (!row)
        return nullptr;
    const int rowX = x - row->GetPositionX();
    const int rowY = y - row->GetPositionY();
    // The row handles the press itself and may flip its show state. Comparing the state before and
    // after tells whether that happened; if so the change is committed and the press does not go
    // on to select the row.
    const bool shown = row->IsShown();
    row->OnLeftButtonDown(rowX, rowY, flags);
    if (row->IsShown() != shown) {
        m_list->UpdateLayerShowState(index);
        // The commit may rebuild the rows: repaint whatever now sits there.
        if (TL_Layer* now = m_list->GetLayer(index))
            now->Refresh();
        return nullptr;
    }
    if (row->TestCollapseControlHit(rowX, rowY)) {
        if (row->IsCollapsed())
            m_list->ExpandLayer(index);
        else
            m_list->CollapseLayer(index);
        return nullptr;
    }
    if (!flags.IsAlternatePressed()) {
        // A press on a row that is already selected leaves the selection as it is, so a selection
        // of several rows survives the press.
        if (!m_list->GetSelection().IsLayerIncluded(index)) {
            RefreshSelectedRows();
            row->Refresh();
            m_list->SetSelection(TL_Selection(index));
            m_list->NotifySelectionListeners();
        }
    } else {
        // With the alternate key the row's children are selected too. The old selection is
        // repainted first, then the resulting one is read back from the list to find the rows that
        // gained a highlight.
        RefreshSelectedRows();
        m_list->SetSelectionWithChilds(TL_Selection(index));
        const TL_Selection withChildren = m_list->GetSelection();
        for (int i = 0; i < withChildren.GetNumberOfLayers(); ++i)
            if (TL_Layer* selected = m_list->GetLayer(withChildren.GetLayerAt(i)))
                selected->Refresh();
        row->Refresh();
        m_list->SetSelection(withChildren);
        m_list->NotifySelectionListeners();
    }
    // Presses on empty space, the show switch or the collapse control have returned null before
    // this point and leave m_pressed and m_flags unchanged.
    m_pressed = true;
    m_flags = flags;
    return this;
}
