/*
 * Checks the path from a sound cell to its stored mouth codes, one per picture frame. The helpers
 * synthesise tone bursts, wrap them as a wave file and put them in a cell; CoreLipSyncCompute then
 * analyses the cells in blocks of 16 s. Some tests use the built-in recogniser, others pass in a
 * loudness detector whose result can be worked out by hand. RecordingProgress keeps the order of
 * the progress calls and can cancel, so the tests also cover what is kept, cleared or reported
 * when a computation stops early.
 */
#include "LipSyncAlgorithm.h"
#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundTestSupport.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSync/LipSyncException.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundWriter.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The detector below relies on this rate: 80 samples are 10 ms.
constexpr uint32_t kRate = 8000;

// Every call in order, as "SetMax(1598)" and so on; StepTo calls are only
// counted. Cancels at the first StepTo of block `cancelBlock` (from 0).
class RecordingProgress : public CLipSyncProgressCallBack
{
public:
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    void SetBuffNumber(int count) override { calls.push_back("SetBuffNumber(" + std::to_string(count) + ")"); }
    void SetMax(int steps) override
    {
        calls.push_back("SetMax(" + std::to_string(steps) + ")");
        // Each SetMax opens a block, so the first one moves the count from -1 to 0. With
        // cancelBlock left at -1 nothing is cancelled from then on.
        ++block;
    }
    bool StepTo(int step) override
    {
        ++steps;
        lastStep = step;
        return block != cancelBlock;
    }

    std::vector<std::string> calls;
    int block = -1;
    int cancelBlock = -1;
    int steps = 0;
    int lastStep = 0;
};

using as_sound_test::RecordingHandler;

std::vector<uint8_t> WaveImage(const std::vector<int16_t>& samples)
{
    MMX_SoundWriter writer(false, kRate, 16, 1);
    // The length is passed in samples, not bytes. The finished image is copied out below because
    // the writer ends with this function.
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), static_cast<uint32_t>(samples.size()));
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    return std::vector<uint8_t>(data, data + length);
}

// A cell playing `bytes` (a file called `name`) whole from `startFrame`.
std::unique_ptr<AS_DopeSheetSoundCell> Cell(
    const std::vector<uint8_t>& bytes, float seconds, uint32_t startFrame, const char* name = "clip.wav")
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(bytes.data(), static_cast<uint32_t>(bytes.size()), UT_String(name));
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    buffer->m_inPoint = 0.0f;
    buffer->m_outPoint = seconds;
    buffer->m_startFrame = startFrame;
    // The end lies far beyond the longest clip here (64 s at 24 fps is 1536 frames), so that it
    // does not cut the sound short.
    buffer->m_endFrame = startFrame + 100000;
    return std::make_unique<AS_DopeSheetSoundCell>(std::move(buffer));
}

// Tone bursts of `burst` seconds every `period` seconds, the first at
// `first`; silence between.
std::vector<int16_t> Bursts(double seconds, double first, double period, double burst)
{
    std::vector<int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Adding a period keeps the argument of fmod from going negative before the first burst.
        // The wrapped phase could then fall inside a burst, as with first 1.8, period 2 and t = 0,
        // which gives 0.2; the test of t against first rules that out.
        const double phase = std::fmod(t - first + period, period);
        if (t >= first && phase < burst)
            samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
    }
    return samples;
}

std::unique_ptr<AS_DopeSheetSoundCell> BurstCell(double seconds, uint32_t startFrame = 0)
{
    // Loud from 0.5 to 1.1 s, 2.5 to 3.1 s and so on, so a clip of 2 s holds one burst.
    return Cell(WaveImage(Bursts(seconds, 0.5, 2.0, 0.6)), static_cast<float>(seconds), startFrame);
}

