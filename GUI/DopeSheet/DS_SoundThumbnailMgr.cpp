/*
 * Turns the amplitudes of one sound frame into a small fixed-size pixmap. GetPixmap fills the
 * background, asks the level for amplitude pairs, derives the row height and horizontal scale from
 * them, and calls DrawChannel once for mono or twice for stereo.
 */
#include "DS_SoundThumbnailMgr.h"

#include "AS_SoundLevel.h"
#include "VS_RGBA.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One channel's bars around the vertical line at x.
void DrawChannel(
    QPainter& painter, const MMX_SoundData::WaveForm& pairs, bool left, int x, float scale, float step, float barHeight)
{
    painter.drawLine(x, 0, x, DS_SoundThumbnailMgr::kHeight);
    float y = 0.0f;
    for (const auto& pair : pairs) {
        const int amplitude = left ? pair.first : pair.second;
        // The sign is dropped. With the mono scale 64/256, an amplitude of -100 gives g = 25 and a
        // bar 51 wide centred on x.
        const int g = int(std::abs(float(amplitude) * scale));
        painter.drawRect(QRectF(x - g, y, 2 * g + 1, barHeight));
        y += step;
    }
}

} // namespace

QPixmap DS_SoundThumbnailMgr::GetPixmap(const AS_SoundLevel* level, int frame, unsigned long background)
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(VS_RGBA::COLORREFToQColor(uint32_t(background)));
    if (!level)
        return pixmap;
    MMX_SoundData::WaveForm pairs;
    bool stereo = false;
    level->GetWaveFormAmplitude(frame, frame, pairs, stereo);
    // No amplitudes (no sound data, or a frame rate above the waveform's
    // rate) would give an infinite row step.
    if (pairs.empty())
        return pixmap;
    const float step = float(kHeight) / float(pairs.size());
    // With 100 pairs the step is 0.5, so bars one pixel high overlap.
    const float barHeight = std::max(1.0f, step);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (stereo) {
        const int quarter = kWidth / 4;
        // Half the mono scale: amplitude 128 reaches 16 pixels from centres 16 and 48.
        const float scale = float(kWidth) / 512.0f;
        DrawChannel(painter, pairs, true, quarter, scale, step, barHeight);
        DrawChannel(painter, pairs, false, 3 * quarter, scale, step, barHeight);
    } else {
        DrawChannel(painter, pairs, true, kWidth / 2, float(kWidth) / 256.0f, step, barHeight);
    }
    return pixmap;
}
