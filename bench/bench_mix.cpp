// Mixing 32 clips of five minutes each at 22,050 Hz stereo 16-bit, beside
// sox (-m, each input at volume 1) and ffmpeg's amix (without
// normalisation) mixing the same WAVE files to raw samples written to
// /dev/null; ours stay in memory. Our clips also carry a fade-in and
// fade-out envelope, which the peers do not apply. Before timing, our output
// is checked to be as long as ffmpeg's.
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MMX_SoundWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 22050;
constexpr int kClips = 32;
constexpr int kFps = 12;

int Seconds()
{
    const char* text = std::getenv("PELLAR_BENCH_SOUND_SECONDS");
    return text ? std::max(1, std::atoi(text)) : 300;
}

// Clip k is a sawtooth of its own pitch, so no two clips are alike.
std::vector<uint8_t> ClipImage(int k)
{
    const uint32_t frames = uint32_t(Seconds()) * kRate;
    std::vector<int16_t> samples(std::size_t(frames) * 2);
    const uint32_t step = 37 + 11 * uint32_t(k);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = int16_t(int32_t(i * step % 4000) - 2000);
        samples[2 * i + 1] = int16_t(2000 - int32_t(i * (step + 5) % 4000));
    }
    MMX_SoundWriter writer(false, kRate, 16, 2);
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), frames);
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    return std::vector<uint8_t>(data, data + length);
}

struct Entry
{
    int32_t m_frameOffset;
    uint32_t m_startFrame;
    uint32_t m_endFrame;
    const MMX_SoundBuffer* m_buffer;
};

// The clips in memory and as files for the peers, removed at the end.
struct Fixture
{
    fs::path folder;
    std::vector<fs::path> files;
    std::vector<std::unique_ptr<MMX_SoundBuffer>> buffers;
    std::vector<Entry> entries;

    Fixture()
    {
        folder = fs::temp_directory_path() / ("pellar-bench-mix-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const uint32_t sceneFrames = uint32_t(Seconds()) * kFps;
        for (int k = 0; k < kClips; ++k) {
            const std::vector<uint8_t> image = ClipImage(k);
            const fs::path file = folder / ("clip" + std::to_string(k) + ".wav");
            if (FILE* out = std::fopen(file.c_str(), "wb")) {
                std::fwrite(image.data(), 1, image.size(), out);
                std::fclose(out);
            }
            files.push_back(file);
            UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
            sound->ImportFile_priv(image.data(), uint32_t(image.size()), UT_String(file.filename().c_str()));
            auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
            MMX_SoundBufferDesc desc;
            desc.m_outPoint = float(Seconds());
            desc.m_endFrame = sceneFrames;
            desc.m_envelope.FadeInAndFadeOut(1.0f, float(Seconds()) - 1.0f, float(Seconds()));
            buffer->SetProperties(desc);
            entries.push_back(Entry {0, 0, sceneFrames, buffer.get()});
            buffers.push_back(std::move(buffer));
        }
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& TheFixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

uint64_t MixAll(std::vector<int16_t>& block)
{
    MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
    mixer.AddBuffers(TheFixture().entries);
    mixer.Begin(kRate, 16, 2);
    uint64_t frames = 0;
    for (;;) {
        uint32_t count = uint32_t(block.size() / 2);
        if (!mixer.FillNextBuffer(block.data(), count))
            break;
        frames += count;
        benchmark::DoNotOptimize(block.data());
    }
    return frames;
}

std::string Inputs(const char* before)
{
    std::string text;
    for (const fs::path& file : TheFixture().files)
        text += " " + std::string(before) + " '" + file.string() + "'";
    return text;
}

std::string FfmpegCommand()
{
    return "ffmpeg -v error" + Inputs("-i") + " -filter_complex amix=inputs=" + std::to_string(kClips)
        + ":normalize=0:duration=longest -f s16le -ar 22050 -ac 2 -";
}

uint64_t PeerBytes(const std::string& command)
{
    uint64_t bytes = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            bytes += n;
        pclose(pipe);
    }
    return bytes;
}

void Ours(benchmark::State& state)
{
    std::vector<int16_t> block(8192 * 2);
    const uint64_t frames = MixAll(block);
    if (frames * 4 != PeerBytes(FfmpegCommand()))
        state.SkipWithError("output length differs from ffmpeg's");
    for (auto _ : state)
        benchmark::DoNotOptimize(MixAll(block));
    state.counters["seconds_of_sound"] = double(frames) / kRate;
}

void Ffmpeg(benchmark::State& state)
{
    const std::string command = FfmpegCommand() + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
}

void Sox(benchmark::State& state)
{
    const std::string command = "sox -m" + Inputs("-v 1") + " -t raw -e signed -b 16 -r 22050 -c 2 - > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sox failed");
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Ffmpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
