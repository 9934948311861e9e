/*
 * Draws a sound row's track in layers: the background first, then the waveform if the layer list
 * asks for it, then the drag ghost. The waveform is computed anew from the sound level at each
 * draw, for the visible cells only.
 */
#include "TL_SoundLayer.h"

#include "AS_SoundLevel.h"
#include "TL_BitmapImplementation.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"
#include "TL_LayerList.h"

#include <algorithm>
#include <cstdlib>

TL_Bitmap* TL_SoundLayer::m_image = nullptr;

TL_SoundLayer::TL_SoundLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int unused, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool excluded,
    AS_SoundLevel* soundLevel, TL_LayerList* layerList)
    : TL_Layer(parent, name, depth, shown, hasChildren, collapsed, showChildElements, trackFirstFrame, trackFrameCount,
        unused, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, false)
    , m_soundLevel(soundLevel)
    , m_layerList(layerList)
{ }

TL_SoundLayer::~TL_SoundLayer() = default;

TL_Bitmap* TL_SoundLayer::GetLayerImage()
{
    return GetKindImage(m_image, TL_BitmapImplementation::kSoundElement);
}

bool TL_SoundLayer::ShouldDrawBottomSelectionBar() const
{
    // While waveforms are drawn, the white columns in DrawTrack mark the selection instead of the
    // bottom bar.
    return !(m_layerList && m_layerList->IsDrawingSoundWaveforms());
}

void TL_SoundLayer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    int barFirst = 0;
    int barLast = 0;
    int k0 = 0;
    int k1 = 0;
    if (m_soundLevel && m_layerList && m_layerList->IsDrawingSoundWaveforms() && GetTrack().GetNumberOfFrames() > 0
        && CutBarCells(firstCell, cellCount, mapper, barFirst, barLast, k0, k1)) {
        const int width = (k1 - k0 + 1) * cellWidth;
        MMX_SoundData::WaveForm pairs;
        bool stereo = false;
        // The mapper turns cells back into frames. The last frame is the one before cell k1 + 1
        // begins, so a cell that stands for several frames contributes them all.
        m_soundLevel->GetWaveFormAmplitude(
            mapper.GetReverseMappedIndex(k0), mapper.GetReverseMappedIndex(k1 + 1) - 1, pairs, stereo);
        const int count = int(pairs.size());
        const double ratio = width > 0 ? double(count) / width : 0.0;
        // Columns of the selected frames, counted from k0.
        int whiteFrom = 0;
        int whiteTo = selected ? width : 0;
        if (selected && cells.IsCell()) {
            // With k0 at 10, cells 8 pixels wide and a selection mapped to cells 12 to 13, the
            // white columns are 16 up to but not including 32. Bounds outside the drawn width do
            // no harm, as they are only compared with i.
            whiteFrom = (mapper.GetMappedIndex(cells.GetStartCell()) - k0) * cellWidth;
            whiteTo = (mapper.GetMappedIndex(cells.GetLastCell()) - k0 + 1) * cellWidth;
        }
        for (int i = 0; i < width; ++i) {
            // Each pixel column takes its share of the pairs: 100 pairs over 40 columns give a
            // ratio of 2.5, so column 0 reads pairs 0 and 1, and column 1 reads 2 to 4.
            int from = std::min(int(i * ratio), count);
            int to = std::min(int((i + 1) * ratio), count);
            if (from >= to) {
                if (count == 0)
                    continue;
                // With fewer pairs than columns a share can be empty; the column then repeats the
                // nearest pair instead of leaving a gap.
                from = std::min(from, count - 1);
                to = from + 1;
            }
            int amplitude = 0;
            for (int p = from; p < to; ++p)
                amplitude = std::max(amplitude, std::abs((int(pairs[size_t(p)].first) + pairs[size_t(p)].second) / 2));
            const uint32_t colour = i >= whiteFrom && i < whiteTo ? 0x00FFFFFF : 0x00000000;
            const int columnX = x + k0 * cellWidth + i;
            // The line rises from y + 15 by at most 13 pixels for amplitudes up to 128: 128
            // reaches y + 2, and 64 gives 6 after integer division, reaching y + 9.
            toolbox->DrawLine(columnX, y + 15, columnX, y + 15 - (13 * amplitude / 128), colour, 1);
        }
    }
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}
