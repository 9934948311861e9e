/*
 * Fits a media row into the layer tree as a leaf: it can sit under a parent but takes no children,
 * and it replaces the background part of the track drawing with its own.
 */
#pragma once

#include "TL_Layer.h"

// A media link's row: a box over its exposure inside the bar of its peg part.
class TL_MediaLayer : public TL_Layer
{
public:
    TL_MediaLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded, bool locked);
    ~TL_MediaLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
        bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

private:
    // Static, so the media rows share one image instead of holding one each.
    static TL_Bitmap* m_image;
};
