#pragma once

#include "PL_Keyboard.h"
#include "TL_GenericVisualControl.h"
#include "TL_Listener.h"
#include "UT_Point.h"

class TL_LayerList;

// The rows' name areas of the timeline, one under another: presses select
// rows, expand or collapse groups and commit the show state.
class TL_LayersControl : public TL_GenericVisualControl, public TL_Listener
{
public:
    explicit TL_LayersControl(TL_VisualControl* parent = nullptr);

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_list; }
    void UpdateData(bool refresh);
    void UpdateFromList();
    void UpdateCurrentSelectedLayer(bool refresh);
    int GetMinimalHeight() const;
    int GetMinimalWidth() const;
    bool IsPressed() const { return m_pressed; }

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

private:
    int RowCount() const;
    // Repaints every row that shows itself or a child as selected.
    void RefreshSelectedRows();

    TL_LayerList* m_list = nullptr;
    PL_Keyboard::Flags m_flags {false};
    bool m_pressed = false;
    UT_Point m_pressPoint;
};
