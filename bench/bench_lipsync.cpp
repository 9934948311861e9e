// The whole lip-sync of a minute of speech synthesised by espeak-ng, as a
// user asks for it (the sound level's lip-sync of a clip in a 24 fps project:
// model loading, decoding, resampling, recognition and the frame codes), and
// the driver alone, beside pocketsphinx decoding the same speech in
// all-phone mode. Both are handed the decoded recording in memory: ours
// pulls it through the clip iterator at 8,000 Hz as a user's cell plays;
// "Models" is the recogniser's model loading alone, which every lip-sync
// computation pays once. pocketsphinx takes it at the
// 16,000 Hz its acoustic model needs, resampled by the same iterator before
// timing, with its models loaded once outside the timed loop and its default
// settings (narrower beams lose the search on some recordings). Both outputs
// are checked to cover the recording with speech and rest before timing.
// "x_real_time" is seconds of sound decoded per second of one core.
#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundLevel.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSync/LipSincer.h"
#include "LipSync/LipSyncConfigAdaptor.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"
#include "MMX_SoundData.h"
#include "MMX_SoundDataIterator.h"
#include "UT_String.h"

#include <benchmark/benchmark.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Seconds()
{
    const char* text = std::getenv("PELLAR_BENCH_SPEECH_SECONDS");
    return text ? std::max(1.0, std::atof(text)) : 60.0;
}

// The speech recording: sentences spoken by espeak-ng, cut to length.
struct Speech
{
    std::vector<uint8_t> wave;
    double seconds = 0.0;
    std::vector<int16_t> samples16k;
    std::string error;

    Speech()
    {
        const fs::path folder = fs::temp_directory_path() / ("pellar_bench_lipsync_" + std::to_string(getpid()));
        fs::create_directories(folder);
        const fs::path text = folder / "speech.txt";
        const fs::path wav = folder / "speech.wav";
        const fs::path cut = folder / "cut.wav";
        {
            std::ofstream out(text);
            for (int i = 0; i < 12; ++i)
                out << "The quick brown fox jumps over the lazy dog. Peter Piper picked a peck of pickled peppers. "
                       "She sells sea shells by the sea shore, while a wise old owl lived in an oak. "
                       "How much wood would a woodchuck chuck if a woodchuck could chuck wood?\n";
        }
        const std::string command = "espeak-ng -v en-us -s 165 -w '" + wav.string() + "' -f '" + text.string()
            + "' && sox '" + wav.string() + "' '" + cut.string() + "' trim 0 " + std::to_string(Seconds());
        if (std::system(command.c_str()) != 0) {
            error = "espeak-ng or sox failed";
        } else {
            std::ifstream in(cut, std::ios::binary);
            wave.assign(std::istreambuf_iterator<char>(in), {});
        }
        fs::remove_all(folder);
        if (error.empty()) {
            std::unique_ptr<MMX_SoundBuffer> buffer = Buffer();
            seconds = buffer->m_outPoint;
            MMX_SoundBufferDataIterator iterator(buffer.get(), -1);
            iterator.Begin(16000, 16, 1);
            std::vector<int16_t> chunk(16000);
            for (;;) {
                uint32_t count = static_cast<uint32_t>(chunk.size());
                if (!iterator.FillNextBuffer(chunk.data(), count) || count == 0)
                    break;
                samples16k.insert(samples16k.end(), chunk.begin(), chunk.begin() + count);
            }
        }
    }

    UT_SharedPtr<MMX_SoundData> Sound() const
    {
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        sound->ImportFile_priv(wave.data(), static_cast<uint32_t>(wave.size()), UT_String("speech.wav"));
        return sound;
    }

    std::unique_ptr<MMX_SoundBuffer> Buffer() const
    {
        UT_SharedPtr<MMX_SoundData> sound = Sound();
        std::unique_ptr<MMX_SoundDataIterator> decoder(MMX_SoundDataIterator::CreateSoundIterator(sound));
        auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
        buffer->m_inPoint = 0.0f;
        buffer->m_outPoint = decoder && decoder->GetSourceRate()
            ? static_cast<float>(static_cast<double>(decoder->GetSourceSampleCount()) / decoder->GetSourceRate())
            : 0.0f;
        buffer->m_startFrame = 0;
        buffer->m_endFrame = 1u << 20;
        return buffer;
    }
};

const Speech& TheSpeech()
{
    static const Speech speech;
    return speech;
}

// How many different shapes the codes hold, and whether rest is among them.
bool Varied(const std::vector<uint8_t>& codes)
{
    bool seen[9] = {};
    for (uint8_t c : codes)
        if (c < 9)
            seen[c] = true;
    int kinds = 0;
    for (int c = 1; c <= 8; ++c)
        kinds += seen[c];
    return seen[8] && kinds >= 4;
}

