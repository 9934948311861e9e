/*
 * Draws a camera's row and supplies its image. The track is painted from back to front: selected
 * cells, then a mini bar for the exposure the layer list reports, then the drawing of the base
 * row. The layer list is only borrowed, and a row without one draws no mini bar.
 */
#include "TL_CameraLayer.h"

#include "TL_BitmapImplementation.h"
#include "TL_LayerList.h"

// One pointer for the whole class, so camera rows share it.
TL_Bitmap* TL_CameraLayer::m_image = nullptr;

TL_CameraLayer::TL_CameraLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool special, bool excluded,
    TL_LayerList* layerList)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, special, excluded, false)
    , m_layerList(layerList)
{ }

TL_CameraLayer::~TL_CameraLayer() = default;

TL_Bitmap* TL_CameraLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kCameraElement);
}

void TL_CameraLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    // The span comes from the list, not from this row's own track.
    if (m_layerList) {
        DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper,
            m_layerList->GetEffectiveExposureStartFrame(), m_layerList->GetEffectiveExposureNumberOfFrames());
    }
    // Comes last, so that what the base paints lies over the mini bar.
    TL_Layer::DrawTrack(toolbox, control, x, y, cellWidth, selected, cells, drawGhost, firstCell, cellCount, mapper);
}
