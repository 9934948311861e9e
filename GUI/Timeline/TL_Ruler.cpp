/*
 * Draws a row of cells across the clipped width, asking the time units which cells get a label and
 * the mapper which frame number each label shows. Nothing is drawn without a toolbox, a mapper and
 * a positive cell width.
 */
#include "TL_Ruler.h"

#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"
#include "UT_TimeUnits.h"

TL_Ruler::TL_Ruler(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{
    SetSize(0, kHeight);
}

void TL_Ruler::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int, int clipWidth, int)
{
    const int w = m_cellWidth;
    if (!toolbox || !m_mapper || w <= 0)
        return;
    const int x0 = originX + GetPositionX();
    const int y0 = originY + GetPositionY();
    const int h = GetHeight();
    const uint32_t colour = toolbox->GetLineColor();
    const UT_TimeUnits& units = *UT_TimeUnits::GetInstance();
    const int first = clipX / w;
    // Rounds up so that a partly visible cell is drawn: a clip from 0 to 100 with 16-pixel cells
    // gives 7, one past the last visible cell. The sum is 64-bit to avoid overflow.
    const int last = int((int64_t(clipX) + clipWidth + w - 1) / w);
    for (int i = first; i <= last; ++i) {
        if (units.ShouldLabelCell(i)) {
            char label[UT_TimeUnits::kFrameLabelSize];
            units.GetFrameLabel(m_mapper->GetMappedFrame(i), label);
            const QString text = QString::fromLatin1(label);
            int width = 0;
            int height = 0;
            toolbox->ComputeTextDimensions(10, text, width, height, 0);
            toolbox->DrawText(x0 + i * w + w / 2 - width / 2, y0 + 1, 10, text, colour, 0);
        }
        const int tick = x0 + (i + 1) * w - 1;
        toolbox->DrawLine(tick, y0 + h - 3, tick, y0 + h - 6, colour, 1);
    }
}
