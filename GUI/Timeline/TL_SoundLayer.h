/*
 * Declares a timeline row tied to a sound level, which can neither hold other rows nor be placed
 * under one.
 */
#pragma once

#include "TL_Layer.h"

class AS_SoundLevel;
class TL_LayerList;

// A sound level's row: its bar and, when the list asks for it, the waveform.
class TL_SoundLayer : public TL_Layer
{
public:
    TL_SoundLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
        bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
        bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
        AS_SoundLevel* soundLevel, TL_LayerList* layerList);
    ~TL_SoundLayer() override;

    TL_Bitmap* GetLayerImage() override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return false; }
    bool CanShowImplicitPeg() const override { return false; }
    bool ShouldDrawBottomSelectionBar() const override;
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth, bool selected,
        const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
        const TL_IndexMapper& mapper) override;

    AS_SoundLevel* GetSoundLevel() const { return m_soundLevel; }

private:
    // One pointer for the whole class, so sound rows share their kind image.
    static TL_Bitmap* m_image;
    // The row keeps this pointer and the list's without deleting them, so both objects must
    // outlive it. Either may be null, in which case DrawTrack leaves the waveform out.
    AS_SoundLevel* m_soundLevel;
    TL_LayerList* m_layerList;
};
