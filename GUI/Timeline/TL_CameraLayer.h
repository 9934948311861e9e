/*
 * Declares the row of a camera, which answers the base row's questions with constants: it can be a
 * child but not a parent, it shows no implicit peg, and its bar stretches from both ends. Only the
 * image and the track drawing need code of their own.
 */
#pragma once

#include "TL_Layer.h"

class TL_LayerList;

// The row of a camera; the scene's current camera is drawn special (italic).
class TL_CameraLayer : public TL_Layer
{
public:
    TL_CameraLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool special, bool excluded,
        TL_LayerList* layerList);
    ~TL_CameraLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    bool CanStretchBarFromStart() const override { return true; }
    bool CanStretchBarFromEnd() const override { return true; }
    int GetMinimumNumberOfFrames() const override { return 2; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

private:
    static TL_Bitmap* m_image;
    // Not owned. It may be null, since DrawTrack tests it before asking for the exposure.
    TL_LayerList* m_layerList;
};
