/*
 * Paints the row of one drawing level and answers its icon and tooltip queries.
 * DrawBackgroundTrack goes first through the track's exposure boxes, cutting each to the visible
 * cells, and then lays the selection over them, either as selected cells or as thin bars.
 * DrawTrack leaves the marks to TL_Layer. Icons and exposure symbols live in statics, so all
 * element rows share them.
 */
#include "TL_ElementLayer.h"

#include "AS_DrawingLevelObj.h"
#include "TL_BitmapImplementation.h"
#include "TL_ExposureSymbol.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"

#include <algorithm>

// One image slot per kind of level, shared by all rows; GetLayerImage passes the slot that fits
// the row to GetKindImage.
TL_Bitmap* TL_ElementLayer::m_animVectorImage = nullptr;
TL_Bitmap* TL_ElementLayer::m_animBitmapImage = nullptr;

TL_ElementLayer::TL_ElementLayer(TL_VisualControl* parent, AS_DrawingLevelObj* level, const UT_String& name, int depth,
    bool shown, bool hasChildren, bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount,
    int unused, uint32_t barColor, bool hasBackgroundColor, uint32_t backgroundColor, bool excluded, bool bitmapLevel,
    bool locked, const UT_String& annotation)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, locked)
    , m_bitmapLevel(bitmapLevel)
    , m_level(level)
{ }

TL_ElementLayer::~TL_ElementLayer() = default;

TL_Bitmap* TL_ElementLayer::GetLayerImage()
{
    return m_bitmapLevel ? GetKindImage(m_animBitmapImage, TL_BitmapImplementation::kAnimImageElement)
                         : GetKindImage(m_animVectorImage, TL_BitmapImplementation::kAnimVectorElement);
}

TL_ExposureSymbol* TL_ElementLayer::GetExposureSymbol(int type)
{
    // Built on the first call and kept for the life of the program. The order must follow
    // SymbolType, because the type is used directly as the index. Callers share these instances,
    // so a position set on one shows wherever it is drawn.
    static TL_ExposureSymbol* const symbols[5] = {
        new TL_ExposureSymbol(TL_ExposureSymbol::kNone),
        new TL_ExposureSymbol(TL_ExposureSymbol::kInner),
        new TL_ExposureSymbol(TL_ExposureSymbol::kFirst),
        new TL_ExposureSymbol(TL_ExposureSymbol::kLast),
        new TL_ExposureSymbol(TL_ExposureSymbol::kSingle),
    };
    return type >= 0 && type < 5 ? symbols[type] : nullptr;
}

bool TL_ElementLayer::GetToolTip(int frame, UT_String& text)
{
    // The negative test must come before the cast: frame -1 would turn into a huge unsigned frame
    // number.
    if (!m_level || frame < 0)
        return false;
    text = m_level->GetCellName(unsigned(frame));
    return !text.empty();
}

void TL_ElementLayer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl*, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper)
{
    const int lastVisible = firstCell + cellCount - 1;
    const uint32_t fill = selected ? toolbox->GetExposureColor() : toolbox->GetAltExposureColor();
    // A box is a pair of first frame and frame count.
    for (const TL_Track::Box& box : GetTrack().GetBackgroundBoxes()) {
        if (box.second <= 0)
            continue;
        // k0 and k1 are the cells of the whole run, c0 and c1 the part in view. With three frames
        // to a cell counted from 0, box (3, 6) ends at frame 8 and covers cells 1 to 2.
        const int k0 = mapper.GetMappedIndex(box.first);
        const int k1 = mapper.GetMappedIndex(box.first + box.second - 1);
        const int c0 = std::max(k0, firstCell);
        const int c1 = std::min(k1, lastVisible);
        if (c0 > c1)
            continue;
        // A side edge is drawn only where the run really ends, not where the view cuts it. Passing
        // cellWidth as the step puts a tick at the cell boundaries.
        toolbox->DrawBox(x + c0 * cellWidth, y, (c1 - c0 + 1) * cellWidth, TL_LAYER_HEIGHT, fill, fill,
            toolbox->GetLineColor(), c0 == k0, c1 == k1, false, true, cellWidth);
    }
    if (!selected)
        return;
    // A cell selection replaces the bars, so the two are not drawn together.
    if (cells.IsCell()) {
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
        return;
    }
    int barFirst = 0;
    int barLast = 0;
    int c0 = 0;
    int c1 = 0;
    if (GetTrack().GetNumberOfFrames() == 0 || !CutBarCells(firstCell, cellCount, mapper, barFirst, barLast, c0, c1))
        return;
    const int left = x + c0 * cellWidth;
    // The last pixel inside cell c1: with x 0, width 10 and cells 2 to 4, the bar runs from 20 to
    // 49.
    const int right = x + (c1 + 1) * cellWidth - 1;
    if (right - left <= 1)
        return;
    // Two passes make each bar two pixels thick, at rows 1 and 2 and at rows 16 and 17 below y.
    for (int i = 1; i <= 2; ++i) {
        if (ShouldDrawTopSelectionBar())
            toolbox->DrawLine(left, y + i, right, y + i, 0x00000000, 1);
        if (ShouldDrawBottomSelectionBar())
            toolbox->DrawLine(left, y + 15 + i, right, y + 15 + i, 0x00000000, 1);
    }
}

void TL_ElementLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    TL_Layer::DrawTrack(toolbox, control, x, y, cellWidth, selected, cells, drawGhost, firstCell, cellCount, mapper);
}
