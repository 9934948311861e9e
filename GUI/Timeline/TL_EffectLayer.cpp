/*
 * Draws an effect's row and keeps the length of one effect run in step with its track. The drop
 * methods work out the new run length and then call the base class with the same arguments.
 * Drawing goes from back to front: selection, mini bar of the children, background, repeated runs,
 * symbols and ghost. The layer list is borrowed and may be null.
 */
#include "TL_EffectLayer.h"

#include "TL_BitmapImplementation.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"
#include "TL_KeyFrameSymbol.h"
#include "TL_LayerList.h"
#include "TL_LayerRepeats.h"

#include <algorithm>
#include <cstdlib>

TL_Bitmap* TL_EffectLayer::m_image = nullptr;

TL_EffectLayer::TL_EffectLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
    TL_LayerList* layerList, int effectDuration, bool hasParameters, bool dynamic)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, false)
    , m_layerList(layerList)
    , m_effectDuration(effectDuration)
    , m_hasParameters(hasParameters)
    , m_dynamic(dynamic)
{ }

TL_EffectLayer::~TL_EffectLayer() = default;

TL_Bitmap* TL_EffectLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kEffectElement);
}

TL_KeyFrameSymbol* TL_EffectLayer::GetKeyFrameSymbol()
{
    // Made at the first call, then shared by all callers and kept until the program ends.
    static TL_KeyFrameSymbol* symbol = new TL_KeyFrameSymbol();
    return symbol;
}

void TL_EffectLayer::DragStretchBarFromEnd(int last, PL_Keyboard::Flags flags)
{
    TL_Layer::DragStretchBarFromEnd(last, flags);
    // The same test as in DropStretchBarFromEnd: green shows that the drop will not lengthen the
    // run.
    if (flags.DragLoopMode() || m_effectDuration != GetTrack().GetNumberOfFrames())
        SetGhostColor(kGhostGreen);
}

void TL_EffectLayer::DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags)
{
    // The new track length: a delta of 9 spans 10 frames, in either direction.
    const int n = std::abs(delta) + 1;
    const int count = GetTrack().GetNumberOfFrames();
    // When looping, or when the run already differs from the track, the run can only get shorter:
    // a run of 4 stays 4 in a track of 6 and becomes 3 in a track of 3. Otherwise it follows the
    // track, so 10 of 10 stretched to 15 gives 15.
    if (flags.DragLoopMode() || m_effectDuration != count)
        m_effectDuration = std::min(n, m_effectDuration);
    else
        m_effectDuration += n - count;
    m_effectDuration = std::max(m_effectDuration, 2);
    // Called last, because the sums above need the track length from before the drop.
    TL_Layer::DropStretchBarFromEnd(delta, flags);
}

void TL_EffectLayer::DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags)
{
    const int n = std::abs(delta) + 1;
    // The run changes by as much as the track: run 4 and track 10 stretched to 12 gives 6.
    // Shrinking to 5 would give -1, so the floor of 2 applies.
    m_effectDuration = std::max(m_effectDuration + n - GetTrack().GetNumberOfFrames(), 2);
    TL_Layer::DropStretchBarFromStart(delta, flags);
}

void TL_EffectLayer::DropHandle(int frame, PL_Keyboard::Flags flags)
{
    // The frame counts from 0, so a drop on frame 7 makes a run of 8. A track of 5 then grows to
    // 8, while one of 20 keeps its length.
    m_effectDuration = frame + 1;
    GetTrack().SetNumberOfFrames(std::max(GetTrack().GetNumberOfFrames(), m_effectDuration), true);
    TL_Layer::DropHandle(frame, flags);
}

void TL_EffectLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    if (selected)
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
    const int index = m_layerList ? m_layerList->GetInternalIndexForLayer(*this) : -1;
    if (index >= 0) {
        // The end frame is inclusive, hence the 1 added below: children from 5 to 14 cover 10
        // frames.
        const int start = m_layerList->GetChildsStartFrame(index);
        DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, start,
            m_layerList->GetChildsEndFrame(index) - start + 1);
    }
    // The base DrawTrack is not used here, since the repeats have to go between the background and
    // the symbols.
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    const TL_Track& track = GetTrack();
    if (track.GetNumberOfFrames() > 0) {
        // c0 and c1 are the first and last columns of the bar, both inclusive, after mapping from
        // frames.
        const int c0 = mapper.GetMappedIndex(track.GetStartFrame());
        const int c1 = mapper.GetMappedIndex(track.GetStartFrame() + track.GetNumberOfFrames() - 1);
        const int period = mapper.GetMappedIndexCeil(m_effectDuration);
        const bool withCells = selected && cells.IsCell();
        TL_LayerRepeats::Draw(toolbox, x, y, cellWidth, c0, c1, period, track.GetBarColor(), withCells);
        if (withCells) {
            // The first run stays black under the selection, the repeats silver.
            const int k0 = mapper.GetMappedIndex(cells.GetStartCell());
            const int k1 = mapper.GetMappedIndex(cells.GetLastCell());
            // With c0 = 2 and a period of 4 the first run ends at column 5, so selected columns 4
            // to 8 are black up to 5 and silver from 6. A period below 1 counts as 1.
            const int firstRunEnd = c0 + std::max(period, 1) - 1;
            for (int k = k0; k <= k1; ++k) {
                const uint32_t colour = k <= firstRunEnd ? 0x00000000 : 0x00C0C0C0;
                toolbox->DrawSolidRectangle(x + k * cellWidth, y + 2, cellWidth, 14, colour);
            }
            // Separators stand on the last pixel of each selected column but the final one:
            // columns 4 to 6 get two.
            for (int k = k0; k < k1; ++k) {
                const int lineX = x + (k + 1) * cellWidth - 1;
                toolbox->DrawLine(lineX, y + 2, lineX, y + 15, 0x00FFFFFF, 1);
            }
        }
    }
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}
