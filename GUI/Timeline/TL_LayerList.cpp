/*
 * Supplies the parts of the row list that need no project data, building them on the virtual
 * GetLayer, GetSelection and SetSelection of a derived list. Selection listeners have a notifier
 * of their own, apart from the one the class inherits. The remaining queries answer with neutral
 * defaults.
 */
#include "TL_LayerList.h"

#include "TL_Layer.h"
#include "TL_Selection.h"

#include <algorithm>

TL_LayerList::~TL_LayerList() = default;

void TL_LayerList::AddSelectionListener(TL_Listener& listener)
{
    m_selectionNotifier.AddListener(listener);
}

int TL_LayerList::GetIndexForLayer(const TL_Layer& layer)
{
    const int count = GetNumberOfLayers();
    for (int position = 0; position < count; ++position) {
        // Compares addresses, so an equal-looking copy of a row is not found.
        if (GetLayer(position) == &layer)
            return position;
    }
    return -1;
}

void TL_LayerList::NotifySelectionListeners()
{
    m_selectionNotifier.NotifyListeners(0);
}

void TL_LayerList::SetFramesSelection(int firstRow, int firstFrame, int lastRow, int lastFrame)
{
    // Frames 12 and 8 give start 8 and count 5. The difference is taken in 64 bits so that
    // far-apart frames do not overflow midway.
    const int first = std::min(firstFrame, lastFrame);
    const TL_CellsSelection cells(first, int(int64_t(std::max(firstFrame, lastFrame)) - first + 1));
    const int step = lastRow >= firstRow ? 1 : -1;
    TL_Selection selection;
    for (int row = firstRow;; row += step) {
        TL_Layer* layer = GetLayer(row);
        // If the first row already fails this test, an empty selection is still passed on, which
        // replaces the old one.
        if (!layer || !layer->DoCellsSelection())
            break;
        selection.AddLayer(row, cells);
        if (row == lastRow)
            break;
    }
    SetSelection(selection);
}

void TL_LayerList::CancelGhostSelection()
{
    const TL_Selection selection = GetSelection();
    for (int i = 0; i < selection.GetNumberOfLayers(); ++i)
        if (TL_Layer* layer = GetLayer(selection.GetLayerAt(i)))
            layer->CancelGhostSelection();
}

void TL_LayerList::UpdateBarFirstFrame(int, int) { }

int TL_LayerList::GetChildsStartFrame(int) const
{
    return 0;
}

int TL_LayerList::GetChildsEndFrame(int) const
{
    // With the start of 0 this makes an empty range: end - start + 1 is 0.
    return -1;
}

int TL_LayerList::GetEffectiveExposureStartFrame() const
{
    return 0;
}

int TL_LayerList::GetEffectiveExposureNumberOfFrames() const
{
    return 0;
}

int TL_LayerList::GetInternalIndexForLayer(const TL_Layer&) const
{
    return -1;
}

bool TL_LayerList::IsDrawingSoundWaveforms() const
{
    return false;
}
