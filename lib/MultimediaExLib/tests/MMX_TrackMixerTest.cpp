/*
 * Places short constant or ramp sounds on scene frames, runs them through the two track mixers and
 * checks the delivered samples against positions worked out by hand. Constant sounds show when a
 * clip starts, ends or overlaps another; ramps show which part of a clip is playing. Each mixer is
 * used in the same order: AddBuffers, optionally SetStopFrame, then Begin, and only then fills,
 * seeks or triggered frames. The sound track mixer runs along the scene by itself, while the frame
 * track mixer sounds clips as frames are announced to it. The last case does the announcing and
 * the filling on two threads.
 */
#include "MMX_FrameTrackDataIterator.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MMX_SoundWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Together these make a scene frame 1837.5 output frames long, so odd scene frames begin between
// two output frames and bring out the rounding.
constexpr uint32_t kRate = 22050;
constexpr int kFps = 12;

// Entries as the scene model gathers them; the mixers take any collection
// with these fields.
struct PlacedClip
{
    // Added to both ends of the span: a clip on frame 3 with offset 2 sounds from scene frame 5.
    int32_t m_frameOffset = 0;
    uint32_t m_startFrame = 0;
    uint32_t m_endFrame = 0;
    // Not owned; the fixture's m_buffers keeps the clip alive.
    const MMX_SoundBuffer* m_buffer = nullptr;
};

// Wraps the samples in a WAVE image and imports that, so the mixers get sounds through the normal
// decoding path. The image has two channels whatever is passed, so `samples` must hold at least
// frames * 2 * bits / 8 bytes.
UT_SharedPtr<MMX_SoundData> SoundOf(
    const std::vector<uint8_t>& samples, int bits, uint32_t frames, const std::string& name = "clip.wav")
{
    MMX_SoundWriter writer(false, kRate, bits, 2);
    writer.AddSamples(samples.data(), frames);
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(data, length, UT_String(name.c_str()));
    return sound;
}

// Stereo 16-bit frames: every sample `value`, or, for a ramp, frame i
// holds i mod 30000 so that every frame tells where it came from.
UT_SharedPtr<MMX_SoundData> Sound16(uint32_t frames, int16_t value, bool ramp = false)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t v = ramp ? int16_t(i % 30000) : value;
        samples.insert(samples.end(), {v, v});
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    return SoundOf(std::vector<uint8_t>(bytes, bytes + samples.size() * 2), 16, frames);
}

// The samples are unsigned with silence at 128, so a value of 200 means +72 and 20 means -108.
UT_SharedPtr<MMX_SoundData> Sound8(uint32_t frames, uint8_t value)
{
    return SoundOf(std::vector<uint8_t>(std::size_t(frames) * 2, value), 8, frames);
}

// Holds the placed clips and the helpers that drain a mixer. A test that loops over cases clears
// only m_col; the buffers of earlier cases stay in m_buffers until the test ends.
class MMXTrackMixerTest : public ::testing::Test
{
protected:
    // A clip over the whole sound (repeated `loops` times), placed on scene
    // frames first .. last - 1 shifted by `offset`.
    void Place(UT_SharedPtr<MMX_SoundData> sound, uint32_t first, uint32_t last, int32_t offset = 0, uint32_t loops = 1)
    {
        auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
        MMX_SoundBufferDesc desc;
        // In seconds, the full length of the sounds that Tone and Ramp make.
        desc.m_outPoint = 3.0f;
        desc.m_startFrame = first;
        desc.m_endFrame = last;
        desc.m_loopCount = loops;
        buffer->SetProperties(desc);
        // The raw pointer is taken before the move below empties `buffer`; the clip itself stays
        // at the same address.
        m_col.push_back(PlacedClip {offset, first, last, buffer.get()});
        m_buffers.push_back(std::move(buffer));
    }
    UT_SharedPtr<MMX_SoundData> Tone(int16_t value) { return Sound16(3 * kRate, value); }
    UT_SharedPtr<MMX_SoundData> Ramp() { return Sound16(3 * kRate, 0, true); }

