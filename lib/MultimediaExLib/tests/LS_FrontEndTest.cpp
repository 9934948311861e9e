/*
 * Checks the front end that turns 8 kHz 16-bit samples into frames of eight cepstra and one
 * energy. Encode runs LipSyncEnc over a block and copies the floats into an Encoded, which the
 * tests index by frame and component. OracleCepstra recomputes a frame in double precision by
 * slower, direct formulas, so the encoder is held against separate arithmetic and not against
 * stored numbers. Other tests look at the stages beneath: sizes, filterbank, transforms and frame
 * counts. A LipsyncMemoryManager is created before a Vector or DataFile is used.
 */
#include <gtest/gtest.h>

#include "LipSync/DataFile.h"
#include "LipSync/LipSyncEnc.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSync/SignalProcessing.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace LipSync;

namespace {

// Floats per frame before SpOp: cepstra at indices 0 to 7, energy at index 8.
constexpr int kVector = 9;

// Speech-like test sound: a few harmonics of a gliding pitch with a
// syllable-rate envelope, plus a little noise.
std::vector<short> SpeechLike(int n, uint32_t seed = 7)
{
    std::mt19937 random(seed);
    // The standard fixes the generator's sequence but not the distribution's, so exact samples may
    // differ between standard libraries and no test should rely on them.
    std::normal_distribution<double> noise(0.0, 200.0);
    std::vector<short> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / 8000.0;
        const double pitch = 120 + 40 * std::sin(2 * M_PI * 0.7 * t);
        // The phase is summed step by step because the pitch glides between 80 and 160 Hz; pitch *
        // t would give the wrong frequency while it moves.
        phase += 2 * M_PI * pitch / 8000.0;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(h * phase) / h;
        // Clamped before the cast, since a value outside the range of short would wrap into a loud
        // click.
        out[i] = static_cast<short>(std::lround(std::clamp(6000 * envelope * v + noise(random), -32768.0, 32767.0)));
    }
    return out;
}

struct Encoded
{
    int frames;
    std::vector<float> values;
    // Frames lie one after another, both indices from 0: the energy of frame 2 is values[26].
    float at(int t, int i) const { return values[t * kVector + i]; }
};

// Encodes n samples held in a buffer of exactly that size, so that any read
// past the block is caught by the address sanitizer.
Encoded Encode(const short* samples, int n)
{
    LipsyncMemoryManager arena;
    std::unique_ptr<short[]> exact(new short[n > 0 ? n : 1]);
    std::copy(samples, samples + n, exact.get());
    DataFile out;
    // The length goes in as bytes, hence 2 * n; the result is the frame size, 9 floats of 4 bytes.
    EXPECT_EQ(LipSyncEnc(exact.get(), 2 * n, &out), 36);
    // The shift of 80 samples lasts 10 ms, which is 100000 units of 100 ns.
    EXPECT_EQ(out.sampPeriod, 100000);
    EXPECT_EQ(out.kind, MFCC_E);
    const float* data = reinterpret_cast<const float*>(out.data);
    // The floats are copied while arena and out still exist; with no frames the range is empty.
    return {out.nSamples, std::vector<float>(data, data + out.nSamples * kVector)};
}

