#pragma once

#include "DataFile.h"
#include "LipSyncState.h"

#include <vector>

namespace LipSync {

// The sizes the front end derives from its settings for one block.
struct FrontEndSizes
{
    int frameSize; // F, samples per window
    int frameShift; // D, samples between windows
    int vectorSize; // V, floats per vector
    int samplePeriod; // of the output, in 100 ns units
    int fftSize; // N
    float fres; // bin spacing in units of 700 Hz
};

// The mel filterbank of one block: bins 0 ... N/2 - 1 and channels 1 ... C.
struct FilterBank
{
    int channels = 0;
    std::vector<float> centre; // c(0) = 0 unused, c(1) ... c(C + 1)
    std::vector<float> mel; // m(k)
    std::vector<short> lowChannel; // lo(k)
    std::vector<float> lowWeight; // w(k)
    std::vector<int> binStart; // from 1, the first bin whose lower channel is at least j
};

FrontEndSizes GetFrontEndSizes(const FrontEndSettings& settings);
// The number of analysis frames of n samples; a block shorter than one
// window but longer than a shift still gives one, zero-padded.
int NumberOfFrames(int n, const FrontEndSizes& sizes);
// `warp` scales the frequency axis under the channels (vocal-tract length
// perturbation, for training on more varied voices): a bin of frequency f
// is placed where f x warp would be, up to a knee above which the axis is
// bent linearly so that the band's top stays the top. 1 is the program's
// own filterbank, unchanged.
FilterBank MakeFilterBank(const FrontEndSizes& sizes, int channels, float warp = 1.0f);

// Encodes byteCount / 2 samples at 8000 Hz into `out` (created here) as
// MFCC_E vectors, one every 10 ms, with the energy normalised so that the
// loudest frame has 1.0. Returns the vector size in bytes. No sample outside
// the block is read.
// `warp` as for MakeFilterBank; the program always encodes with 1.
int LipSyncEnc(const short* samples, int byteCount, DataFile* out, float warp = 1.0f);

} // namespace LipSync