// Stands in for the recogniser with a loudness detector, so that tests of
// the driver do not rest on the models: each 10 ms analysis frame (as many
// as the front end makes of the block) is 'A' when loud and 'X' when quiet.
int LoudnessRecogniser(
    short* samples, unsigned long byteCount, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack*)
{
    times.clear();
    const long n = static_cast<long>(byteCount / 2);
    // Counts windows of 200 samples that advance by 80. A 3 s clip has 24000 samples, and 23800 /
    // 80 + 1 gives 298 frames; a full block of 128000 samples gives 1598. Between 121 and 199
    // samples still make one frame, fewer make none.
    const long frames = n < 200 ? (n > 120 ? 1 : 0) : (n - 200) / 80 + 1;
    for (long f = 0; f < frames; ++f) {
        long peak = 0;
        for (long i = f * 80; i < std::min(n, f * 80 + 80); ++i)
            peak = std::max<long>(peak, std::labs(samples[i]));
        // The tone has a period of about 18 samples and an amplitude of 8000, so any 80 samples
        // inside a burst peak far above the threshold.
        const int32_t letter = peak > 1000 ? 'A' : 'X';
        // Runs of the same letter are merged into one entry. Durations are in units of 100 ns, so
        // one frame adds 100000.
        if (!times.empty() && times.back().letter == letter)
            times.back().duration += 100000;
        else
            times.push_back({letter, 100000});
    }
    return 0;
}

void ExpectCodes(const AS_DopeSheetSoundCell& cell, const std::vector<uint8_t>& expected, const char* what)
{
    EXPECT_EQ(cell.GetLipSyncCodes(), expected) << what;
}

} // namespace

TEST(LipSyncTimeList, EntriesCoverFloorsOfTheirTimesAndAShortEntryGivesWay)
{
    // X 0.5 s, A 0.03 s, B 0.07 s at 24 fps: A (frames 12.0 to 12.72) gives
    // way to B, which starts in the same frame.
    const std::vector<LipSincer::OneMouth_t> times {{'X', 5000000}, {'A', 300000}, {'B', 700000}};
    // The value already in the list shows that the conversion appends and does not overwrite.
    std::vector<int> frames {5};
    LipSincer::TimeList2FrameList(times, 24.0f, frames);
    std::vector<int> expected {5};
    expected.insert(expected.end(), 12, 8);
    expected.insert(expected.end(), 2, 2);
    EXPECT_EQ(frames, expected);

    // The same list in the second block of a clip is floored at its own
    // place: 16.5 s + 0.1 s at 24 fps ends in frame 398, not 384 + 14.
    frames.clear();
    LipSincer::TimeList2FrameList(times, 24.0f, frames, 16 * 10000000LL);
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(398 - 384));
    frames.clear();
    // G ends at 0.01 s, a tenth of a frame, and so gets no frame of its own. Z ends at 0.21 s, or
    // 2.1 frames, which leaves two.
    LipSincer::TimeList2FrameList({{'G', 100000}, {'Z', 2000000}}, 10.0f, frames);
    EXPECT_EQ(frames, std::vector<int>(2, 0)) << "G gives way; a letter past X has code 0";
    frames.clear();
    LipSincer::TimeList2FrameList({}, 24.0f, frames);
    EXPECT_TRUE(frames.empty());
}

TEST(LipSyncAlgorithm, AnnouncedBlocksCoverEveryStartedBlock)
{
    struct Case
    {
        const char* name;
        float in, out;
        uint32_t loops;
        int blocks;
    };
    // The expected count is the played length, loops included, divided by 16 s and rounded up.
    // Three seconds looped six times are 18 s and need two blocks, not six.
    const Case cases[] {
        {"16 s", 0.0f, 16.0f, 1, 1},
        {"20 s", 0.0f, 20.0f, 1, 2},
        {"40 s", 0.0f, 40.0f, 1, 3},
        {"32 s", 0.0f, 32.0f, 1, 2},
        {"3 s looped 6 times", 1.0f, 4.0f, 6, 2},
        {"empty stretch", 4.0f, 4.0f, 1, 0},
    };
    for (const Case& c : cases) {
        // The cell has no sound bytes, so the count has to come from the in and out points and the
        // loop count alone.
        auto cell = Cell({}, 0.0f, 0);
        MMX_SoundBufferDesc desc = cell->GetSoundBuffer()->GetProperties();
        desc.m_inPoint = c.in;
        desc.m_outPoint = c.out;
        desc.m_loopCount = c.loops;
        cell->GetSoundBuffer()->SetProperties(desc);
        AS_DopeSheetSoundCell none;
        std::vector<AS_DopeSheetSoundCell*> cells {cell.get(), &none};
        EXPECT_EQ(LipSyncAlgorithm::CountBlocks(cells), c.blocks) << c.name;
    }
}

