#include "CameraListWidgetIntr.h"

void CameraListWidgetIntr::Clear()
{
    m_items.clear();
    m_current = -1;
}

void CameraListWidgetIntr::SetCurrentRowSilently(int row)
{
    m_current = row >= 0 && row < Count() ? row : -1;
}

void CameraListWidgetIntr::SetCurrentRow(int row)
{
    const int before = m_current;
    SetCurrentRowSilently(row);
    if (m_current != before)
        Q_EMIT selectionChanged();
}
