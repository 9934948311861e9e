// The streaming thread's share of one processor while a player plays the
// 32 enveloped clips of the mixing benchmark in real time: on PortAudio
// over a private JACK server (dummy driver, paced like a sound card) when
// one can start, else on the in-process device moved at the real pace.
// There is no peer: the figure says how much of a core playback takes.
// Counters: stream_cpu_share (CPU time of the thread / wall time),
// process_cpu_share (every thread, the device's included) and
// played_seconds, checked against the wall time.
#include "MMX_JackServer.h"
#include "MMX_PortAudioOutput.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundPlayerCarbon.h"
#include "MMX_SoundPlayerTestSupport.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MixClips.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace mix_clips;

double PlaySeconds()
{
    const char* text = std::getenv("PELLAR_BENCH_PLAY_SECONDS");
    return text ? std::max(0.5, std::atof(text)) : 10.0;
}

// Nanoseconds the named thread of this process has run: the scheduler's
// exact figure, else the tick count of its stat record.
int64_t ThreadCpuNanoseconds(const std::string& name)
{
    int64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        if (taskName != name)
            continue;
        std::ifstream schedstat(task.path() / "schedstat");
        int64_t ns = 0;
        if (schedstat >> ns) {
            total += ns;
            continue;
        }
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        int64_t utime = 0;
        int64_t stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoll(field);
            if (i == 15)
                stime = std::stoll(field);
        }
        total += (utime + stime) * (1000000000 / sysconf(_SC_CLK_TCK));
    }
    return total;
}

int64_t ProcessCpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One server for the program, also over repetitions: PortAudio's client
// stays with the first server it found.
mmx_test::JackServer& TheJackServer()
{
    static mmx_test::JackServer s_server;
    return s_server;
}

void StreamingThreadCpuShare(benchmark::State& state)
{
    TheFixture();
    const mmx_test::JackServer& jack = TheJackServer();
    const bool onJack = jack.IsReady();
    if (onJack)
        MMX_SoundPlayer::SetAudioOutputFactory(
            [] { return std::make_unique<MMX_PortAudioOutput>(MMX_PortAudioOutput::Host::Jack); });
    else
        MMX_SoundPlayer::SetAudioOutputFactory([] { return std::make_unique<mmx_test::RunningFakeOutput>(true); });
    const double seconds = std::min(PlaySeconds(), double(Seconds()) - 0.5);
    for (auto _ : state) {
        auto* mixer = new MMX_SoundTrackDataIterator(true, kRate, 16, 2, kFps);
        mixer->AddBuffers(TheFixture().entries);
        std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(mixer));
        const int64_t cpuBefore = ProcessCpuNanoseconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        player->Play();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const int64_t streamCpu = ThreadCpuNanoseconds(MMX_SoundPlayerCarbon::kStreamingThreadName);
        const double played = player->GetCurrentPlayTime();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const int64_t processCpu = ProcessCpuNanoseconds() - cpuBefore;
        player.reset();
        if (played < 0.5 * wall)
            state.SkipWithError("playback fell behind the clock");
        state.counters["stream_cpu_share"] = double(streamCpu) / 1e9 / wall;
        state.counters["process_cpu_share"] = double(processCpu) / 1e9 / wall;
        state.counters["played_seconds"] = played;
        state.counters["on_jack"] = onJack ? 1 : 0;
    }
    MMX_SoundPlayer::SetAudioOutputFactory(nullptr);
}

BENCHMARK(StreamingThreadCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Playback needs seconds of sound, not the mixing benchmark's minutes.
    setenv("PELLAR_BENCH_SOUND_SECONDS", "30", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
