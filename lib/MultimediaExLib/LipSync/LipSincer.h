#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CLipSyncProgressCallBack;

namespace LipSync {
class LipSyncConfigAdaptor;
}

// The entry of the recogniser for one block of sound. Its single instance
// marks that the models, network and bigram are loaded for the current
// computation; the computation's arena must outlive it.
class LipSincer
{
public:
    // One entry of a time list: a mouth letter ('A' ... 'G', 'X') and its
    // duration in units of 100 ns. Entries follow one another without gaps.
    struct OneMouth_t
    {
        int32_t letter;
        int32_t duration;
    };

    // Analysis rate of the recogniser and the samples of one block (16 s).
    static constexpr uint32_t kSampleRate = 8000;
    static constexpr uint32_t kBlockSamples = 128000;
    // Time units (100 ns) of one sample at the analysis rate.
    static constexpr int64_t kUnitsPerSample = 10000000 / kSampleRate;

    ~LipSincer();
    LipSincer(const LipSincer&) = delete;
    LipSincer& operator=(const LipSincer&) = delete;

    // Loads the recogniser from `streams` unless it is loaded already.
    static void Init(LipSync::LipSyncConfigAdaptor& streams);
    // Forgets the loaded recogniser; the next block loads it again.
    static void Dispose();
    static bool IsInitialised() { return sLipSincer != nullptr; }

    // Recognises byteCount / 2 samples at 8000 Hz into `times`. Returns 0
    // when the block was analysed to its end, -1 when `progress` (may be
    // null) asked to cancel.
    static int DecodeSound(
        short* samples, unsigned long byteCount, std::vector<OneMouth_t>& times, CLipSyncProgressCallBack* progress);

    // Appends to `frames` the shape code (1 to 7 for A to G, 8 for X) of each
    // frame covered by `times`, whose first entry starts at `startTime`
    // (100 ns units from the start of the clip). Each entry covers the frames
    // from floor(start x fps) up to, not including, floor(end x fps); an
    // entry starting in the same frame as the next one gives way to it.
    // Flooring absolute times rather than times within a block keeps the
    // blocks of a long clip from drifting ahead of the picture.
    static void TimeList2FrameList(
        const std::vector<OneMouth_t>& times, float framesPerSecond, std::vector<int>& frames, int64_t startTime = 0);
    // The frame holding the time `time` (100 ns units) at `framesPerSecond`.
    static int64_t FrameOfTime(int64_t time, float framesPerSecond);

private:
    explicit LipSincer(LipSync::LipSyncConfigAdaptor& streams);

    static std::unique_ptr<LipSincer> sLipSincer;
};
