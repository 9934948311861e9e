#pragma once

#include <QPixmap>

class AS_DopeSheetDrawingObj;
class CM_PaletteList;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;

// A drawing's picture at thumbnail size. It is rendered at three times the
// size and reduced, which smooths it without a filtering renderer.
class CThumbnail : public QPixmap
{
public:
    CThumbnail() = default;
    virtual ~CThumbnail() = default;

    // Replaces the picture with one of the drawing, `width` by `height`, on
    // the background (a colour reference, red in the low byte). Colours come
    // from the current scene's palettes.
    void CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer, AS_DopeSheetDrawingObj* drawing,
        unsigned long background, int width, int height, const CM_PaletteList* palettes);
};
