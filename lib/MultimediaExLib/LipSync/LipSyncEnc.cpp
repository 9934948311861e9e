/*
 * Turns a block of 16-bit samples into vectors of mel cepstra plus a log energy. LipSyncEnc
 * derives its sizes from the current arena's settings, so an arena must exist, and builds the
 * filterbank and cosine table once for all frames. A frame then passes through energy,
 * pre-emphasis, Hamming window, real transform, bin magnitudes, log channel sums and cosine
 * transform before PutSample stores it. A last pass over the stored vectors rescales the energies
 * against the loudest frame.
 */
#include "LipSyncEnc.h"

#include "SignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LipSync {

namespace {

constexpr int kInputSamplePeriod = 1250; // 8000 Hz in 100 ns units
constexpr double kMinEnergy = 2.45E-308;

float Mel(int k, float fres)
{
    const float argument = 1.0f + static_cast<float>(k) * fres;
    return static_cast<float>(1127.0 * std::log(static_cast<double>(argument)));
}

// The frequency of bin k (in units of 700 Hz) under the warp: scaled by
// `warp` up to the knee at 0.85 of the top (times the smaller of 1 and the
// warp), then straight to the top, which stays where it is.
float WarpedMel(int k, float fres, int bins, float warp)
{
    // Mel rounds its argument to single precision, while the path below works in doubles and could
    // differ in the last bits.
    if (warp == 1.0f)
        return Mel(k, fres);
    const double top = static_cast<double>(bins) * fres;
    const double f = static_cast<double>(k) * fres;
    // Warp 1.25 puts the knee at 0.68 of the top, mapped to 0.85; warp 0.8 puts it at 0.85, mapped
    // to 0.68. Both stay below the top, so the upper piece keeps a positive slope and the result
    // rises with k, as the scan in MakeFilterBank needs.
    const double knee = 0.85 * top * std::min(1.0, static_cast<double>(warp)) / warp;
    const double w = f <= knee ? f * warp : top - (top - knee * warp) / (top - knee) * (top - f);
    return static_cast<float>(1127.0 * std::log(1.0 + w));
}

// cos((pi / C * i) * (j - 0.5)) for the channels j = 1 ... C and the
// cepstra i = 1 ... n, with the angle step rounded to single precision.
std::vector<double> CosineTable(int n, int C)
{
    const float piFactor = static_cast<float>(M_PI / C);
    std::vector<double> table(static_cast<std::size_t>(n) * C);
    for (int i = 1; i <= n; ++i) {
        const float x = static_cast<float>(i) * piFactor;
        for (int j = 1; j <= C; ++j)
            table[(j - 1) * n + (i - 1)] = std::cos(x * (j - 0.5));
    }
    return table;
}

} // namespace

FrontEndSizes GetFrontEndSizes(const FrontEndSettings& settings)
{
    FrontEndSizes sizes {};
    // The factor 10000 turns ms into 100 ns units: 25 ms gives 250000 / 1250 = 200 samples, and a
    // 10 ms shift gives 80.
    sizes.frameSize = static_cast<int>(settings.fDur * 10000.0 / kInputSamplePeriod);
    sizes.frameShift = static_cast<int>(settings.fPeriod * 10000.0 / kInputSamplePeriod);
    sizes.vectorSize = settings.nParms + 1;
    sizes.samplePeriod = static_cast<int>(settings.fPeriod * 10000.0);
    // Doubles until the window fits, ending at 4096 at the latest: 200 samples give 256.
    // LipSyncEnc copies the window into a buffer of this size, so the window must not be longer.
    int n = 2;
    while (n < sizes.frameSize && n <= 2048)
        n *= 2;
    sizes.fftSize = n;
    // The bin spacing is 8000 / 256 = 31.25 Hz for a transform of 256, about 0.0446 in units of
    // 700 Hz.
    sizes.fres = static_cast<float>(1.0E7 / (n * static_cast<double>(kInputSamplePeriod) * 700.0));
    return sizes;
}

int NumberOfFrames(int n, const FrontEndSizes& sizes)
{
    // Division truncates towards zero, which gives a short block its frame: 121 samples yield -79
    // / 80 + 1 = 1, but 120 yield -80 / 80 + 1 = 0.
    const int frames = (n - sizes.frameSize) / sizes.frameShift + 1;
    return frames > 0 ? frames : 0;
}

FilterBank MakeFilterBank(const FrontEndSizes& sizes, int channels, float warp)
{
    // Written as a negation so that NaN, which fails both comparisons, also falls back to 1.
    if (!(warp >= 0.5f && warp <= 2.0f))
        warp = 1.0f;
    FilterBank fb;
    fb.channels = channels;
    const int bins = sizes.fftSize / 2;
    const float top = Mel(bins, sizes.fres);
    fb.centre.assign(channels + 2, 0.0f);
    for (int i = 1; i <= channels + 1; ++i)
        fb.centre[i] = (static_cast<float>(i) / static_cast<float>(channels + 1)) * top;
    fb.mel.resize(bins);
    fb.lowChannel.resize(bins);
    fb.lowWeight.resize(bins);
    // The mel value rises with k, so the channel index only moves forward. It stops at channels +
    // 1, which keeps lo + 1 a valid index into the centres.
    int a = 1;
    for (int k = 0; k < bins; ++k) {
        const float m = WarpedMel(k, sizes.fres, bins, warp);
        while (a <= channels && fb.centre[a] < m)
            ++a;
        const int lo = a - 1;
        fb.mel[k] = m;
        fb.lowChannel[k] = static_cast<short>(lo);
        // A bin a quarter of the way from its lower centre to the next weighs 0.75 here, and the
        // channel above takes the other 0.25. Below the first centre the lower edge is 0 mel.
        fb.lowWeight[k] = lo > 0 ? (fb.centre[lo + 1] - m) / (fb.centre[lo + 1] - fb.centre[lo])
                                 : (fb.centre[1] - m) / fb.centre[1];
    }
    // Bins 1 ... N/2 - 1 by lower channel: those of channel j are
    // binStart[j] up to binStart[j + 1].
    fb.binStart.assign(channels + 2, bins);
    // Runs downwards because each start extends the one above it; a channel without bins keeps the
    // same start and so an empty range. Stopping at 1 leaves bin 0, the constant component, out of
    // the sums.
    for (int j = channels; j >= 0; --j) {
        fb.binStart[j] = j < channels + 1 ? fb.binStart[j + 1] : bins;
        for (int k = fb.binStart[j] - 1; k >= 1 && fb.lowChannel[k] >= j; --k)
            fb.binStart[j] = k;
    }
    return fb;
}