void BM_Pellar_LipSyncDriver(benchmark::State& state)
{
    const Speech& speech = TheSpeech();
    if (!speech.error.empty()) {
        state.SkipWithError(speech.error.c_str());
        return;
    }
    AS_DopeSheetSoundCell cell(speech.Buffer());
    std::vector<AS_DopeSheetSoundCell*> cells {&cell};
    CLipSyncQuietProgress progress;
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress);
    const std::size_t expected = static_cast<std::size_t>(speech.seconds * 24.0) - 1;
    if (cell.GetLipSyncCodes().size() < expected || !Varied(cell.GetLipSyncCodes())) {
        state.SkipWithError("the driver's shapes do not cover the speech");
        return;
    }
    for (auto _ : state) {
        LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress);
        benchmark::DoNotOptimize(cell.GetLipSyncCodes().data());
    }
    state.counters["x_real_time"]
        = benchmark::Counter(speech.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pellar_LipSyncDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's own path: a clip on a sound level of a 24 fps project, its
// lip-sync computed from the level as the user's command does, the
// recogniser's models loaded by the computation itself.
void BM_Pellar_SoundLevelLipSync(benchmark::State& state)
{
    const Speech& speech = TheSpeech();
    if (!speech.error.empty()) {
        state.SkipWithError(speech.error.c_str());
        return;
    }
    CAnimationSetObj project;
    project.SettingsChanged(24, 640, 480);
    CAnimationSetObj* previous = CAnimationSetObj::s_pAS;
    CAnimationSetObj::s_pAS = &project;
    {
        AS_SoundLevel level(2001, nullptr);
        const int32_t frames = level.Import(speech.Sound(), 0);
        level.ComputeLipSync(0, nullptr);
        std::vector<uint8_t> codes;
        for (int32_t f = 0; f < frames; ++f)
            codes.push_back(static_cast<uint8_t>(level.GetLipSyncInfo(f)));
        const int32_t expected = static_cast<int32_t>(speech.seconds * 24.0) - 1;
        if (frames < expected || !Varied(codes)) {
            state.SkipWithError("the level's shapes do not cover the speech");
        } else {
            for (auto _ : state) {
                level.ComputeLipSync(0, nullptr);
                benchmark::DoNotOptimize(level.GetLipSyncInfo(frames / 2));
            }
            state.counters["x_real_time"] = benchmark::Counter(
                speech.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        }
    }
    CAnimationSetObj::s_pAS = previous;
}
BENCHMARK(BM_Pellar_SoundLevelLipSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recogniser's model loading alone: the fixed cost of every lip-sync.
void BM_Pellar_Models(benchmark::State& state)
{
    for (auto _ : state) {
        LipSync::LipsyncMemoryManager arena;
        LipSync::LipSyncConfigAdaptor streams;
        LipSincer::Init(streams);
        benchmark::DoNotOptimize(LipSincer::IsInitialised());
        LipSincer::Dispose();
    }
}
BENCHMARK(BM_Pellar_Models)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Peer_PocketsphinxAllphone(benchmark::State& state)
{
    const Speech& speech = TheSpeech();
    if (!speech.error.empty()) {
        state.SkipWithError(speech.error.c_str());
        return;
    }
    const std::string model = PELLAR_POCKETSPHINX_MODEL;
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (model + "/en-us").c_str(), "-allphone",
        (model + "/en-us-phone.lm.bin").c_str(), "-backtrace", "yes", "-logfn", "/dev/null", nullptr);
    ps_decoder_t* decoder = config ? ps_init(config) : nullptr;
    if (!decoder) {
        state.SkipWithError("pocketsphinx cannot load its en-us model");
        if (config)
            cmd_ln_free_r(config);
        return;
    }
    // The tests' brief run hands the peer the first second only: its
    // all-phone search under the sanitizers' allocator took about eight
    // seconds of processor time a second of speech.
    const std::size_t samples
        = BenchSize(speech.samples16k.size(), std::min<std::size_t>(speech.samples16k.size(), 16000));
    const double seconds = speech.seconds * static_cast<double>(samples)
        / static_cast<double>(std::max<std::size_t>(1, speech.samples16k.size()));
    auto decode = [&] {
        ps_start_utt(decoder);
        ps_process_raw(decoder, speech.samples16k.data(), samples, FALSE, TRUE);
        ps_end_utt(decoder);
        int phones = 0;
        for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg))
            ++phones;
        return phones;
    };
    // At least a phone for every quarter second of speech.
    if (decode() < static_cast<int>(seconds * 4)) {
        state.SkipWithError("pocketsphinx recognised too few phones");
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(decode());
        state.counters["x_real_time"]
            = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    ps_free(decoder);
    cmd_ln_free_r(config);
}
BENCHMARK(BM_Peer_PocketsphinxAllphone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
