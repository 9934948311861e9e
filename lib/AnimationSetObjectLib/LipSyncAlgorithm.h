#pragma once

#include "LipSync/LipSincer.h"

#include <functional>
#include <vector>

class AS_DopeSheetSoundCell;
class CLipSyncProgressCallBack;
class PL_Window;

// Turns the speech of sound cells into one mouth shape per frame, stored in
// each cell from its start frame. The scene model drives it because the
// cells belong to it; the recogniser below knows nothing of cells.
class LipSyncAlgorithm
{
public:
    // Recognises one block of 8000 Hz samples, as LipSincer::DecodeSound.
    using BlockRecogniser = std::function<int(
        short* samples, unsigned long byteCount, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack*)>;

    // Recomputes the lip-sync of every cell in list order; `progress` must
    // not be null. A cancel leaves the current cell cleared and the later
    // ones untouched. A cell that fails is cleared, its error goes to the
    // user-message handler, and the next cell is handled.
    static void CoreLipSyncCompute(
        std::vector<AS_DopeSheetSoundCell*>& cells, double framesPerSecond, CLipSyncProgressCallBack* progress);
    static void CoreLipSyncCompute(
        AS_DopeSheetSoundCell* cell, double framesPerSecond, CLipSyncProgressCallBack* progress);
    // The same with another recogniser in place of the built-in one.
    static void CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>& cells, double framesPerSecond,
        CLipSyncProgressCallBack* progress, const BlockRecogniser& recogniser);

    // Analyses one clip under a modal progress window with a Cancel button,
    // parented to `window`'s widget. Built with the sound editor, which owns
    // that window; errors are reported to the user, never thrown.
    static void ComputeLipSync(AS_DopeSheetSoundCell* clip, double framesPerSecond, const PL_Window& window);

    // Puts another recogniser in place of the built-in one for every
    // computation that names none; an empty one restores the built-in.
    static void SetRecogniser(BlockRecogniser recogniser);

    // The blocks announced for `cells`: ceil(samples / block size) per cell
    // with a sound, so that progress never passes its end.
    static int CountBlocks(const std::vector<AS_DopeSheetSoundCell*>& cells);
};
