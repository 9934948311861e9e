#include "TL_LayerList.h"

TL_LayerList::~TL_LayerList() = default;

void TL_LayerList::AddSelectionListener(TL_Listener& listener)
{
    m_selectionNotifier.AddListener(listener);
}

int TL_LayerList::GetIndexForLayer(const TL_Layer& layer)
{
    const int count = GetNumberOfLayers();
    for (int position = 0; position < count; ++position) {
        if (GetLayer(position) == &layer)
            return position;
    }
    return -1;
}

void TL_LayerList::NotifySelectionListeners()
{
    m_selectionNotifier.NotifyListeners(0);
}

void TL_LayerList::UpdateBarFirstFrame(int, int) { }

int TL_LayerList::GetChildsStartFrame(int) const
{
    return 0;
}

int TL_LayerList::GetChildsEndFrame(int) const
{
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
