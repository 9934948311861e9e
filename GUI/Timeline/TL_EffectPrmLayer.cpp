/*
 * Draws the row of an effect's parameter group and supplies its image. Selected cells go first,
 * then a mini bar over the span of the row's children, then the drawing of the base row. The layer
 * list is borrowed and may be null.
 */
#include "TL_EffectPrmLayer.h"

#include "TL_BitmapImplementation.h"
#include "TL_LayerList.h"

TL_Bitmap* TL_EffectPrmLayer::m_image = nullptr;

// There is no `special` argument, as the base is always given true for it.
TL_EffectPrmLayer::TL_EffectPrmLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown,
    bool hasChildren, bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused,
    uint32_t barColor, bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
    bool nextLayerFixed, TL_LayerList* layerList)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, true, excluded, false)
    , m_nextLayerFixed(nextLayerFixed)
    , m_layerList(layerList)
{ }

TL_EffectPrmLayer::~TL_EffectPrmLayer() = default;

TL_Bitmap* TL_EffectPrmLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kEffectParamElement);
}

void TL_EffectPrmLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    // The list finds the row by identity; a missing list gives -1, and a negative index skips the
    // mini bar.
    const int index = m_layerList ? m_layerList->GetInternalIndexForLayer(*this) : -1;
    if (index >= 0) {
        // Start and end are both inclusive: children from 3 to 8 give a length of 6.
        const int start = m_layerList->GetChildsStartFrame(index);
        DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, start,
            m_layerList->GetChildsEndFrame(index) - start + 1);
    }
    TL_Layer::DrawTrack(toolbox, control, x, y, cellWidth, selected, cells, drawGhost, firstCell, cellCount, mapper);
}