    // Every left sample a mixer delivers, block by block, until it returns
    // false.
    template <class Mixer> std::vector<int16_t> Drain(Mixer& mixer, uint32_t block = 1000)
    {
        std::vector<int16_t> left;
        std::vector<int16_t> buffer(2 * block);
        uint32_t count = block;
        while (mixer.FillNextBuffer(buffer.data(), count)) {
            for (uint32_t i = 0; i < count; ++i)
                left.push_back(buffer[2 * i]);
            // The call overwrites count with what it delivered, so the full request is restored
            // each time; otherwise one short block would shrink all later ones.
            count = block;
        }
        return left;
    }
    // Makes a single call and returns the left samples of as many frames as the mixer reports,
    // even when the call returns false; `result` receives that return value.
    template <class Mixer> std::vector<int16_t> Fill(Mixer& mixer, uint32_t frames, bool* result = nullptr)
    {
        std::vector<int16_t> buffer(2 * frames);
        uint32_t count = frames;
        const bool filled = mixer.FillNextBuffer(buffer.data(), count);
        if (result)
            *result = filled;
        std::vector<int16_t> left;
        for (uint32_t i = 0; i < count; ++i)
            left.push_back(buffer[2 * i]);
        return left;
    }
    // An entirely silent block gives its own size, so a result equal to the requested length
    // proves both full delivery and silence.
    static std::size_t FirstSound(const std::vector<int16_t>& left)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0)
                return i;
        return left.size();
    }

    std::vector<std::unique_ptr<MMX_SoundBuffer>> m_buffers;
    std::vector<PlacedClip> m_col;
};

} // namespace

TEST(MMXTrackMixing, SumsClipAtTheSampleLimits)
{
    struct Case
    {
        int bits;
        int a;
        int b;
        int expected;
    };
    // 16-bit sums are held to the sample range. 8-bit sums are taken around 128: 200 + 200 is 72 +
    // 72 = 144, held to 127, thus 255; 100 + 100 is -28 - 28 = -56, thus 72. Mixing with 128
    // leaves the other value unchanged.
    const Case cases[] = {
        {16, 20000, 20000, 32767},
        {16, -20000, -20000, -32768},
        {16, 32767, 1, 32767},
        {16, 1000, -250, 750},
        {8, 200, 200, 255},
        {8, 100, 100, 72},
        {8, 0, 0, 0},
        {8, 128, 0, 0},
        {8, 128, 255, 255},
        {8, 128, 77, 77},
    };
    for (const Case& c : cases) {
        if (c.bits == 16) {
            int16_t out[2] = {int16_t(c.a), int16_t(c.a)};
            const int16_t clip[2] = {int16_t(c.b), int16_t(c.b)};
            MMX_TrackMixer::MixBlock(out, clip, 1, 16, 2);
            // Checks the right sample, which shows that one frame covers both channels.
            EXPECT_EQ(out[1], c.expected) << c.a << " + " << c.b;
        } else {
            uint8_t out[1] = {uint8_t(c.a)};
            const uint8_t clip[1] = {uint8_t(c.b)};
            MMX_TrackMixer::MixBlock(out, clip, 1, 8, 1);
            EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b << " (8-bit)";
        }
    }
}

// At 22050 Hz and 12 frames per second a scene frame lasts 1837.5 output
// frames; a clip sounds from the first output frame of its key.
TEST_F(MMXTrackMixerTest, ClipsStartOnTheFirstOutputFrameOfTheirKey)
{
    const struct
    {
        uint32_t first;
        int32_t offset;
        // Rounded up from frame * 1837.5: frame 1 gives 1838 and frame 5 gives 9188. The last two
        // cases reach frame 5 through the offset, from either side.
        std::size_t sample;
    } cases[] = {{0, 0, 0}, {1, 0, 1838}, {5, 0, 9188}, {3, 2, 9188}, {7, -2, 9188}};
    for (const auto& c : cases) {
        m_col.clear();
        Place(Tone(1000), c.first, c.first + 3, c.offset);
        MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
        mixer.AddBuffers(m_col);
        // Comes after AddBuffers, which itself leaves the stop frame at the end of the clips.
        mixer.SetStopFrame(12);
        mixer.Begin(kRate, 16, 2);
        const auto left = Drain(mixer, 4000);
        EXPECT_EQ(FirstSound(left), c.sample) << "clip on frame " << c.first << " shifted by " << c.offset;
        EXPECT_EQ(left.size(), kRate) << "twelve frames last one second";
    }
}

