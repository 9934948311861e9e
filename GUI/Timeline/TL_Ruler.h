#pragma once

#include "TL_GenericVisualControl.h"

class TL_IndexMapper;

// A row of frame cells with a tick on each cell's right edge and the frame
// number over the cells the project's numbering labels.
class TL_Ruler : public TL_GenericVisualControl
{
public:
    static constexpr int kHeight = 23;

    explicit TL_Ruler(TL_VisualControl* parent = nullptr);

    void SetCellWidth(int width) { m_cellWidth = width; }
    int GetCellWidth() const { return m_cellWidth; }
    // Not owned; without one nothing is drawn.
    void SetCellMapper(TL_IndexMapper* mapper) { m_mapper = mapper; }
    TL_IndexMapper* GetCellMapper() const { return m_mapper; }

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;

private:
    int m_cellWidth = 16;
    TL_IndexMapper* m_mapper = nullptr;
};
