/*
 * Declares a timeline row that adds a drawing level and a bitmap or vector flag to what TL_Layer
 * already does. Both are given at construction and have no setter, so a row keeps its kind and
 * level for life.
 */
#pragma once

#include "TL_Layer.h"

class AS_DrawingLevelObj;
class TL_ExposureSymbol;

// A drawing level's row: one box per exposure run, with the drawing marks.
class TL_ElementLayer : public TL_Layer
{
public:
    // Everything but `level` and `bitmapLevel` is handed on to TL_Layer, `unused` included.
    TL_ElementLayer(TL_VisualControl* parent, AS_DrawingLevelObj* level, const UT_String& name, int depth, bool shown,
        bool hasChildren, bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused,
        uint32_t barColor, bool hasBackgroundColor, uint32_t backgroundColor, bool excluded, bool bitmapLevel,
        bool locked, const UT_String& annotation);
    ~TL_ElementLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return true; }
    bool GetToolTip(int frame, UT_String& text) override;
    void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
        bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

    bool IsBitmapLayer() const { return m_bitmapLevel; }
    AS_DrawingLevelObj* GetLevel() const { return m_level; }
    // The shared exposure symbol of a type 0 to 4 (null for another).
    static TL_ExposureSymbol* GetExposureSymbol(int type);

private:
    // Static, so the icons are shared by all element rows instead of being held per row.
    static TL_Bitmap* m_animVectorImage;
    static TL_Bitmap* m_animBitmapImage;
    bool m_bitmapLevel;
    // Not owned: the destructor leaves it alone. It may be null, in which case the row has no
    // tooltip; otherwise it must stay alive as long as tooltips are asked for.
    AS_DrawingLevelObj* m_level;
};
