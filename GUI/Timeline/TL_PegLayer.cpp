/*
 * Draws a peg's bar together with the repeats of its motion, and updates the motion's length when
 * the bar or its handle is dropped. m_pegDuration is the number of frames in one run, while the
 * track's frame count is the whole bar; frames beyond the first run are shown as repeats. The drag
 * methods choose the ghost colour, the drop methods change the duration before the base class
 * handles the drop, and DrawTrack reads both lengths. The layer list may be null and serves to
 * find the span of the children.
 */
#include "TL_PegLayer.h"

#include "TL_BitmapImplementation.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"
#include "TL_LayerList.h"
#include "TL_LayerRepeats.h"
#include "TL_PegSymbol.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

TL_Bitmap* TL_PegLayer::m_image = nullptr;

TL_PegLayer::TL_PegLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded, bool locked,
    int pegDuration, TL_LayerList* layerList)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, locked)
    , m_pegDuration(pegDuration)
    , m_layerList(layerList)
{ }

TL_PegLayer::~TL_PegLayer() = default;

TL_Bitmap* TL_PegLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kPegElement);
}

TL_PegSymbol* TL_PegLayer::GetKeyFrameSymbol(int motion, int rotationAndSkew, int scale, int childPegs)
{
    // The 81 symbols, 3 types for each of 4 properties, are built on the first call and kept.
    // Nothing is added afterwards, so the returned pointers stay valid.
    static std::vector<TL_PegSymbol>* symbols = [] {
        auto* all = new std::vector<TL_PegSymbol>();
        all->reserve(81);
        for (int d = 0; d < 3; ++d)
            for (int c = 0; c < 3; ++c)
                for (int b = 0; b < 3; ++b)
                    for (int a = 0; a < 3; ++a)
                        all->emplace_back(TL_PegSymbol::FrameType(a), TL_PegSymbol::FrameType(b),
                            TL_PegSymbol::FrameType(c), TL_PegSymbol::FrameType(d));
        return all;
    }();
    auto clamp = [](int type) { return std::clamp(type, 0, 2); };
    // Matches the loop order above, with motion changing fastest: motion 1, rotation 2, scale 0
    // and child pegs 1 give 1 + 6 + 0 + 27 = 34. Types outside 0 to 2 are clamped, which keeps the
    // index within the table.
    return &(*symbols)[size_t(clamp(motion) + 3 * clamp(rotationAndSkew) + 9 * clamp(scale) + 27 * clamp(childPegs))];
}

void TL_PegLayer::DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags)
{
    TL_Layer::DragStretchBarFromStart(delta, flags);
    if (flags.DragLoopMode())
        SetGhostColor(kGhostGreen);
}

void TL_PegLayer::DragStretchBarFromEnd(int last, PL_Keyboard::Flags flags)
{
    TL_Layer::DragStretchBarFromEnd(last, flags);
    // The same test as in DropStretchBarFromEnd, so green announces a drop that keeps the motion's
    // length instead of stretching it with the bar.
    if (flags.DragLoopMode() || m_pegDuration != GetTrack().GetNumberOfFrames())
        SetGhostColor(kGhostGreen);
}

void TL_PegLayer::DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags)
{
    // The distance between the first and last frame is one less than the number of frames: a delta
    // of 14 means 15 frames.
    const int n = std::abs(delta) + 1;
    const int count = GetTrack().GetNumberOfFrames();
    // In loop mode, or when bar and motion already differ in length, the motion is only ever cut:
    // a motion of 10 stays 10 for n 15 and becomes 6 for n 6. Otherwise both are equal and the
    // motion follows the bar: 10 + 15 - 10 = 15.
    if (flags.DragLoopMode() || m_pegDuration != count)
        m_pegDuration = std::min(n, m_pegDuration);
    else
        m_pegDuration += n - count;
    // However short the bar is dropped, a run keeps at least 2 frames.
    m_pegDuration = std::max(m_pegDuration, 2);
    TL_Layer::DropStretchBarFromEnd(delta, flags);
}

void TL_PegLayer::DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags)
{
    const int n = std::abs(delta) + 1;
    // Without loop mode the motion changes by as many frames as the bar: a bar and motion of 10
    // with delta -7 give n 8 and a motion of 8.
    if (flags.DragLoopMode())
        m_pegDuration = std::min(n, m_pegDuration);
    else
        m_pegDuration += n - GetTrack().GetNumberOfFrames();
    m_pegDuration = std::max(m_pegDuration, 2);
    TL_Layer::DropStretchBarFromStart(delta, flags);
}

void TL_PegLayer::DropHandle(int frame, PL_Keyboard::Flags flags)
{
    // The handle marks the last frame of the run, counted from 0: frame 11 makes a run of 12. A
    // bar of 8 then grows to 12, while one of 20 keeps its length and shows the rest as repeats.
    m_pegDuration = frame + 1;
    GetTrack().SetNumberOfFrames(std::max(GetTrack().GetNumberOfFrames(), m_pegDuration), true);
    TL_Layer::DropHandle(frame, flags);
}

void TL_PegLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    const TL_Track& track = GetTrack();
    if (track.GetNumberOfFrames() == 0)
        return;
    // Without a list, or when the list gives a negative index, the mini bar for the children's
    // span is left out.
    const int index = m_layerList ? m_layerList->GetInternalIndexForLayer(*this) : -1;
    if (index >= 0) {
        const int start = m_layerList->GetChildsStartFrame(index);
        DrawMiniBar(toolbox, x, y, cellWidth, firstCell, cellCount, mapper, start,
            m_layerList->GetChildsEndFrame(index) - start + 1);
    }
    // The order matters from here on: the repeats are painted over the background, and the symbols
    // and the ghost come later so that the fill does not hide them.
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    const int c0 = mapper.GetMappedIndex(track.GetStartFrame());
    const int c1 = mapper.GetMappedIndex(track.GetStartFrame() + track.GetNumberOfFrames() - 1);
    // One run of the motion covers d + 1 cells; the repeats start after it.
    const int d = mapper.GetMappedIndex(track.GetStartFrame() + m_pegDuration - 1) - c0;
    // A track of 10 frames from frame 0 with a motion of 4, at one cell per frame, gives d 3 and a
    // period of 4: the repeat lines stand at cells 4 and 8.
    TL_LayerRepeats::Draw(toolbox, x, y, cellWidth, c0, c1, d + 1, track.GetBarColor(), selected && cells.IsCell());
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}