TEST_F(MMXTrackMixerTest, OverlappingClipsMixAndClipIn16And8Bits)
{
    Place(Tone(20000), 0, 2);
    Place(Tone(20000), 1, 3);
    Place(Tone(-5000), 2, 3);
    MMX_SoundTrackDataIterator mixer(false, kRate, 16, 2, kFps);
    EXPECT_EQ(mixer.AddBuffers(m_col), 3);
    mixer.Begin(kRate, 16, 2);
    const auto left = Drain(mixer);
    // Three scene frames last 5512.5 output frames, rounded up.
    ASSERT_EQ(left.size(), 5513u);
    EXPECT_EQ(left[0], 20000);
    // The second clip joins here: 20000 + 20000 is held to 32767.
    EXPECT_EQ(left[1838], 32767);
    EXPECT_EQ(left[3674], 32767);
    // The first clip is cut by its frame limit (2 frames, 3675 output frames).
    EXPECT_EQ(left[3675], 15000);

    m_col.clear();
    Place(Sound8(kRate, 200), 0, 2);
    Place(Sound8(kRate, 200), 0, 2);
    Place(Sound8(kRate, 20), 1, 2);
    MMX_SoundTrackDataIterator mixer8(true, kRate, 8, 2, kFps);
    mixer8.AddBuffers(m_col);
    mixer8.Begin(kRate, 8, 2);
    std::vector<uint8_t> block(2 * 4000);
    uint32_t count = 4000;
    ASSERT_TRUE(mixer8.FillNextBuffer(block.data(), count));
    // Two scene frames end the output, so a request for 4000 comes back short.
    ASSERT_EQ(count, 3675u);
    EXPECT_EQ(block[0], 255);
    // Limiting happens as each clip is added, not on the final total: 72 + 72 is held to 127, then
    // 127 - 108 = 19 gives 147. Limiting only at the end would give 72 + 72 - 108 = 36, or 164.
    EXPECT_EQ(block[2 * 1838], 147) << "255 then less 108";
}

TEST_F(MMXTrackMixerTest, ContinuousMixerDeliversSilenceUpToTheStopFrame)
{
    Place(Tone(1000), 2, 3);
    MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
    mixer.AddBuffers(m_col);
    mixer.SetStopFrame(5);
    mixer.Begin(kRate, 16, 2);
    // A marker value: the later call that returns true must still leave it alone.
    uint32_t frame = 77;
    EXPECT_FALSE(mixer.GetNextInterrestingFrame(frame)) << "still on frame 0";
    bool filled = false;
    // 2000 output frames end inside scene frame 1, short of the clip's start at 3675, so the whole
    // block is silent.
    EXPECT_EQ(FirstSound(Fill(mixer, 2000, &filled)), 2000u);
    EXPECT_TRUE(filled) << "silence before the clip";
    EXPECT_TRUE(mixer.GetNextInterrestingFrame(frame));
    EXPECT_EQ(frame, 77u);
    // The stop frame falls at 5 * 1837.5 = 9187.5, rounded up; two silent scene frames follow the
    // clip before the output ends.
    EXPECT_EQ(Drain(mixer).size(), 9188u - 2000u);
    EXPECT_EQ(mixer.GetCurrentFrame(), 5);
    EXPECT_FALSE(mixer.GetNextInterrestingFrame(frame));
    uint32_t count = 100;
    int16_t block[200];
    EXPECT_FALSE(mixer.FillNextBuffer(block, count));
    EXPECT_EQ(count, 0u);
}

TEST_F(MMXTrackMixerTest, StopFrameEndsTheOutputEarly)
{
    Place(Tone(1000), 0, 20);
    MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
    EXPECT_EQ(mixer.AddBuffers(m_col), 20);
    EXPECT_EQ(mixer.GetStopFrame(), 20);
    mixer.SetStopFrame(4);
    mixer.Begin(kRate, 16, 2);
    // 4 * 1837.5 frames, in blocks of 3000, 3000 and 1350.
    EXPECT_EQ(Drain(mixer, 3000).size(), 7350u);
    // A restarted mixer plays again.
    mixer.Begin(kRate, 16, 2);
    EXPECT_EQ(Drain(mixer, 3000).size(), 7350u);
}