// An independent double-precision computation of the cepstra of one frame:
// direct DFT magnitudes (the quarter-rate bins as the half-length complex
// transform leaves them), the triangular mel filterbank and the DCT.
std::vector<double> OracleCepstra(const short* frame)
{
    constexpr int F = 200, N = 256, C = 30;
    std::vector<double> s(N, 0.0);
    for (int i = 0; i < F; ++i)
        s[i] = frame[i];
    // Pre-emphasis runs from the end so that s[i - 1] is still the raw sample; a forward loop
    // would feed filtered values back in.
    for (int i = F - 1; i >= 1; --i)
        s[i] -= 0.9375 * s[i - 1];
    // The first sample has no predecessor and is treated as its own: 1000 becomes 62.5, the same
    // as a constant signal gives further on.
    s[0] *= 1 - 0.9375;
    for (int i = 0; i < F; ++i)
        s[i] *= 0.54 - 0.46 * std::cos(2 * M_PI * i / (F - 1));
    std::vector<double> magnitude(N / 2);
    for (int k = 1; k < N / 2; ++k) {
        std::complex<double> sum = 0;
        // At bins 63 and 65 the samples are taken in pairs as 128 complex numbers. The sign of the
        // exponent matters here, while for the real input of the other bins it would merely
        // conjugate the sum and leave the magnitude alone.
        if (k == N / 4 - 1 || k == N / 4 + 1) {
            for (int m = 0; m < N / 2; ++m)
                sum += std::complex<double>(s[2 * m], s[2 * m + 1]) * std::polar(1.0, 2 * M_PI * m * k / (N / 2));
        } else {
            for (int m = 0; m < N; ++m)
                sum += s[m] * std::polar(1.0, -2 * M_PI * m * k / N);
        }
        magnitude[k] = std::abs(sum);
    }
    auto mel = [](double hz) { return 1127 * std::log(1 + hz / 700); };
    const double top = mel(4000);
    std::vector<double> centre(C + 2, 0.0);
    for (int i = 1; i <= C + 1; ++i)
        centre[i] = i * top / (C + 1);
    std::vector<double> channel(C + 2, 0.0);
    for (int k = 1; k < N / 2; ++k) {
        const double m = mel(k * 31.25);
        // Finds the first centre at or above the bin. The search ends within the array because the
        // top bin, 127 * 31.25 = 3968.75 Hz, lies below the last centre at 4000 Hz.
        int hi = 1;
        while (centre[hi] < m)
            ++hi;
        const double w = (centre[hi] - m) / (centre[hi] - centre[hi - 1]);
        // A bin is shared between its two neighbouring channels with weights that add to 1. Bin 1
        // lies at 49.22 mel, below the first centre at 69.23, so about 0.29 goes to channel 0 and
        // 0.71 to channel 1. Channels 0 and 31 just catch the overflow and are not used below.
        channel[hi - 1] += magnitude[k] * w;
        channel[hi] += magnitude[k] * (1 - w);
    }
    std::vector<double> cepstra(8);
    for (int i = 1; i <= 8; ++i) {
        double sum = 0;
        // Channels below 1 are floored so that their logarithm is 0, which is why digital silence
        // yields cepstra of exactly 0. The sum starts at i = 1, so the zeroth cepstrum is left
        // out.
        for (int j = 1; j <= C; ++j)
            sum += std::log(std::max(1.0, channel[j])) * std::cos(M_PI * i / C * (j - 0.5));
        cepstra[i - 1] = sum * std::sqrt(2.0 / C);
    }
    return cepstra;
}

} // namespace

TEST(LipSyncFrontEnd, SizesAndFilterBankFollowTheSettings)
{
    LipsyncMemoryManager arena;
    const FrontEndSizes sizes = GetFrontEndSizes(FrontEndSettings {});
    EXPECT_EQ(sizes.frameSize, 200);
    EXPECT_EQ(sizes.frameShift, 80);
    EXPECT_EQ(sizes.vectorSize, 9);
    EXPECT_EQ(sizes.samplePeriod, 100000);
    EXPECT_EQ(sizes.fftSize, 256);
    EXPECT_EQ(sizes.fres, static_cast<float>(31.25 / 700));

    const FilterBank fb = MakeFilterBank(sizes, 30);
    EXPECT_NEAR(fb.centre[1], 69.23, 0.005);
    EXPECT_NEAR(fb.centre[31], 2146.08, 0.005);
    EXPECT_EQ(fb.lowChannel[0], 0);
    EXPECT_EQ(fb.lowChannel[1], 0) << "bin 1 feeds only channel 1";
    EXPECT_EQ(fb.lowChannel[2], 1);
    EXPECT_EQ(fb.lowChannel[127], 30) << "the top bins feed only channel 30";
    for (int k = 1; k < 128; ++k) {
        EXPECT_GE(fb.lowWeight[k], 0.0f) << k;
        EXPECT_LE(fb.lowWeight[k], 1.0f) << k;
        EXPECT_GE(fb.lowChannel[k], fb.lowChannel[k - 1]) << k;
    }
}

