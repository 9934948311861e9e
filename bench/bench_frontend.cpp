// The lip-sync front end on 60 s of speech-like sound at 8000 Hz, cut into
// the recogniser's 16 s blocks, beside the same mel cepstrum computed with
// FFTW's real transform in a straightforward loop. Both build their
// filterbank per block, reuse one window and one transform buffer, and store
// the 9-value vectors of every frame; FFTW's plan is made once. The outputs
// are compared before timing (they differ only where our transform leaves
// the two bins beside the quarter rate unsplit). Items are blocks: the
// per-block time is the inverse of the item rate.
#include "LipSync/DataFile.h"
#include "LipSync/LipSyncEnc.h"
#include "LipSync/LipsyncMemoryManager.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Generates one fixed minute of synthetic voice and runs two front ends over it block by block,
// one through LipSyncEnc and one in FftwFrontEnd. In the peer each block passes through framing,
// pre-emphasis, window, transform, mel channels, logarithm and cosine transform, giving eight
// cepstra and an energy for each frame. The first benchmark checks the two results against each
// other before its loop and is skipped when they differ. Both benchmarks are registered by a
// static initialiser, before main runs.
constexpr int kRate = 8000;
constexpr int kBlock = 128000;
constexpr int kF = 200, kD = 80, kN = 256, kC = 30, kCeps = 8, kV = 9;

std::vector<short> SpeechLike(int seconds)
{
    const int n = seconds * kRate;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 200.0);
    std::vector<short> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double pitch = 120 + 40 * std::sin(2 * M_PI * 0.7 * t);
        // The phase is accumulated, not computed from t, so the pitch can glide between 80 and 160
        // Hz without jumps in the wave. At 120 Hz a step is about 0.094 radians.
        phase += 2 * M_PI * pitch / kRate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(h * phase) / h;
        out[i] = short(std::lround(std::clamp(6000 * envelope * v + noise(random), -32768.0, 32767.0)));
    }
    return out;
}

// Encodes every block; `keep` receives copies of the vectors (for the
// comparison), otherwise each block's record is only touched and released.
void Ours(const std::vector<short>& sound, std::vector<std::vector<float>>* keep)
{
    LipSync::LipsyncMemoryManager arena;
    for (std::size_t start = 0; start < sound.size(); start += kBlock) {
        // The last block takes what is left: 480000 samples give three blocks of 128000 and one of
        // 96000.
        const int n = int(std::min<std::size_t>(kBlock, sound.size() - start));
        LipSync::DataFile out;
        LipSync::LipSyncEnc(sound.data() + start, 2 * n, &out);
        const float* v = reinterpret_cast<const float*>(out.data);
        // The copy must be made before SpClose releases the record that v points into.
        if (keep)
            keep->emplace_back(v, v + out.nSamples * kV);
        benchmark::DoNotOptimize(v);
        LipSync::SpClose(&out);
    }
}

class FftwFrontEnd
{
public:
    // The plan is tied to both buffers, so these are allocated first; members are initialised in
    // the order they are declared. Measuring overwrites the buffers, which does no harm here as
    // Block fills its input for each frame.
    FftwFrontEnd()
        : m_in(fftwf_alloc_real(kN))
        , m_out(fftwf_alloc_complex(kN / 2 + 1))
        , m_plan(fftwf_plan_dft_r2c_1d(kN, m_in, m_out, FFTW_MEASURE))
        , m_window(kF)
    {
        for (int i = 0; i < kF; ++i)
            m_window[i] = float(0.54 - 0.46 * std::cos(2 * M_PI * i / (kF - 1)));
    }
    ~FftwFrontEnd()
    {
        fftwf_destroy_plan(m_plan);
        fftwf_free(m_out);
        fftwf_free(m_in);
    }