// An exporter that writes only where sound is skips from one clip to the
// next.
TEST_F(MMXTrackMixerTest, NonContinuousMixerReportsSilenceAndTheNextClip)
{
    Place(Tone(1000), 10, 11);
    MMX_SoundTrackDataIterator mixer(false, kRate, 16, 2, kFps);
    mixer.AddBuffers(m_col);
    mixer.Begin(kRate, 16, 2);
    bool filled = true;
    Fill(mixer, 1000, &filled);
    // False means a gap at this position, not the end of the track; the caller asks for the next
    // clip's frame and seeks there to go on.
    EXPECT_FALSE(filled);
    uint32_t frame = 0;
    ASSERT_TRUE(mixer.GetNextInterrestingFrame(frame));
    EXPECT_EQ(frame, 10u);
    mixer.SeekToFrame(frame);
    const auto left = Fill(mixer, 1000, &filled);
    EXPECT_TRUE(filled);
    EXPECT_EQ(FirstSound(left), 0u);
    // The clip spans output frames 18375 up to 20213, which is 1838 frames, and 1000 of them were
    // taken above.
    EXPECT_EQ(Drain(mixer).size(), 838u);
    EXPECT_FALSE(mixer.GetNextInterrestingFrame(frame));
}

// Seeking resumes a clip part-way through when it sounds at the target; a
// clip starting exactly there starts from its beginning.
TEST_F(MMXTrackMixerTest, SeekingResumesClipsPartWay)
{
    const struct
    {
        uint32_t first;
        int32_t offset;
        bool byFrame;
        uint32_t target;
        // The ramp position expected at the target. A resumed clip counts from its start rounded
        // down, so seeking to 5000 in a clip on frame 1 gives 5000 - 1837 = 3163. Sample 1838 is
        // that clip's first output frame, so it begins at 0 rather than resuming at 1838 - 1837 =
        // 1.
        int64_t expected;
    } cases[] = {
        {2, 0, true, 4, int64_t(4.0 / kFps * kRate) - 3675},
        {0, -3, true, 1, 7350},
        {4, 0, true, 4, 0},
        {1, 0, false, 5000, 5000 - 1837},
        {1, 0, false, 1838, 0},
    };
    for (const auto& c : cases) {
        m_col.clear();
        Place(Ramp(), c.first, c.first + 8, c.offset);
        MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
        mixer.AddBuffers(m_col);
        mixer.Begin(kRate, 16, 2);
        if (c.byFrame)
            mixer.SeekToFrame(c.target);
        else
            mixer.Seek(c.target);
        const auto left = Fill(mixer, 10);
        ASSERT_FALSE(left.empty());
        // The sixth frame is compared, so the ramp must also run on without a break after the
        // seek.
        EXPECT_EQ(left[5], c.expected + 5)
            << "clip on " << c.first << c.offset << (c.byFrame ? " to frame " : " to ") << c.target;
    }
}

// Positions far into a long scene pass 32 bits on the way (frame x rate).
TEST_F(MMXTrackMixerTest, LongScenesAreCountedIn64Bits)
{
    // The 10000 scene frames last about 833 seconds, far longer than the 3-second ramp, so the
    // clip has to repeat; 100000 loops are more than enough.
    Place(Ramp(), 250000, 260000, 0, 100000);
    MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
    EXPECT_EQ(mixer.AddBuffers(m_col), 260000);
    mixer.Begin(kRate, 16, 2);
    // 260000 * 22050 is 5733000000, beyond 32 bits, though the quotient 477750000 fits again.
    EXPECT_EQ(mixer.GetLength(), 260000ull * kRate / kFps);
    EXPECT_EQ(mixer.GetSampleCount(), 477750000u);
    mixer.SeekToFrame(250001);
    // The target is 459376837.5 rounded down and the clip starts at 459375000, so the offset is
    // 1837, still within the first loop and below the ramp's wrap at 30000.
    const uint64_t offset = uint64_t(250001.0 / kFps * kRate) - 250000ull * kRate / kFps;
    const auto left = Fill(mixer, 10);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0], int16_t(offset % (3 * kRate) % 30000));
}

