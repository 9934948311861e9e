#pragma once

#include "Decoder.h"
#include "Label.h"

#include <array>
#include <string>
#include <vector>

namespace LipSync {

struct LabelTable
{
    std::array<NameCell*, kLabelChains> chains {};
};

// Settings of the acoustic front end; nothing changes them.
struct FrontEndSettings
{
    float fDur = 25.0f; // window length in ms
    float fPeriod = 10.0f; // frame shift in ms
    float preEmp = 0.9375f; // pre-emphasis coefficient
    int nParms = 8; // cepstral coefficients
    int pOrder = 30; // mel filterbank channels
    float escale = 1.0f; // energy scale of the normalisation
};

// The Hamming window of the last window length, reused while it stays.
struct WindowCache
{
    int length = 0;
    std::vector<float> values;
};

// The twiddle factors of the transforms of the last size, as the
// trigonometric recurrence produces them: per span of the complex transform
// (2, 4, ...) the factors of its butterfly groups, then those of the real
// transform's split.
struct FftCache
{
    int size = 0;
    std::vector<int> swaps; // the bit-reversal exchanges
    std::vector<double> complexFactors; // (wr, wi) pairs, span after span
    std::vector<double> realFactors; // (wr, wi) pairs for i = 2 ... N/4 - 1
};

struct ObservationSettings
{
    short format = 2;
    const char* targetKind = "MFCC_E_D_A";
};

// Settings and working data of the model reader.
struct ModelReaderState
{
    bool enableTeeMods = false;
    MixPDF* emptyPdf[5] = {}; // the shared empty component of each stream
};

// What the loaded models expect of observations.
struct ModelShape
{
    int vecSize = 0;
    short parmKind = 0;
};

// The working state of one lip-sync computation, owned by its arena and
// dropped, with every pointer into the arena, before the arena frees its
// blocks. A new arena starts from these initial values.
struct LipSyncState
{
    std::string programName = "nul";
    LabelTable labels;
    FrontEndSettings frontEnd;
    WindowCache window;
    FftCache fft;
    ObservationSettings observations;
    ModelShape models;
    ModelReaderState modelReader;
    DecoderState decoder;
};

} // namespace LipSync
