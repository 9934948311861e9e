/*
 * Declares the row of an effect, which holds the length of one run beside the track length kept by
 * the base. Stretching the bar or dropping the handle may change both, and drawing repeats the run
 * along the bar. The row can be parent and child, and its bar stretches from both ends.
 */
#pragma once

#include "TL_Layer.h"

class TL_KeyFrameSymbol;
class TL_LayerList;

// An effect's row: its bar repeats one run of the effect (the effect duration), whose end is a handle.
class TL_EffectLayer : public TL_Layer
{
public:
    TL_EffectLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
        TL_LayerList* layerList, int effectDuration, bool hasParameters, bool dynamic);
    ~TL_EffectLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    bool CanStretchBarFromStart() const override { return true; }
    bool CanStretchBarFromEnd() const override { return true; }
    int GetMinimumNumberOfFrames() const override { return 2; }
    // One past the run's last frame when counted from 0: dropping the handle on frame 7 makes this
    // 8.
    int GetHandleFrame() const override { return m_effectDuration; }
    void DragStretchBarFromEnd(int last, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags) override;
    void DropHandle(int frame, PL_Keyboard::Flags flags) override;
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

    int GetEffectDuration() const { return m_effectDuration; }
    // Stores the value as it is; the floor of 2 is applied only when a stretch is dropped.
    void SetEffectDuration(int duration) { m_effectDuration = duration; }
    bool IncludeChildGroups() const { return m_includeChildGroups; }
    void SetIncludeChildGroups(bool include) { m_includeChildGroups = include; }
    bool HasParameters() const { return m_hasParameters; }
    bool IsDynamic() const { return m_dynamic; }
    // The one shared symbol; callers must not delete it.
    static TL_KeyFrameSymbol* GetKeyFrameSymbol();

private:
    static TL_Bitmap* m_image;
    // Not owned; when null, the children's mini bar is not drawn.
    TL_LayerList* m_layerList;
    // Not a constructor argument: a new row includes child groups until told otherwise.
    bool m_includeChildGroups = true;
    int m_effectDuration;
    bool m_hasParameters;
    bool m_dynamic;
};