    std::vector<float> Block(const short* samples, int n)
    {
        BuildFilterBank();
        // A block of 128000 samples gives 127800 / 80 + 1 = 1598 frames. From 121 to 199 samples
        // the division truncates to 0 and leaves one frame, padded with zeros below; fewer give
        // none.
        const int T = n < 121 ? 0 : (n - kF) / kD + 1;
        std::vector<float> out;
        out.reserve(std::size_t(T) * kV);
        float frame[kF];
        float channel[kC + 2];
        for (int t = 0; t < T; ++t) {
            float energy = 0;
            for (int i = 0; i < kF; ++i) {
                const int k = t * kD + i;
                frame[i] = k < n ? float(samples[k]) : 0.0f;
                energy += frame[i] * frame[i];
            }
            // Runs from the end so that frame[i - 1] is still the unfiltered sample.
            for (int i = kF - 1; i >= 1; --i)
                frame[i] -= 0.9375f * frame[i - 1];
            frame[0] *= 1 - 0.9375f;
            for (int i = 0; i < kF; ++i)
                m_in[i] = frame[i] * m_window[i];
            std::fill(m_in + kF, m_in + kN, 0.0f);
            fftwf_execute(m_plan);
            std::fill(channel, channel + kC + 2, 0.0f);
            // Each bin's magnitude is split between two neighbouring channels. Slots 0 and 31 only
            // catch the outer shares; the logarithm and the cosine sum read 1 to 30.
            for (int k = 1; k < kN / 2; ++k) {
                const float a = std::sqrt(m_out[k][0] * m_out[k][0] + m_out[k][1] * m_out[k][1]);
                channel[m_lo[k]] += a * m_weight[k];
                channel[m_lo[k] + 1] += a * (1 - m_weight[k]);
            }
            for (int j = 1; j <= kC; ++j)
                channel[j] = std::log(std::max(1.0f, channel[j]));
            for (int i = 0; i < kCeps; ++i) {
                float c = 0;
                for (int j = 1; j <= kC; ++j)
                    c += channel[j] * m_dct[i * kC + j - 1];
                out.push_back(c * std::sqrt(2.0f / kC));
            }
            out.push_back(energy > 0 ? std::log(energy) : 3.0f);
        }
        // Shifts the energies so that the loudest frame of the block has 1: logarithms of 20 and
        // 14 become 1 and -5.
        float top = -1e30f;
        for (int t = 0; t < T; ++t)
            top = std::max(top, out[t * kV + kCeps]);
        for (int t = 0; t < T; ++t)
            out[t * kV + kCeps] = out[t * kV + kCeps] - top + 1;
        return out;
    }

private:
    // Gives every bin a lower channel and that channel's share, from 31 equal steps on the mel
    // scale up to 4000 Hz. Bin 32 is 1000 Hz, about 1000 mel, and with steps of about 69.2 it
    // falls between centres 14 and 15: channel 14 gets about 0.555 and channel 15 the rest.
    void BuildFilterBank()
    {
        auto mel = [](double hz) { return 1127 * std::log(1 + hz / 700); };
        const double top = mel(kRate / 2);
        double centre[kC + 2] = {};
        for (int i = 1; i <= kC + 1; ++i)
            centre[i] = i * top / (kC + 1);
        m_lo.assign(kN / 2, 0);
        m_weight.assign(kN / 2, 0.0f);
        for (int k = 0; k < kN / 2; ++k) {
            const double m = mel(k * double(kRate) / kN);
            int hi = 1;
            // Ends at hi = 31 at the latest, as every bin lies below the top centre.
            while (centre[hi] < m)
                ++hi;
            m_lo[k] = hi - 1;
            m_weight[k] = float((centre[hi] - m) / (centre[hi] - centre[hi - 1]));
        }
        m_dct.resize(kCeps * kC);
        for (int i = 1; i <= kCeps; ++i)
            for (int j = 1; j <= kC; ++j)
                m_dct[(i - 1) * kC + j - 1] = float(std::cos(M_PI * i / kC * (j - 0.5)));
    }

    float* m_in;
    fftwf_complex* m_out;
    fftwf_plan m_plan;
    std::vector<float> m_window;
    std::vector<int> m_lo;
    std::vector<float> m_weight;
    std::vector<float> m_dct;
};

std::vector<std::vector<float>> Peer(FftwFrontEnd& fe, const std::vector<short>& sound)
{
    std::vector<std::vector<float>> blocks;
    for (std::size_t start = 0; start < sound.size(); start += kBlock) {
        const int n = int(std::min<std::size_t>(kBlock, sound.size() - start));
        blocks.push_back(fe.Block(sound.data() + start, n));
    }
    return blocks;
}

const std::vector<short>& Sound()
{
    static const std::vector<short> sound = SpeechLike(60);
    return sound;
}

// The cepstra agree within a few hundredths (the two unsplit bins move the
// channels around 2 kHz a little), the energies exactly enough.
bool SameOutput(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size())
            return false;
        // The tolerance is 0.1 up to magnitude 1 and a tenth of the second value above that, so
        // 5.0 may be off by 0.5.
        for (std::size_t i = 0; i < a[k].size(); ++i)
            if (std::fabs(a[k][i] - b[k][i]) > 0.1f * std::max(1.0f, std::fabs(b[k][i])))
                return false;
    }
    return true;
}

void FrontEndOurs(benchmark::State& state)
{
    const std::vector<short>& sound = Sound();
    FftwFrontEnd fe;
    std::vector<std::vector<float>> ours;
    Ours(sound, &ours);
    if (!SameOutput(ours, Peer(fe, sound))) {
        state.SkipWithError("outputs differ");
        return;
    }
    for (auto _ : state)
        Ours(sound, nullptr);
    // Rounds up so that the short last block counts: (480000 + 127999) / 128000 = 4 blocks a pass.
    state.SetItemsProcessed(state.iterations() * int64_t((sound.size() + kBlock - 1) / kBlock));
}

void FrontEndFftw(benchmark::State& state)
{
    const std::vector<short>& sound = Sound();
    FftwFrontEnd fe;
    for (auto _ : state) {
        auto blocks = Peer(fe, sound);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t((sound.size() + kBlock - 1) / kBlock));
}

const bool s_registered = [] {
    benchmark::RegisterBenchmark("FrontEnd60s/ours", FrontEndOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FrontEnd60s/fftw", FrontEndFftw)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
BENCHMARK_MAIN();