TEST(LipSyncAlgorithm, EmptyListCallsNothing)
{
    RecordingProgress progress;
    std::vector<AS_DopeSheetSoundCell*> cells;
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress);
    EXPECT_TRUE(progress.calls.empty());
}

TEST(LipSyncAlgorithm, CellWithoutSoundIsClearedAndInvalidAndTheNextIsComputed)
{
    AS_DopeSheetSoundCell silent;
    auto spoken = BurstCell(3.0, 5);
    RecordingProgress progress;
    std::vector<AS_DopeSheetSoundCell*> cells {&silent, spoken.get()};
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress, LoudnessRecogniser);
    // One block is announced because the silent cell adds none. No SetMax appears since the
    // loudness detector ignores the progress object; the step calls come with the built-in
    // recogniser.
    EXPECT_EQ(progress.calls, (std::vector<std::string> {"SetBuffNumber(1)", "Show", "Hide"}));
    EXPECT_FALSE(silent.LipSyncIsValid());
    EXPECT_TRUE(silent.GetLipSyncCodes().empty());
    // 3 s of 10 ms frames: 298 of them, 2.98 s, frames 0 to 70 at 24 fps.
    ASSERT_EQ(spoken->GetLipSyncCodes().size(), 71u);
    EXPECT_EQ(spoken->GetLipSyncInfo(5), 8);
    EXPECT_EQ(spoken->GetLipSyncInfo(5 + 12), 1) << "the burst at 0.5 s";
    // The burst ends at 1.1 s, which is frame 26.4, so 27 is the first frame wholly after it.
    EXPECT_EQ(spoken->GetLipSyncInfo(5 + 27), 8) << "silence after 1.1 s";
}

TEST(LipSyncAlgorithm, TwentySecondClipAnalysesTwoBlocksWithTheBuiltInRecogniser)
{
    auto cell = BurstCell(20.0, 2);
    RecordingProgress progress;
    LipSyncAlgorithm::CoreLipSyncCompute(cell.get(), 12.0, &progress);
    EXPECT_EQ(
        progress.calls, (std::vector<std::string> {"SetBuffNumber(2)", "Show", "SetMax(1598)", "SetMax(398)", "Hide"}));
    // One step is made for each analysis frame. The step number starts again with each block, so
    // the last one is 398 and not the sum.
    EXPECT_EQ(progress.steps, 1598 + 398);
    EXPECT_EQ(progress.lastStep, 398);
    const std::vector<uint8_t>& codes = cell->GetLipSyncCodes();
    // Whatever the models recognise, the shapes are valid codes and the
    // second block starts at frame 192 (16 s at 12 fps).
    ASSERT_GE(codes.size(), 192u + 47u);
    // The analysis ends at 19.98 s, or 239.76 frames, so 239 codes are expected; 240 would be the
    // whole 20 s.
    EXPECT_LE(codes.size(), 240u);
    for (uint8_t code : codes)
        EXPECT_TRUE(code >= 1 && code <= 8) << int(code);
    EXPECT_FALSE(LipSincer::IsInitialised()) << "the recogniser is released with the computation";
}

TEST(LipSyncAlgorithm, CancelInTheSecondCellKeepsTheFirstAndLeavesTheThird)
{
    auto first = BurstCell(2.0);
    auto second = BurstCell(2.0);
    auto third = BurstCell(2.0);
    third->ClearLipSync(true);
    // A code set beforehand tells an untouched cell from one that was cleared and never filled.
    third->SetLipSyncInfo(0, 3, false);
    RecordingProgress progress;
    // Each 2 s cell is one block, so block 1 is the second cell. Its SetMax is still recorded
    // because the cancel comes at the StepTo after it. The built-in recogniser is needed here, as
    // the loudness detector makes no steps.
    progress.cancelBlock = 1;
    std::vector<AS_DopeSheetSoundCell*> cells {first.get(), second.get(), third.get()};
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress);
    EXPECT_EQ(
        progress.calls, (std::vector<std::string> {"SetBuffNumber(3)", "Show", "SetMax(198)", "SetMax(198)", "Hide"}));
    EXPECT_EQ(first->GetLipSyncCodes().size(), 47u) << "1.98 s at 24 fps";
    EXPECT_TRUE(second->GetLipSyncCodes().empty());
    ExpectCodes(*third, {3}, "untouched");
}

