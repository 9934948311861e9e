#pragma once

#include <QPixmap>

class AS_SoundLevel;

// The picture of a sound cell: the frame's waveform, one bar per amplitude
// pair from top to bottom, centred for mono, at a quarter and three quarters
// of the width for the two channels of stereo.
class DS_SoundThumbnailMgr
{
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 50;

    // The background is a colour reference (red in the low byte). A frame
    // without amplitudes shows the background only.
    static QPixmap GetPixmap(const AS_SoundLevel* level, int frame, unsigned long background);
};
