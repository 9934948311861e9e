/*
 * Declares the timeline row of a peg, which can hold child rows, be a child itself and have its
 * bar stretched from either end. Each row keeps its own peg duration, apart from the length of its
 * bar, while the image and the key symbols are static and belong to the class.
 */
#pragma once

#include "TL_Layer.h"

class TL_LayerList;
class TL_PegSymbol;

// A peg's row: its bar repeats one run of the motion (the peg duration) to its end.
class TL_PegLayer : public TL_Layer
{
public:
    TL_PegLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded, bool locked,
        int pegDuration, TL_LayerList* layerList);
    ~TL_PegLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    bool CanStretchBarFromStart() const override { return true; }
    bool CanStretchBarFromEnd() const override { return true; }
    int GetMinimumNumberOfFrames() const override { return 2; }
    void DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags) override;
    void DragStretchBarFromEnd(int last, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags) override;
    void DropHandle(int frame, PL_Keyboard::Flags flags) override;
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

    int GetPegDuration() const { return m_pegDuration; }
    // Only stores the number: nothing here adjusts the bar or repaints the row, so that is left to
    // the caller.
    void SetPegDuration(int duration) { m_pegDuration = duration; }
    // One shared symbol per combination of the four frame types (0 none, 1
    // interpolated, 2 key).
    static TL_PegSymbol* GetKeyFrameSymbol(int motion, int rotationAndSkew, int scale, int childPegs);

private:
    static TL_Bitmap* m_image;
    // Length in frames of one run. With a duration of 10, a bar of 25 frames covers two full runs
    // and half of a third.
    int m_pegDuration;
    TL_LayerList* m_layerList;
};
