// Mixing 32 clips of five minutes each at 22,050 Hz stereo 16-bit, beside
// sox (-m, each input at volume 1) and ffmpeg's amix (without
// normalisation) mixing the same WAVE files to raw samples written to
// /dev/null; ours stay in memory. Our clips also carry a fade-in and
// fade-out envelope, which the peers do not apply. Before timing, our output
// is checked to be as long as ffmpeg's. Times are real time on every side;
// the counter cpu_ms_per_run is processor time a run (for the peers, their
// processes' every thread), the fairer figure on a busy machine.
#include "MMX_SoundTrackDataIterator.h"
#include "MixClips.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace mix_clips;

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
    timespec start {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    for (auto _ : state)
        benchmark::DoNotOptimize(MixAll(block));
    timespec end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    state.counters["seconds_of_sound"] = double(frames) / kRate;
    state.counters["cpu_ms_per_run"]
        = (double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6)
        / double(state.iterations());
}

double ChildCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The peer's processor time, every thread of it, for comparing on a busy
// machine where wall times wait for the processor.
void RunPeer(benchmark::State& state, const std::string& command, const char* name)
{
    const double before = ChildCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(name);
    state.counters["cpu_ms_per_run"] = (ChildCpuSeconds() - before) * 1000.0 / double(state.iterations());
}

void Ffmpeg(benchmark::State& state)
{
    RunPeer(state, FfmpegCommand() + " > /dev/null", "ffmpeg failed");
}

void Sox(benchmark::State& state)
{
    RunPeer(
        state, "sox -m" + Inputs("-v 1") + " -t raw -e signed -b 16 -r 22050 -c 2 - > /dev/null 2>&1", "sox failed");
}

// Real time on every side: the peers run in child processes, whose CPU
// time the benchmark's own clock does not see.
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Sox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Ffmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