TEST(LipSyncAlgorithm, UndecodableSoundIsReportedAndTheNextCellComputed)
{
    auto broken = Cell(std::vector<uint8_t>(500, 0x55), 2.0f, 0, "broken.wav");
    broken->ClearLipSync(true);
    // Gives the cell an old code, so that the empty result below proves it was cleared.
    broken->SetLipSyncInfo(0, 4, false);
    auto good = BurstCell(2.0);
    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    RecordingProgress progress;
    std::vector<AS_DopeSheetSoundCell*> cells {broken.get(), good.get()};
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress, LoudnessRecogniser);
    EXPECT_TRUE(broken->GetLipSyncCodes().empty());
    ASSERT_EQ(handler.texts.size(), 1u);
    EXPECT_NE(handler.texts[0].find(u"broken.wav"), UT_String::npos);
    EXPECT_EQ(good->GetLipSyncCodes().size(), 47u);
    EXPECT_EQ(progress.calls.back(), "Hide");
}

TEST(LipSyncAlgorithm, RecogniserFailureClearsOnlyItsCellAndIsReported)
{
    auto failing = BurstCell(20.0);
    auto good = BurstCell(2.0);
    int call = 0;
    // The failure comes in the second block, after the first stored frames.
    auto recogniser = [&](short* samples, unsigned long bytes, std::vector<LipSincer::OneMouth_t>& times,
                          CLipSyncProgressCallBack* progress) {
        // Calls 1 and 2 are the two blocks of the failing clip, and call 3 is the good cell. By
        // the throw, the first block's frames are stored, and they must go too: a cell is left
        // complete or empty.
        if (++call == 2)
            throw LipSync::LipSyncException(1000, "decoder failed");
        return LoudnessRecogniser(samples, bytes, times, progress);
    };
    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    RecordingProgress progress;
    std::vector<AS_DopeSheetSoundCell*> cells {failing.get(), good.get()};
    LipSyncAlgorithm::CoreLipSyncCompute(cells, 24.0, &progress, recogniser);
    EXPECT_TRUE(failing->GetLipSyncCodes().empty());
    ASSERT_EQ(handler.texts.size(), 1u);
    EXPECT_EQ(handler.texts[0], UT_String("decoder failed"));
    EXPECT_EQ(good->GetLipSyncCodes().size(), 47u);
    EXPECT_EQ(progress.calls.back(), "Hide");
}

TEST(LipSyncAlgorithm, LongClipStaysWithinOneFrameOfThePicture)
{
    // 64 s, four blocks: a burst starts at 0.5 s + 2k s. Converting each
    // block from its own time 0 put the last bursts three frames early.
    auto cell = BurstCell(64.0, 3);
    // The same cell is computed twice, so the second pass must replace the codes of the first for
    // its length to fit.
    for (double fps : {24.0, 12.0}) {
        RecordingProgress progress;
        std::vector<AS_DopeSheetSoundCell*> cells {cell.get()};
        LipSyncAlgorithm::CoreLipSyncCompute(cells, fps, &progress, LoudnessRecogniser);
        EXPECT_EQ(progress.calls.front(), "SetBuffNumber(4)");
        const std::vector<uint8_t>& codes = cell->GetLipSyncCodes();
        EXPECT_NEAR(static_cast<double>(codes.size()), 63.98 * fps, 1.0) << fps;
        int onsets = 0;
        for (std::size_t f = 1; f < codes.size(); ++f) {
            ASSERT_TRUE(codes[f] == 1 || codes[f] == 8) << "frame " << f << " at " << fps;
            if (codes[f] == 1 && codes[f - 1] == 8) {
                // The count of onsets so far is the index of this burst. Burst 31 starts at 62.5
                // s, which is frame 1500 at 24 fps. A missed burst would shift all later
                // expectations, and the total below would show it.
                const double expected = (0.5 + 2.0 * onsets) * fps;
                EXPECT_NEAR(static_cast<double>(f), expected, 1.0) << "burst " << onsets << " at " << fps;
                ++onsets;
            }
        }
        EXPECT_EQ(onsets, 32) << fps;
        for (int32_t frame = 0; frame < 3; ++frame)
            EXPECT_EQ(cell->GetLipSyncInfo(frame), 0) << "before the clip";
    }
}
