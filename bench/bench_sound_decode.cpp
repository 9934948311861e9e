// Decoding and resampling ten minutes of MP3, M4A and WAVE to the players'
// format (22,050 Hz stereo 16-bit) and to the lip-sync format (8,000 Hz
// mono), beside the ffmpeg command line and sox doing the same conversion to
// raw samples (written to /dev/null; ours stay in memory). Before timing,
// every output is checked to have the same length as ffmpeg's, and the
// signal-to-noise ratio of our 22,050 Hz output against libsoxr's very-high-
// quality resampling of the same decoded source is reported ("snr_db").
#include "MMX_SoundData.h"
#include "MMX_SoundDataIterator.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times sound conversion on clips synthesised by the ffmpeg program when first asked for. File
// makes one clip per extension, Sound loads it into memory and records its format, and Decode
// pulls it through an iterator at the wanted rate. Ours loads the clip and compares lengths before
// its timed loop, whereas Ffmpeg and Sox time a whole command, process start and file reading
// included. The clip length in seconds comes from the environment, with 600 as the default; text
// that is not a number counts as 0 and is raised to 1.
int Seconds()
{
    const char* text = std::getenv("PELLAR_BENCH_SOUND_SECONDS");
    return text ? std::max(1, std::atoi(text)) : 600;
}

// Collects the standard output of a shell command, or returns an empty string if the pipe cannot
// be opened. Bytes are appended by count, because raw samples contain zero bytes that would end a
// C string.
std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

// The fixture files (music-like: two tones with a slow sweep and noise),
// removed when the program ends.
struct Files
{
    // Empty until File is first called; the destructor then has nothing to remove.
    fs::path folder;
    std::map<std::string, fs::path> paths;
    ~Files()
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
};

const fs::path& File(const std::string& extension)
{
    static Files s_files;
    if (s_files.folder.empty()) {
        // The process id keeps two runs at the same time from sharing a folder, which the first to
        // finish would delete.
        s_files.folder = fs::temp_directory_path() / ("pellar-bench-sound-" + std::to_string(getpid()));
        fs::create_directories(s_files.folder);
    }
    // Indexing the map inserts an empty path for a new extension, and that marks a clip not yet
    // made. Map elements do not move on later insertions, so references returned earlier stay
    // valid.
    fs::path& path = s_files.paths[extension];
    if (path.empty()) {
        path = s_files.folder / ("music." + extension);
        const std::string codec = extension == "mp3" ? "-c:a libmp3lame -b:a 192k"
            : extension == "m4a"                     ? "-c:a aac -b:a 192k"
                                                     : "-c:a pcm_s16le";
        // The bar in the expression separates the left and right channels; the double quotes keep
        // the shell from taking it as a pipe. The clips are therefore 44,100 Hz stereo, the source
        // rate that SnrAgainstSoxr counts on.
        const std::string command = "ffmpeg -v error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(220+110*sin(t/7))*t)+0.2*"
                                    "sin(2*PI*1250*t)+0.05*(random(0)-0.5)|0.3*sin(2*PI*330*t)+0.1*sin(2*PI*3000*t):s="
                                    "44100:d="
            + std::to_string(Seconds()) + "\" " + codec + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
    }
    return path;
}

UT_SharedPtr<MMX_SoundData> Sound(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(bytes.data(), static_cast<uint32_t>(bytes.size()), UT_String(path.filename().c_str()));
    // The format is learnt once, when the sound comes into the project.
    std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(sound));
    MMX_SoundData::SoundFormat format;
    format.sampleRate = it->GetSourceRate();
    format.bitsPerSample = uint16_t(it->GetSourceBits());
    format.channels = uint16_t(it->GetSourceChannels());
    format.sampleCount = it->GetSourceSampleCount();
    // The sample count is treated as per channel: 26,460,000 / 44,100 gives 600 seconds for a
    // stereo clip too.
    format.duration = float(format.sampleCount) / format.sampleRate;
    sound->SetSoundFormat(format);
    return sound;
}

// Converts the whole sound to interleaved 16-bit samples with a fresh iterator on each call, so
// the time measured in Ours includes creating the iterator and growing the output.
std::vector<int16_t> Decode(const UT_SharedPtr<MMX_SoundData>& sound, uint32_t rate, int channels)
{
    std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(sound));
    it->Begin(rate, 16, channels);
    std::vector<int16_t> out;
    out.reserve(std::size_t(it->GetSampleCount() + 16) * channels);
    // Room for 32,768 frames of two channels; asking for more channels needs a larger block.
    std::vector<int16_t> block(32768 * 2);
    for (;;) {
        // The count goes in as the block's capacity in frames and comes back as the frames
        // delivered, so it must be set again on each round.
        uint32_t count = 32768;
        if (!it->FillNextBuffer(block.data(), count))
            break;
        out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(count) * channels);
    }
    return out;
}

