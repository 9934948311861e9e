/*
 * Turns a block of samples into a list of timed mouth shapes, and such lists into one shape code
 * per video frame. DecodeSound loads the recogniser on first use, and the static instance spares
 * later blocks that step until Dispose is called.
 */
#include "LipSincer.h"

#include "DataFile.h"
#include "Decoder.h"
#include "LipSyncConfigAdaptor.h"
#include "LipSyncEnc.h"

#include <cerrno>
#include <climits>
#include <stdexcept>

std::unique_ptr<LipSincer> LipSincer::sLipSincer;

LipSincer::LipSincer(LipSync::LipSyncConfigAdaptor& streams)
{
    LipSync::InitDecoder(streams);
}

LipSincer::~LipSincer() = default;

void LipSincer::Init(LipSync::LipSyncConfigAdaptor& streams)
{
    if (!sLipSincer)
        sLipSincer.reset(new LipSincer(streams));
}

void LipSincer::Dispose()
{
    sLipSincer.reset();
}

int LipSincer::DecodeSound(
    short* samples, unsigned long byteCount, std::vector<OneMouth_t>& times, CLipSyncProgressCallBack* progress)
{
    if (byteCount > static_cast<unsigned long>(INT_MAX))
        throw std::length_error("lip-sync block too large");
    errno = 0;
    LipSync::LipSyncConfigAdaptor streams;
    Init(streams);
    LipSync::DataFile observations;
    LipSync::LipSyncEnc(samples, static_cast<int>(byteCount), &observations);
    times.clear();
    int result = 0;
    // The observations and decoder data are released on both paths, so a failed block leaves
    // nothing for the next one.
    try {
        result = LipSync::MatchData(&observations, times, progress);
    } catch (...) {
        LipSync::SpClose(&observations);
        LipSync::DisposePLR();
        throw;
    }
    LipSync::SpClose(&observations);
    LipSync::DisposePLR();
    return result;
}

int64_t LipSincer::FrameOfTime(int64_t time, float framesPerSecond)
{
    return static_cast<int64_t>(static_cast<double>(time) * 1e-7 * static_cast<double>(framesPerSecond));
}

void LipSincer::TimeList2FrameList(
    const std::vector<OneMouth_t>& times, float framesPerSecond, std::vector<int>& frames, int64_t startTime)
{
    int64_t t = startTime;
    int code = 0;
    int64_t pendingStart = -1;
    int64_t pendingEnd = -1;
    // The entry that starts frames becomes pending; it is written once the
    // next entry shows that it keeps at least its first frame.
    for (const OneMouth_t& entry : times) {
        const int64_t s = FrameOfTime(t, framesPerSecond);
        t += entry.duration;
        const int64_t e = FrameOfTime(t, framesPerSecond);
        // 'A' is 65 and so becomes 1, and 'G' becomes 7; results of 9 or more turn into 0.
        int entryCode = entry.letter == 'X' ? 8 : entry.letter - 64;
        if (entryCode >= 9)
            entryCode = 0;
        if (s != pendingStart && e > 0 && pendingEnd > pendingStart)
            frames.insert(frames.end(), static_cast<std::size_t>(pendingEnd - pendingStart), code);
        code = entryCode;
        pendingStart = s;
        pendingEnd = e;
    }
    // The last entry has no successor to trigger its writing, so it is written here.
    if (pendingEnd > pendingStart)
        frames.insert(frames.end(), static_cast<std::size_t>(pendingEnd - pendingStart), code);
}
