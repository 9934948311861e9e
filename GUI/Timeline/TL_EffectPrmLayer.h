/*
 * Declares the row of a parameter group, which can be parent and child but cannot be moved by the
 * user. It is tied to the row before it in every case, and to the row after it only as the
 * constructor was told.
 */
#pragma once

#include "TL_Layer.h"

class TL_LayerList;

// A parameter group under an effect: fixed under its effect and always special.
class TL_EffectPrmLayer : public TL_Layer
{
public:
    TL_EffectPrmLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
        bool nextLayerFixed, TL_LayerList* layerList);
    ~TL_EffectPrmLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    bool IsMoveable() const override { return false; }
    bool IsPreviousLayerFixed() const override { return true; }
    // Set once at construction, with no setter to change it when rows are added later.
    bool IsNextLayerFixed() const override { return m_nextLayerFixed; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

private:
    static TL_Bitmap* m_image;
    bool m_nextLayerFixed;
    // Not owned; null leaves out the children's mini bar.
    TL_LayerList* m_layerList;
};