TEST_F(MMXTrackMixerTest, UndecodableClipMakesBeginThrow)
{
    // The image is an ordinary one-frame WAVE; the file name is what sets this sound apart.
    // AddBuffers accepts it, and the failure surfaces in Begin for both mixers.
    Place(SoundOf({1, 2, 3, 4}, 16, 1, "notes.txt"), 0, 2);
    MMX_SoundTrackDataIterator mixer(true, kRate, 16, 2, kFps);
    mixer.AddBuffers(m_col);
    EXPECT_THROW(mixer.Begin(kRate, 16, 2), std::runtime_error);
    MMX_FrameTrackDataIterator frames(kRate, 16, 2, kFps);
    frames.AddBuffers(m_col);
    EXPECT_THROW(frames.Begin(kRate, 16, 2), std::runtime_error);
}

TEST_F(MMXTrackMixerTest, TriggeredFramesStartRestartAndResumeClips)
{
    Place(Ramp(), 10, 20);
    Place(Ramp(), 0, 20);
    MMX_FrameTrackDataIterator mixer(kRate, 16, 2, kFps);
    EXPECT_EQ(mixer.AddBuffers(m_col), 20);
    mixer.Begin(kRate, 16, 2);
    bool filled = false;
    auto left = Fill(mixer, 300, &filled);
    EXPECT_TRUE(filled);
    EXPECT_EQ(left.size(), 300u) << "silence, never an end";
    EXPECT_EQ(FirstSound(left), 300u) << "nothing sounds before a frame is shown";

    mixer.TriggerFrame(10);
    // Exactly 499 means that only the clip keyed on frame 10 sounds; the one on frame 0 also spans
    // this frame, but is not brought in by this trigger.
    EXPECT_EQ(Fill(mixer, 500)[499], 499);
    mixer.TriggerFrame(10);
    EXPECT_EQ(Fill(mixer, 500)[0], 0) << "the same frame again restarts its clips";

    // Back to frame 3: the clip on frame 0 resumes where frame 3 starts; the
    // one on frame 10 is silent.
    mixer.TriggerFrame(3);
    // 3 * 1837.5 = 5512.5, rounded down.
    EXPECT_EQ(Fill(mixer, 10)[0], 5512);

    // Forward again: clips whose span has ended stop at once.
    mixer.TriggerFrame(20);
    EXPECT_EQ(FirstSound(Fill(mixer, 100)), 100u);

    // Seeking judges the frame after the sample's and resumes part-way.
    mixer.Seek(uint32_t(20000));
    left = Fill(mixer, 10);
    // Sample 20000 lies in scene frame 10, so frame 11 is judged and both clips span it. The one
    // on frame 10 began at 18375 and is 1625 in; the other is 20000 in, and the sum is 21625.
    EXPECT_EQ(left[0], int16_t((20000 - 18375) + 20000 % 30000)) << "both clips sound";
}

// The timeline announces frames on the main thread while the streaming
// thread fills; neither may see the other's half-done change.
TEST_F(MMXTrackMixerTest, TriggeringWhileAnotherThreadFillsIsSafe)
{
    // Clips of one frame end within a few fills, so both threads keep
    // changing the set of sounding clips.
    for (uint32_t first = 0; first < 8; ++first)
        Place(Ramp(), first, first + 1);
    MMX_FrameTrackDataIterator mixer(kRate, 16, 2, kFps);
    mixer.AddBuffers(m_col);
    // Must be finished before the filler thread starts pulling blocks.
    mixer.Begin(kRate, 16, 2);
    std::atomic<bool> done { false };
    std::thread filler([&] {
        std::vector<int16_t> block(2 * 64);
        while (!done) {
            uint32_t count = 64;
            mixer.FillNextBuffer(block.data(), count);
        }
    });
    // Frame 8 has no clip, so every round passes through silence and then jumps back to frame 0,
    // mixing forward steps with backward ones.
    for (uint32_t i = 0; i < 20000; ++i)
        mixer.TriggerFrame(i % 9);
    // Has to precede the join: the filler ignores the fill's return value and loops until this
    // flag is set.
    done = true;
    filler.join();
    // No sample values are checked; getting here means both threads ran to their end.
    SUCCEED();
}