// The training's vocal-tract length perturbation: no warp is the program's
// own filterbank; a warp above 1 moves every bin below the knee into a
// channel at least as high (a shorter tract), below 1 at most as high, and
// the band's top stays in the last channel; a nonsensical warp is none.
TEST(LipSyncFrontEnd, WarpedFilterBankMovesTheBinsAndKeepsTheBand)
{
    const FrontEndSizes sizes = GetFrontEndSizes(FrontEndSettings {});
    const FilterBank plain = MakeFilterBank(sizes, 30);
    const auto same = [&](const FilterBank& fb) {
        return fb.mel == plain.mel && fb.lowChannel == plain.lowChannel && fb.lowWeight == plain.lowWeight
            && fb.binStart == plain.binStart;
    };
    EXPECT_TRUE(same(MakeFilterBank(sizes, 30, 1.0f)));
    // NaN is in the list because it fails every ordered comparison, so a range check written the
    // wrong way round would let it through.
    for (float nonsense : {0.0f, -1.0f, 10.0f, std::nanf("")})
        EXPECT_TRUE(same(MakeFilterBank(sizes, 30, nonsense))) << nonsense;

    for (float warp : {0.85f, 1.15f}) {
        const FilterBank fb = MakeFilterBank(sizes, 30, warp);
        // The warp shifts the bins along the mel axis; the channel centres stay where they are.
        EXPECT_EQ(fb.centre, plain.centre) << warp;
        EXPECT_EQ(fb.lowChannel[127], 30) << warp;
        int moved = 0;
        for (int k = 1; k < 128; ++k) {
            EXPECT_GE(fb.lowChannel[k], fb.lowChannel[k - 1]) << warp << " " << k;
            EXPECT_GE(fb.lowWeight[k], 0.0f) << warp << " " << k;
            EXPECT_LE(fb.lowWeight[k], 1.0f) << warp << " " << k;
            if (warp > 1.0f)
                EXPECT_GE(fb.mel[k], plain.mel[k]) << k;
            else
                EXPECT_LE(fb.mel[k], plain.mel[k]) << k;
            moved += fb.lowChannel[k] != plain.lowChannel[k];
        }
        // The comparisons above also hold for equal values, so this proves that the warp had an
        // effect.
        EXPECT_GT(moved, 20) << warp;
    }

    // A warped encoding differs from the plain one, and no warp is the same.
    const std::vector<short> sound = SpeechLike(8000);
    const auto encode = [&](float warp) {
        LipsyncMemoryManager arena;
        DataFile file;
        LipSyncEnc(sound.data(), 2 * static_cast<int>(sound.size()), &file, warp);
        const float* data = reinterpret_cast<const float*>(file.data);
        std::vector<float> out(data, data + static_cast<std::size_t>(file.nSamples) * kVector);
        SpClose(&file);
        return out;
    };
    const std::vector<float> base = encode(1.0f);
    EXPECT_EQ(encode(1.0f), base);
    EXPECT_NE(encode(1.1f), base);
}

TEST(LipSyncFrontEnd, FrameCountOfABlock)
{
    const struct
    {
        int samples, frames;
    } cases[]
        = {{128000, 1598}, {32000, 398}, {280, 2}, {279, 1}, {200, 1}, {199, 1}, {121, 1}, {120, 0}, {1, 0}, {0, 0}};
    const std::vector<short> sound = SpeechLike(128000);
    for (const auto& c : cases) {
        EXPECT_EQ(NumberOfFrames(c.samples, GetFrontEndSizes(FrontEndSettings {})), c.frames) << c.samples;
        EXPECT_EQ(Encode(sound.data(), c.samples).frames, c.frames) << c.samples;
    }
}

TEST(LipSyncFrontEnd, RealFftMatchesTheDiscreteTransformWithItsQuarterRateQuirk)
{
    LipsyncMemoryManager arena;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1000, 1000);
    Vector s(256);
    Vector half(256);
    for (int i = 1; i <= 256; ++i)
        half(i) = s(i) = value(random);
    // Realft works in place, so the input is saved first. Vector counts from 1 through its call
    // operator, while Data() is a plain array from 0.
    std::vector<double> x(s.Data(), s.Data() + 256);
    Realft(s);
    FFT(half, 0);

    EXPECT_EQ(s(2), 0.0f);
    for (int k = 0; k < 128; ++k) {
        const float re = s(2 * k + 1), im = s(2 * k + 2);
        // These two bins must equal the bare half-length transform bit for bit, because Realft
        // leaves them as FFT made them.
        if (k == 63 || k == 65) {
            EXPECT_EQ(re, half(2 * k + 1)) << k;
            EXPECT_EQ(im, half(2 * k + 2)) << k;
            continue;
        }
        std::complex<double> sum = 0;
        for (int m = 0; m < 256; ++m)
            sum += x[m] * std::polar(1.0, -2 * M_PI * m * k / 256);
        const double magnitude = k == 0 ? std::abs(sum.real() + 0.0) : std::abs(sum);
        // Magnitudes alone are compared, so the sign convention of the phase does not matter. The
        // tolerance of 2.56 scales with 256 terms of up to 1000 each.
        EXPECT_NEAR(std::hypot(re, im), magnitude, 1e-5 * 256 * 1000) << k;
    }
}

TEST(LipSyncFrontEnd, InverseFftRestoresTheInput)
{
    LipsyncMemoryManager arena;
    Vector s(64);
    for (int i = 1; i <= 64; ++i)
        s(i) = static_cast<float>(std::sin(i * 0.37) * 100);
    std::vector<float> before(s.Data(), s.Data() + 64);
    FFT(s, 0);
    // The second call must also undo the scale, since the result is compared without dividing by
    // the length.
    FFT(s, 1);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(s.Data()[i], before[i], 1e-3) << i;
}