int LipSyncEnc(const short* samples, int byteCount, DataFile* out, float warp)
{
    const FrontEndSettings& settings = LipsyncMemoryManager::Current().State().frontEnd;
    const FrontEndSizes sizes = GetFrontEndSizes(settings);
    const int n = byteCount > 0 ? byteCount / 2 : 0;
    const int F = sizes.frameSize;
    const int V = sizes.vectorSize;
    const int C = settings.pOrder;
    const int N = sizes.fftSize;
    // Comes before the frame check, so a block too short for a frame still leaves `out` created,
    // with no vector put in it.
    SpCreate(sizes.samplePeriod, V * 4, MFCC_E, out);
    const int T = NumberOfFrames(n, sizes);
    if (T == 0)
        return V * 4;

    const FilterBank fb = MakeFilterBank(sizes, C, warp);
    Vector window(F);
    Vector spectrum(N);
    std::vector<float> channel(C + 1);
    std::vector<float> magnitude(N / 2);
    std::vector<float> vector(V);
    const float cepstralNorm = static_cast<float>(std::sqrt(2.0 / C));
    const std::vector<double> dct = CosineTable(settings.nParms, C);
    float* s = window.Data();

    for (int t = 0; t < T; ++t) {
        const int start = t * sizes.frameShift;
        // With several frames the last window ends inside the block, so only a lone short frame is
        // padded: 150 samples are followed by 50 zeros.
        const int available = std::min(F, n - start);
        float energy = 0.0f;
        for (int i = 0; i < F; ++i) {
            s[i] = i < available ? static_cast<float>(samples[start + i]) : 0.0f;
            energy += s[i] * s[i];
        }
        // Taken from the raw samples, before pre-emphasis and windowing change them in place. A
        // window of zeros has no logarithm and gets 3.0 instead.
        const float E = energy >= kMinEnergy ? static_cast<float>(std::log(static_cast<double>(energy))) : 3.0f;
        if (settings.preEmp > 0)
            PreEmphasise(window, settings.preEmp);
        Ham(window);
        std::memcpy(spectrum.Data(), s, sizeof(float) * F);
        std::fill(spectrum.Data() + F, spectrum.Data() + N, 0.0f);
        Realft(spectrum);

        // Bin k has its parts at the 1-based places 2k + 1 and 2k + 2, so bin 1 is read from 3 and
        // 4.
        for (int k = 1; k < N / 2; ++k) {
            const float re = spectrum(2 * k + 1);
            const float im = spectrum(2 * k + 2);
            magnitude[k] = std::sqrt(re * re + im * im);
        }
        // Channel j takes the upper parts of the bins whose lower channel
        // is j - 1, then the lower parts of those whose lower channel is j,
        // in bin order: each channel is one sum of its own.
        for (int j = 1; j <= C; ++j) {
            float sum = 0.0f;
            for (int k = fb.binStart[j - 1]; k < fb.binStart[j]; ++k)
                sum += magnitude[k] - magnitude[k] * fb.lowWeight[k];
            for (int k = fb.binStart[j]; k < fb.binStart[j + 1]; ++k)
                sum += magnitude[k] * fb.lowWeight[k];
            // The floor of 1 keeps the logarithm at 0 or above, even for a channel that received
            // nothing.
            channel[j] = std::log(std::max(1.0f, sum));
        }

        // The cepstra as independent sums, channel after channel.
        std::fill(vector.begin(), vector.end(), 0.0f);
        for (int j = 1; j <= C; ++j) {
            const double* column = &dct[(j - 1) * settings.nParms];
            const double v = channel[j];
            for (int i = 0; i < settings.nParms; ++i)
                vector[i] = static_cast<float>(vector[i] + v * column[i]);
        }
        for (int i = 0; i < settings.nParms; ++i)
            vector[i] *= cepstralNorm;
        vector[settings.nParms] = E;
        PutSample(out, t, vector.data());
    }

    float* data = reinterpret_cast<float*>(out->data);
    // At least one frame exists here, so reading the first energy is valid. With a scale of 1,
    // energies 12 and 9 become 1 and -2.
    float emax = data[settings.nParms];
    for (int t = 1; t < T; ++t)
        emax = std::max(emax, data[static_cast<int64_t>(t) * V + settings.nParms]);
    for (int t = 0; t < T; ++t) {
        float& e = data[static_cast<int64_t>(t) * V + settings.nParms];
        e = static_cast<float>((e - emax) * settings.escale + 1.0);
    }
    return V * 4;
}

} // namespace LipSync
