#pragma once

// The 32 clips of five minutes each that the mixing and playback
// benchmarks share: in memory as sound uses and on disk as WAVE files for
// the command-line peers (removed at exit).
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "MMX_SoundWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace mix_clips {

namespace fs = std::filesystem;

inline constexpr uint32_t kRate = 22050;
inline constexpr int kClips = 32;
inline constexpr int kFps = 12;

inline int Seconds()
{
    const char* text = std::getenv("PELLAR_BENCH_SOUND_SECONDS");
    return text ? std::max(1, std::atoi(text)) : 300;
}

// Clip k is a sawtooth of its own pitch, so no two clips are alike.
inline std::vector<uint8_t> ClipImage(int k)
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

inline Fixture& TheFixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

} // namespace mix_clips