TEST(LipSyncFrontEnd, CepstraAgreeWithAnIndependentComputation)
{
    const std::vector<short> sound = SpeechLike(8000);
    const Encoded e = Encode(sound.data(), 8000);
    ASSERT_EQ(e.frames, 98);
    // Frames from the start, the middle and the end; frame 97 is the last and covers samples 7760
    // to 7959.
    for (int t : {0, 1, 17, 50, 97}) {
        const std::vector<double> oracle = OracleCepstra(sound.data() + t * 80);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(e.at(t, i), oracle[i], 2e-3 * std::max(1.0, std::fabs(oracle[i]))) << t << "/" << i;
    }
}

TEST(LipSyncFrontEnd, SilenceHasEnergyThreeAndZeroCepstra)
{
    // Silence, then frames holding one sample of 1 (log energy 0): the
    // silent frames are the loudest at 3.0 and normalise to 1.0.
    std::vector<short> sound(2000, 0);
    sound[1500] = 1;
    const Encoded e = Encode(sound.data(), 2000);
    for (int t = 0; t < e.frames; ++t) {
        // Frames 17 and 18, starting at 1360 and 1440, are the ones that contain sample 1500.
        const bool click = t * 80 <= 1500 && 1500 < t * 80 + 200;
        // Normalising subtracts the maximum and adds 1: silence gives 3 - 3 + 1 = 1 and the click
        // 0 - 3 + 1 = -2.
        EXPECT_EQ(e.at(t, 8), click ? -2.0f : 1.0f) << t;
        if (!click) {
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(e.at(t, i), 0.0f) << t << "/" << i;
        }
    }
}

TEST(LipSyncFrontEnd, EnergyIsNormalisedToTheLoudestFrame)
{
    // A 1000 Hz tone repeats every 8 samples, so every frame is the same.
    std::vector<short> tone(4000);
    for (int i = 0; i < 4000; ++i)
        tone[i] = static_cast<short>(std::lround(8000 * std::sin(2 * M_PI * i / 8)));
    const Encoded steady = Encode(tone.data(), 4000);
    // The frame shift of 80 is a multiple of the period of 8, so exact equality can be asked for.
    for (int t = 0; t < steady.frames; ++t) {
        EXPECT_EQ(steady.at(t, 8), 1.0f) << t;
        EXPECT_EQ(steady.at(t, 0), steady.at(0, 0)) << t;
    }

    const std::vector<short> speech = SpeechLike(16000);
    const Encoded e = Encode(speech.data(), 16000);
    float top = -1e30f;
    for (int t = 0; t < e.frames; ++t)
        top = std::max(top, e.at(t, 8));
    EXPECT_EQ(top, 1.0f);
    // Halving the amplitude lowers the raw log energies by ln 4 alike.
    std::vector<short> quiet(speech);
    for (short& v : quiet)
        v = static_cast<short>(v / 2);
    const Encoded q = Encode(quiet.data(), 16000);
    // The common ln 4 drops out with the maximum; the tolerance covers what the integer division
    // by 2 cuts off.
    for (int t = 0; t < e.frames; ++t)
        EXPECT_NEAR(q.at(t, 8), e.at(t, 8), 0.02) << t;
}

TEST(LipSyncFrontEnd, ShortAndExtremeBlocksGiveFiniteObservations)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<short> noise(1200);
    for (short& v : noise)
        v = static_cast<short>(any(random));
    std::vector<short> square(1200);
    // Full-scale steps with a half period of 20 samples give the largest energies and filter
    // outputs.
    for (int i = 0; i < 1200; ++i)
        square[i] = (i / 20) % 2 ? 32767 : -32768;
    std::vector<short> clicks(1200, 0);
    for (int i = 0; i < 1200; i += 97)
        clicks[i] = i % 2 ? -32768 : 32767;

    for (const std::vector<short>* sound : {&noise, &square, &clicks}) {
        // Trying all lengths covers blocks with no frame, with one partly filled frame and with a
        // few samples left over.
        for (int n = 0; n <= 1200; ++n) {
            LipsyncMemoryManager arena;
            std::unique_ptr<short[]> exact(new short[n > 0 ? n : 1]);
            std::copy(sound->data(), sound->data() + n, exact.get());
            DataFile file;
            LipSyncEnc(exact.get(), 2 * n, &file);
            const int frames = file.nSamples;
            SpOp(&file);
            ASSERT_EQ(file.nSamples, frames);
            ASSERT_EQ(file.kind, MFCC_E_D_A);
            // Fetched after SpOp, when a frame holds 27 floats: the 9 static values and two sets
            // of derivatives.
            const float* v = reinterpret_cast<const float*>(file.data);
            for (int i = 0; i < frames * 27; ++i)
                ASSERT_TRUE(std::isfinite(v[i])) << n << " samples, value " << i;
            SpClose(&file);
        }
    }
}
