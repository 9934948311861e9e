/*
 * Draws a media row's exposure as boxes and, when the row is selected, the highlight over them.
 * Frames come from the track and go through the index mapper to become cells, which give the pixel
 * positions. A selection of cells is drawn as it is, while a selection of the whole row is first
 * turned into a cell selection over the part of the bar in view.
 */
#include "TL_MediaLayer.h"

#include "TL_BitmapImplementation.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"

TL_Bitmap* TL_MediaLayer::m_image = nullptr;

TL_MediaLayer::TL_MediaLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded, bool locked)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, locked)
{ }

TL_MediaLayer::~TL_MediaLayer() = default;

TL_Bitmap* TL_MediaLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kMediaElement);
}

void TL_MediaLayer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl*, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper)
{
    const uint32_t bar = GetTrack().GetBarColor();
    for (const TL_Track::Box& box : GetTrack().GetBackgroundBoxes()) {
        // A box without frames has no last frame to map.
        if (box.second <= 0)
            continue;
        // A box is a first frame and a length: 5 and 3 cover frames 5 to 7. Both ends are mapped,
        // so at one cell per frame the box is 3 cells wide.
        const int k0 = mapper.GetMappedIndex(box.first);
        const int k1 = mapper.GetMappedIndex(box.first + box.second - 1);
        toolbox->DrawBox(x + k0 * cellWidth, y, (k1 - k0 + 1) * cellWidth, TL_LAYER_HEIGHT,
            TL_GraphicToolbox::CreateLighterColor(bar), bar, TL_GraphicToolbox::CreateDarkerColor(bar), true, true,
            true, true, cellWidth);
    }
    if (!selected)
        return;
    if (cells.IsCell()) {
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
        return;
    }
    // A whole-row selection shows as the visible cells of the bar selected.
    int barFirst = 0;
    int barLast = 0;
    int c0 = 0;
    int c1 = 0;
    if (GetTrack().GetNumberOfFrames() > 0 && CutBarCells(firstCell, cellCount, mapper, barFirst, barLast, c0, c1)) {
        // The selection is held in frames, so the cells are mapped back. Its length runs to the
        // frame of the cell after c1: cells 2 to 4, at one frame per cell, give first 2 and length
        // 3.
        const int first = mapper.GetReverseMappedIndex(c0);
        const TL_CellsSelection visible(first, mapper.GetReverseMappedIndex(c1 + 1) - first);
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, visible, mapper);
    }
}
