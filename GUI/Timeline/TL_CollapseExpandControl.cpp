/*
 * Draws the fold triangle of a row and tells whether a point hits it. The state, set from outside,
 * picks the shape: it points down when expanded, right when collapsed, and is absent without
 * children. Pressing changes no state here.
 */
#include "TL_CollapseExpandControl.h"

#include "TL_GraphicToolbox.h"

TL_CollapseExpandControl::TL_CollapseExpandControl(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{
    SetSize(kSize, kSize);
}

TL_CollapseExpandControl::~TL_CollapseExpandControl() = default;

void TL_CollapseExpandControl::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int, int)
{
    const int px = x + GetPositionX();
    const int py = y + GetPositionY();
    const uint32_t fill = toolbox->GetBackgroundColor();
    const uint32_t line = toolbox->GetLineColor();
    if (m_state == kExpanded) {
        // Drawn at (0, 0), the corners are (0, 3), (13, 3) and (6, 10); the fill goes first so
        // that the outline stays visible.
        const int points[] = {px, py + 3, px + 13, py + 3, px + 6, py + 10};
        toolbox->DrawSolidPolygon(points, 3, fill);
        toolbox->DrawLine(px, py + 3, px + 13, py + 3, line, 1);
        toolbox->DrawLine(px, py + 4, px + 7, py + 11, line, 1);
        toolbox->DrawLine(px + 13, py + 3, px + 7, py + 9, line, 1);
    } else if (m_state == kCollapsed) {
        const int points[] = {px + 3, py, px + 3, py + 13, px + 10, py + 6};
        toolbox->DrawSolidPolygon(points, 3, fill);
        toolbox->DrawLine(px + 3, py, px + 3, py + 13, line, 1);
        toolbox->DrawLine(px + 4, py, px + 11, py + 7, line, 1);
        toolbox->DrawLine(px + 4, py + 12, px + 10, py + 6, line, 1);
    }
}

TL_VisualControl* TL_CollapseExpandControl::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    return nullptr;
}

// The far edges are excluded: a control at x = 20 is hit from 20 to 32. Without children nothing
// is hit.
bool TL_CollapseExpandControl::TestCollapseControlHit(int x, int y) const
{
    return m_state != kNoChildren && x >= GetPositionX() && x < GetPositionX() + kSize && y >= GetPositionY()
        && y < GetPositionY() + kSize;
}