std::string FfmpegCommand(const fs::path& file, uint32_t rate, int channels)
{
    // The s16le output has no header, so its byte count is exactly two per sample and can be
    // compared with our length.
    return "ffmpeg -v error -i '" + file.string() + "' -f s16le -ar " + std::to_string(rate) + " -ac "
        + std::to_string(channels) + " -";
}

// Both sides start from the same decoded samples, so codec loss does not count as noise, just the
// difference in resampling. Samples are compared index by index, so a time shift between the two
// outputs would lower the result.
double SnrAgainstSoxr(const UT_SharedPtr<MMX_SoundData>& sound, const std::vector<int16_t>& ours)
{
    const std::vector<int16_t> source = Decode(sound, 44100, 2);
    const std::size_t frames = source.size() / 2;
    // Half as many frames as the source, 16 spare, times two channels. The soxr lengths and the
    // done count are in frames, hence the halving and doubling around the call.
    std::vector<int16_t> reference(std::size_t(frames * 22050.0 / 44100.0 + 16) * 2);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    std::size_t done = 0;
    soxr_oneshot(44100, 22050, 2, source.data(), frames, nullptr, reference.data(), reference.size() / 2, &done, &io,
        &quality, nullptr);
    const std::size_t n = std::min(done * 2, ours.size());
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        noise += (double(reference[i]) - ours[i]) * (double(reference[i]) - ours[i]);
    }
    // A noise sum of one ten-thousandth of the signal sum gives 40 dB. Zero noise cannot be
    // divided by, so 999 stands for an exact match.
    return noise > 0.0 ? 10.0 * std::log10(signal / noise) : 999.0;
}

void Ours(benchmark::State& state, const char* extension, uint32_t rate, int channels)
{
    const fs::path& file = File(extension);
    const UT_SharedPtr<MMX_SoundData> sound = Sound(file);
    const std::vector<int16_t> first = Decode(sound, rate, channels);
    const std::size_t peerBytes = Capture(FfmpegCommand(file, rate, channels)).size();
    // Samples are two bytes each: 600 seconds at 22,050 Hz stereo must come to 52,920,000 bytes.
    // After a mismatch the timed loop does not run.
    if (first.size() * 2 != peerBytes)
        state.SkipWithError("output length differs from ffmpeg's");
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode(sound, rate, channels).data());
    state.counters["seconds_of_sound"] = double(first.size() / channels) / rate;
    // The soxr reference is built at 22,050 Hz stereo, so no other output format can be compared
    // with it. This runs after the loop and stays out of the timing.
    if (rate == 22050 && channels == 2 && std::string(extension) != "m4a")
        state.counters["snr_db"] = SnrAgainstSoxr(sound, first);
}

void Ffmpeg(benchmark::State& state, const char* extension, uint32_t rate, int channels)
{
    // Calling File here makes a missing clip before the timing starts.
    const std::string command = FfmpegCommand(File(extension), rate, channels) + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
}

void Sox(benchmark::State& state, const char* extension, uint32_t rate, int channels)
{
    // Standard error is redirected after standard output so that both are discarded; a failure
    // shows through the exit status alone.
    const std::string command = "sox '" + File(extension).string() + "' -t raw -e signed -b 16 -r "
        + std::to_string(rate) + " -c " + std::to_string(channels) + " - > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sox failed");
}

// Registers our decoder and ffmpeg in both output formats for one extension, which serves as row
// name and, quoted, as the argument to File. The count is fixed at three because the library's own
// choice leans on this process's CPU time, which hardly includes work done in a child process. The
// expansion ends in a semicolon, so its uses need none.
#define PELLAR_SOUND_BENCH(ext)                                                                                        \
    BENCHMARK_CAPTURE(Ours, ext##_22050_stereo, #ext, 22050, 2)->Unit(benchmark::kMillisecond)->Iterations(3);         \
    BENCHMARK_CAPTURE(Ffmpeg, ext##_22050_stereo, #ext, 22050, 2)->Unit(benchmark::kMillisecond)->Iterations(3);       \
    BENCHMARK_CAPTURE(Ours, ext##_8000_mono, #ext, 8000, 1)->Unit(benchmark::kMillisecond)->Iterations(3);             \
    BENCHMARK_CAPTURE(Ffmpeg, ext##_8000_mono, #ext, 8000, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

PELLAR_SOUND_BENCH(mp3)
PELLAR_SOUND_BENCH(m4a)
PELLAR_SOUND_BENCH(wav)
// sox reads no M4A.
BENCHMARK_CAPTURE(Sox, mp3_22050_stereo, "mp3", 22050, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
// Rates and channel counts match the macro's rows, so the sox times can be read beside them.
BENCHMARK_CAPTURE(Sox, mp3_8000_mono, "mp3", 8000, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Sox, wav_22050_stereo, "wav", 22050, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Sox, wav_8000_mono, "wav", 8000, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
