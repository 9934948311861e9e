// The sound editor's working data: the rules that keep clips in order and
// apart, the notices it sends, and the import of sound files of any content.
#include "SE_SoundLevelDlgData.h"
#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundCol.h"
#include "CAnimationSetObj.h"
#include "GUT_FileDialog.h"
#include "GUT_TestSupport.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSyncAlgorithm.h"
#include "MMX_EnvelopeDesc.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDesc.h"
#include "MMX_SoundWriter.h"
#include "PL_DeviceContext.h"
#include "UT_Point.h"
#include "UT_Size.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Every notice, as its bits.
class Notices : public SE_DataObserverInterface
{
public:
    void OnUpdateSoundData(const SE_UpdateData& data) override { m_bits.push_back(data.m_bits); }
    // Bits seen in the tests: 1 selection, 2 in and out times, 4 clips added or removed, 8 frames,
    // 16 loops, 32 envelope, 64 zoom and 128 playback range. One notice may carry several, and
    // tests compare the order of notices as well.
    std::vector<uint32_t> m_bits;
};

struct ClipSpec
{
    // Start and stop are frames on the timeline, while in, out and duration are seconds within the
    // sound.
    uint32_t start, stop;
    float in, out, duration;
};

class SoundLevelData : public guttest::GuiTest
{
protected:
    SoundLevelData() { m_data.AddObserver(&m_notices); }
    ~SoundLevelData() override
    {
        // The list owns the buffers of its clips.
        for (AS_DopeSheetSoundCell& clip : m_clips)
            if (!clip.OwnsSoundBuffer())
                delete clip.GetSoundBuffer();
    }

    // A clip of a sound whose format is known without decoding anything.
    void Add(const ClipSpec& spec, uint16_t channels = 1)
    {
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        MMX_SoundData::SoundFormat format;
        format.sampleRate = 22050;
        format.bitsPerSample = 16;
        format.channels = channels;
        format.duration = spec.duration;
        sound->SetSoundFormat(format);
        auto* buffer = new MMX_SoundBuffer(sound);
        buffer->m_startFrame = spec.start;
        buffer->m_endFrame = spec.stop;
        buffer->m_inPoint = spec.in;
        buffer->m_outPoint = spec.out;
        // The data object works on this same vector by pointer, so a clip added here is known to
        // it at once, without any notice.
        m_clips.emplace_back(buffer);
    }
    // Reads through the data object's getters, not the clip list, so tests see what the editor
    // would see.
    std::vector<std::pair<int32_t, int32_t>> Frames() const
    {
        std::vector<std::pair<int32_t, int32_t>> frames;
        for (int i = 0; i < m_data.GetNbOfBuffer(); ++i)
            frames.emplace_back(m_data.GetStartFrame(i), m_data.GetStopFrame(i));
        return frames;
    }
    std::pair<float, float> Range() const
    {
        float start = 0, end = 0;
        m_data.GetRange(start, end);
        return {start, end};
    }

    // Declared before the data object, which is constructed with the address of this list and the
    // streamed flag.
    std::vector<AS_DopeSheetSoundCell> m_clips;
    bool m_streamed = false;
    // At 12 frames a second one second of sound covers 12 frames, which most expected numbers
    // below rest on.
    SE_SoundLevelDlgData m_data {&m_clips, m_streamed, 12, 0x0000FF};
    Notices m_notices;
};

using Spans = std::vector<std::pair<int32_t, int32_t>>;
using Bits = std::vector<uint32_t>;

} // namespace

// Neither marker may be below 1. An end before the start becomes start + 1, so 5 and 3 give 5 and
// 6, while two zeros are equal and are both just raised to 1.
TEST_F(SoundLevelData, PlaybackRangeLimits)
{
    const struct
    {
        float start, end, wantStart, wantEnd;
    } cases[] = {
        {0, 0, 1, 1},
        {5, 3, 5, 6},
        {-4, 2, 1, 2},
        {2.5f, 10, 2.5f, 10},
    };
    for (const auto& c : cases) {
        m_notices.m_bits.clear();
        m_data.SetRange(c.start, c.end);
        EXPECT_EQ(Range(), std::make_pair(c.wantStart, c.wantEnd)) << c.start << " " << c.end;
        EXPECT_EQ(m_notices.m_bits, Bits {128});
        // Repeats the raw request, not the limited one, so the data must limit first and compare
        // with the stored range afterwards.
        m_data.SetRange(c.start, c.end);
        EXPECT_EQ(m_notices.m_bits, Bits {128}) << "an unchanged range sends nothing";
    }
    int32_t start = 0, end = 0;
    m_data.GetPlaybackRangeSelection(start, end);
    // The frame version of the range drops the fraction: the last case's 2.5 is read as 2.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 10));
}

// A start is held between the previous clip's stop and its own stop - 1, a stop between its own
// start + 1 and the next clip's start. So clip 1 asked to start at 5 gets 10, and clip 0 asked to
// start at 40 gets 9. The last clip's stop has no upper limit.
TEST_F(SoundLevelData, FrameLimitsKeepClipsApartAndAtLeastOneFrameLong)
{
    Add({0, 10, 0, 1, 1});
    Add({20, 30, 0, 1, 1});
    // A stop of -1 is a request of its own: clip 0 then reaches to the next clip, at 20. Clip 1
    // has none after it and falls back to its minimum of 21, whereas a stop of 0 for clip 0 is
    // merely raised to 1.
    const struct
    {
        bool start;
        int index;
        int32_t request, want;
    } cases[] = {
        {true, 1, 5, 10},
        {false, 0, 25, 20},
        {true, 0, -3, 0},
        {true, 0, 10, 9},
        {true, 0, 40, 9},
        {true, 1, 30, 29},
        {true, 1, 25, 25},
        {false, 0, 0, 1},
        {false, 0, -1, 20},
        {false, 1, -1, 21},
        {false, 1, 100, 100},
        {false, 1, 20, 21},
    };
    for (const auto& c : cases) {
        const int32_t got
            = c.start ? m_data.ClipStartFrame(c.index, c.request) : m_data.ClipStopFrame(c.index, c.request);
        EXPECT_EQ(got, c.want) << (c.start ? "start " : "stop ") << c.index << " " << c.request;
    }
    EXPECT_EQ(Frames(), (Spans {{0, 10}, {20, 30}})) << "asking changes nothing";
    EXPECT_TRUE(m_notices.m_bits.empty());
}

TEST_F(SoundLevelData, MovedEdgesTakeThePlaybackRangeWithThem)
{
    Add({10, 20, 0, 1, 1});
    // Range markers count from 1 and frames from 0, so a marker on frame 10 has the value 11.
    m_data.SetRange(11, 21); // the markers on frames 10 and 20
    m_notices.m_bits.clear();

    m_data.SetStartFrame(0, 5);
    EXPECT_EQ(Frames(), (Spans {{5, 20}}));
    EXPECT_EQ(Range(), std::make_pair(6.0f, 21.0f));
    // The frame notice goes out before the one for the range that followed it.
    EXPECT_EQ(m_notices.m_bits, (Bits {8, 128}));

    m_data.SetStopFrame(0, 30);
    EXPECT_EQ(Frames(), (Spans {{5, 30}}));
    EXPECT_EQ(Range(), std::make_pair(6.0f, 31.0f));

    m_data.SetRange(6, 40);
    m_notices.m_bits.clear();
    // The clip already starts at 5, so this call sends nothing. The single notice expected below
    // comes from the stop edge.
    m_data.SetStartFrame(0, 5);
    m_data.SetStopFrame(0, 31);
    EXPECT_EQ(Range(), std::make_pair(6.0f, 40.0f)) << "a marker the edge does not reach stays";
    EXPECT_EQ(m_notices.m_bits, Bits {8});
    EXPECT_EQ(m_data.GetStartTime(0), 0.0f) << "frames move without trimming";
}

// Out-of-range times are clamped to the sound, but an edge that would cross the other is refused
// and keeps its value: an in time of 3.0 returns 1.0, an out time of 0.5 returns 3.0. The out time
// may equal the in time, though the in time may not reach the out time.
TEST_F(SoundLevelData, TimeLimitsAndTheMovedWindow)
{
    Add({0, 30, 1.0f, 3.0f, 5.0f});
    const struct
    {
        bool in;
        float request, want;
    } limits[] = {
        {true, -1.0f, 0.0f},
        {true, 2.0f, 2.0f},
        {true, 3.0f, 1.0f},
        {true, 4.0f, 1.0f},
        {false, 0.5f, 3.0f},
        {false, 1.0f, 1.0f},
        {false, 4.0f, 4.0f},
        {false, 9.0f, 5.0f},
    };
    for (const auto& c : limits) {
        const float got = c.in ? m_data.ClipStartTime(0, c.request) : m_data.ClipStopTime(0, c.request);
        EXPECT_EQ(got, c.want) << (c.in ? "in " : "out ") << c.request;
    }

    const struct
    {
        float in, out, wantIn, wantOut;
        bool notice;
    } windows[] = {
        {-0.5f, 1.5f, 0.0f, 2.0f, true},
        {4.0f, 6.0f, 3.0f, 5.0f, true},
        {3.0f, 5.0f, 3.0f, 5.0f, false},
        {2.0f, 2.0f, 3.0f, 5.0f, false},
        {1.0f, 2.5f, 1.0f, 2.5f, true},
    };
    // A window that hangs over an end is shifted and not cut, so its length stays: -0.5 to 1.5
    // becomes 0 to 2, and 4 to 6 becomes 3 to 5. An empty window is refused. Each case starts from
    // the result of the one before.
    for (const auto& w : windows) {
        m_notices.m_bits.clear();
        m_data.SetStartTimeStopTime(0, w.in, w.out);
        EXPECT_EQ(m_data.GetStartTime(0), w.wantIn) << w.in << " " << w.out;
        EXPECT_EQ(m_data.GetStopTime(0), w.wantOut) << w.in << " " << w.out;
        EXPECT_EQ(m_notices.m_bits, w.notice ? Bits {2} : Bits {}) << w.in << " " << w.out;
    }

    m_notices.m_bits.clear();
    // The windows above left 1.0 to 2.5. The stop is clamped to the sound's end and sends the one
    // notice; the start would pass the stop, so it is refused silently.
    m_data.SetStopTime(0, 9.0f);
    m_data.SetStartTime(0, 9.0f);
    EXPECT_EQ(m_data.GetStopTime(0), 5.0f);
    EXPECT_EQ(m_data.GetStartTime(0), 1.0f);
    EXPECT_EQ(m_notices.m_bits, Bits {2});
}

// Clip 2 plays 2 s, which is 24 frames a pass, so three passes from frame 60 end at 132. Going
// back to two leaves the stop there. Clip 0 would need 72 frames but is held at 50, where the next
// clip begins.
TEST_F(SoundLevelData, LoopsAreCappedAndLengthenTheClipUpToTheNext)
{
    Add({0, 24, 0.0f, 2.0f, 2.0f});
    Add({50, 60, 0.0f, 1.0f, 1.0f});
    Add({60, 84, 0.0f, 2.0f, 2.0f});
    const struct
    {
        int index;
        int32_t loops, wantLoops, wantStop;
    } cases[] = {
        {2, 3, 3, 132},
        {2, 2, 2, 132},
        {0, 3, 3, 50},
        {2, 20000, 11999, 288036},
        {1, 0, 1, 60},
    };
    // The cap of 11999 passes gives 60 + 24 x 11999 = 288036. A count of 0 is raised to 1.
    for (const auto& c : cases) {
        m_data.SetLooping(c.index, c.loops);
        EXPECT_EQ(m_data.GetLooping(c.index), c.wantLoops) << c.index << " " << c.loops;
        EXPECT_EQ(m_data.GetStopFrame(c.index), c.wantStop) << c.index << " " << c.loops;
    }
    m_notices.m_bits.clear();
    m_data.SetLooping(2, 11999);
    EXPECT_TRUE(m_notices.m_bits.empty()) << "an unchanged count sends nothing";
    m_data.SetLooping(2, 5);
    // Fewer loops do not shorten the clip, so only the loop notice is sent.
    EXPECT_EQ(m_notices.m_bits, Bits {16});
}

// The scale runs in a straight line from 12 pixels a second at zoom 0 to 960 at zoom 1: 0.33 gives
// 12 + 0.33 x 948 = 324.84. Zoom itself is clamped to 0 and 1.
TEST_F(SoundLevelData, ZoomAndDisplayScale)
{
    const struct
    {
        float zoom, want, pixelsPerSecond;
    } cases[] = {
        {0.33f, 0.33f, 324.84f},
        {1.5f, 1.0f, 960.0f},
        {-1.0f, 0.0f, 12.0f},
    };
    for (const auto& c : cases) {
        m_data.SetZoomFactor(c.zoom);
        EXPECT_FLOAT_EQ(m_data.GetZoomFactor(), c.want) << c.zoom;
        EXPECT_FLOAT_EQ(m_data.GetPixelPerSecond(), c.pixelsPerSecond) << c.zoom;
        EXPECT_FLOAT_EQ(m_data.GetPixelPerFrame(), c.pixelsPerSecond / 12.0f) << c.zoom;
    }
    EXPECT_EQ(m_notices.m_bits, (Bits {64, 64, 64}));
    // Clamped to the 0 that is already set, so there is still no fourth notice.
    m_data.SetZoomFactor(-3.0f);
    EXPECT_EQ(m_notices.m_bits.size(), 3u);

    std::vector<AS_DopeSheetSoundCell> none;
    bool streamed = true;
    // Declared after the list and the flag it is bound to, so that both outlive it. Before
    // SetPars() it must answer without either of them and without dividing by a frame rate of
    // zero.
    SE_SoundLevelDlgData unbound;
    EXPECT_EQ(unbound.GetPixelPerFrame(), 0.0f) << "no frame rate yet";
    EXPECT_FALSE(unbound.Streamed());
    unbound.SetPars(&none, streamed, 24, 7);
    EXPECT_TRUE(unbound.Streamed());
    unbound.SetStreamed(false);
    // SetStreamed() writes through to the variable handed to SetPars(), so the data keeps no flag
    // of its own.
    EXPECT_FALSE(streamed) << "the flag is the caller's";
    EXPECT_EQ(unbound.GetZarvexSoundColor(), 7u);
}

TEST_F(SoundLevelData, MovingClipsReordersThemOrRefusesOverlapsWhole)
{
    Add({0, 10, 0, 1, 1});
    Add({20, 30, 0, 1, 1});
    Add({40, 45, 0, 1, 1});
    MMX_SoundBuffer* third = m_data.GetSoundBuffer(2);
    m_data.SetSelection(2);
    m_data.SetRange(1, 11);
    m_notices.m_bits.clear();

    // In turn: an empty request, clips sent to where they are, an index that does not exist, clip
    // 1 at 5 to 15 across clip 0, clip 2 at 25 to 30 across clip 1, and a negative start. The
    // cases share one set of clips, so each must leave them untouched.
    const std::map<int, int32_t> nothing[] = {{}, {{0, 0}, {1, 20}}, {{7, 3}}, {{1, 5}}, {{2, 25}}, {{0, -5}}};
    for (const auto& starts : nothing) {
        m_data.MoveSounds(starts);
        EXPECT_EQ(Frames(), (Spans {{0, 10}, {20, 30}, {40, 45}})) << starts.size();
        EXPECT_TRUE(m_notices.m_bits.empty()) << starts.size();
    }

    // The map goes from clip index to new start frame, and lengths are kept: the clip of 5 frames
    // lands on 12 to 17, the one of 10 on 50 to 60. Both moves are judged together, after which
    // the list is sorted again.
    m_data.MoveSounds({{2, 12}, {0, 50}});
    EXPECT_EQ(Frames(), (Spans {{12, 17}, {20, 30}, {50, 60}}));
    // Comparing the buffer shows that the clips themselves changed places, not just their frame
    // numbers.
    EXPECT_EQ(m_data.GetSoundBuffer(0), third);
    EXPECT_EQ(m_data.GetSelection(), 0) << "the selected clip stays selected";
    // The selection notice comes first because the index changed from 2 to 0. The range had lain
    // on clip 0 but sends nothing, so it does not follow a clip that changes its place in the
    // order.
    EXPECT_EQ(m_notices.m_bits, (Bits {1, 8}));
}

TEST_F(SoundLevelData, MovingAClipInPlaceTakesTheRangeAlong)
{
    Add({10, 20, 0, 1, 1});
    m_data.SetRange(11, 21);
    m_notices.m_bits.clear();
    m_data.MoveSounds({{0, 30}});
    EXPECT_EQ(Frames(), (Spans {{30, 40}}));
    // The clip moves 20 frames without changing its index, and both markers that stood on its
    // edges move by the same 20.
    EXPECT_EQ(Range(), std::make_pair(31.0f, 41.0f));
    EXPECT_EQ(m_notices.m_bits, (Bits {8, 128}));
}

TEST_F(SoundLevelData, ErasingClipsKeepsTheSelectionOnItsClip)
{
    Add({0, 10, 0, 1, 1});
    Add({20, 30, 0, 1, 1});
    Add({40, 45, 0, 1, 1});
    // The playback list is set up before the clips are erased, so that the size checked at the end
    // shows it keeping in step with them.
    m_data.InitLevelPlayBack();
    m_data.SetSelection(1);
    m_notices.m_bits.clear();

    m_data.EraseSoundBuffer(1);
    EXPECT_EQ(Frames(), (Spans {{0, 10}, {40, 45}}));
    EXPECT_EQ(m_data.GetSelection(), -1);
    // 5 is 4 and 1 together: the removal and the lost selection arrive as a single notice.
    EXPECT_EQ(m_notices.m_bits, Bits {5});

    // Index 1 is now the clip that starts at 40, since the erased one closed up the list.
    m_data.SetSelection(1);
    m_data.EraseSoundBuffer(0);
    EXPECT_EQ(m_data.GetSelection(), 0) << "the selected clip moved up one place";
    EXPECT_EQ(m_data.GetStartFrame(0), 40);
    EXPECT_EQ(m_data.InitLevelPlayBack()->size(), 1u);

    // A bad index throws from both the change and the getter, while HasClip() can be asked about
    // one without risk of that.
    EXPECT_THROW(m_data.EraseSoundBuffer(5), std::out_of_range);
    EXPECT_THROW(m_data.GetStartFrame(-1), std::out_of_range);
    EXPECT_FALSE(m_data.HasClip(1));
}

TEST_F(SoundLevelData, InsertPlacesAndLipSyncPerFrame)
{
    Add({0, 10, 0, 1, 1});
    Add({20, 30, 0, 1, 1});
    const struct
    {
        int32_t frame;
        bool free;
    } places[] = {{-1, false}, {0, false}, {9, false}, {10, true}, {19, true}, {20, false}, {30, true}};
    // A clip takes its frames from the start up to but not including the stop, so 10 and 30 are
    // free while 9 and 20 are not. Frames below 0 are refused.
    for (const auto& p : places)
        EXPECT_EQ(m_data.InsertIsOK(p.frame), p.free) << p.frame;

    m_clips[1].SetLipSyncInfo(21, 3, false);
    m_clips[1].SetLipSyncInfo(21, UT_String("smile"));
    // Frame 5 is inside a clip without lip sync and frame 15 in no clip at all; both just answer
    // false.
    EXPECT_FALSE(m_data.LipSyncExistAtFrame(5));
    EXPECT_FALSE(m_data.LipSyncExistAtFrame(15));
    EXPECT_TRUE(m_data.LipSyncExistAtFrame(21));
    UT_String name;
    int shape = 0;
    EXPECT_TRUE(m_data.GetLipSyncInfo(21, name, shape));
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(name.utf8(), "smile");

    // Marked valid first, so that the later check can show the edit of frame 22 taking the mark
    // away. The write to frame 15 has no clip to go to and is dropped.
    m_clips[1].ValidateLipSync();
    m_data.SetLipSyncInfo(22, 5);
    m_data.SetLipSyncInfo(15, 5);
    EXPECT_EQ(m_clips[1].GetLipSyncInfo(22), 5);
    EXPECT_FALSE(m_clips[1].LipSyncIsValid()) << "a shape the user set is no longer the analysis' result";
    EXPECT_TRUE(m_notices.m_bits.empty());
}

TEST_F(SoundLevelData, VolumeEnvelopeAndPropertiesGoToTheClip)
{
    Add({0, 10, 0, 1, 1});
    const struct
    {
        float volume, want;
    } volumes[] = {{0.5f, 0.5f}, {12.0f, 10.0f}, {-1.0f, 0.0f}};
    // Volume is held between 0 and 10, and the last case leaves it at 0.
    for (const auto& v : volumes) {
        m_data.SetVolume(0, v.volume);
        EXPECT_EQ(m_data.GetVolume(0), v.want) << v.volume;
    }
    // An index without a clip is ignored here, unlike the frame getters, which throw. The clip's
    // volume stays 0.
    m_data.SetVolume(-1, 3.0f);
    EXPECT_EQ(m_data.GetVolume(0), 0.0f);

    MMX_EnvelopeDesc envelope;
    EXPECT_FALSE(m_data.GetEnvelope(0, envelope));
    envelope.AddPoint(0.25f);
    m_data.SetEnvelope(0, envelope);
    // Set twice on purpose: the second call brings nothing new and must not send a second notice.
    m_data.SetEnvelope(0, envelope);
    MMX_EnvelopeDesc stored;
    EXPECT_TRUE(m_data.GetEnvelope(0, stored));
    EXPECT_EQ(stored.GetPoints(), envelope.GetPoints());

    MMX_SoundBufferDesc desc;
    // The stop lies before the start and the loop count is 0; they come back as start + 1 and one
    // pass.
    desc.m_startFrame = 3;
    desc.m_endFrame = 2;
    desc.m_loopCount = 0;
    m_data.SetSoundDesc(0, desc);
    EXPECT_EQ(Frames(), (Spans {{3, 4}})) << "the buffer keeps its own minimums";
    EXPECT_EQ(m_data.GetLooping(0), 1);
    // The notices were never cleared in this test, so the single entry speaks for every call
    // above.
    EXPECT_EQ(m_notices.m_bits, Bits {32}) << "volume and properties send nothing, an unchanged envelope neither";
}

TEST_F(SoundLevelData, WaveformsDrawAroundTheirChannelLines)
{
    Add({0, 10, 0, 1, 1});
    Add({20, 30, 0, 1, 1}, 2);
    // Every entry of this overview has the same peaks, so the drawing looks alike in every column
    // and testing the middle one is enough. Clip 0 gets no overview.
    auto* entries = new MMX_SoundData::WaveForm(1500, MMX_SoundData::WaveFormEntry(100, -100));
    m_data.GetSoundBuffer(1)->GetSoundData()->SetWFFData(entries);

    // Rows holding a red pixel in the middle column.
    auto draw = [this](int index, bool two) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PL_DeviceContext dc(&painter);
        // The colour 0x0000FF has to come out as red, which is what the scan below looks for: red
        // is the low byte of these colour values.
        m_data.DrawWave(index, dc, 200.0f, UT_Point(0, 0), UT_Size(200, 100), 0.0f, -1.0f, 0x0000FF, two);
        painter.end();
        std::vector<int> rows;
        for (int y = 0; y < 100; ++y)
            if (image.pixelColor(100, y) == QColor(Qt::red))
                rows.push_back(y);
        return rows;
    };
    // One channel is centred at half of the 100 rows, two channels at a quarter and three
    // quarters.
    EXPECT_EQ(draw(0, false), std::vector<int> {50}) << "no overview: a flat middle line";
    EXPECT_EQ(draw(0, true), (std::vector<int> {25, 75})) << "no overview, two channels";
    const std::vector<int> stereo = draw(1, false);
    ASSERT_FALSE(stereo.empty());
    // A peak of 100 in a drawing 100 rows high is 100 x 100 / 512 = 19 rows, so the topmost red
    // row is near 25 + 19 = 44 and the lowest near 75 - 19 = 56.
    EXPECT_NEAR(stereo.front(), 25 + 100 * 100 / 512, 1) << "the left peak below the upper line";
    EXPECT_NEAR(stereo.back(), 75 - 100 * 100 / 512, 1) << "the right peak above the lower line";
}

namespace {

// A project to import into, and a file dialog that answers with one path.
class SoundImport : public SoundLevelData
{
protected:
    // The animation set and the dialog runner are global, so the old ones are kept here and put
    // back by the destructor. An import then sees a temporary project and never opens a real
    // dialog.
    SoundImport()
    {
        m_previousSet = CAnimationSetObj::s_pAS;
        CAnimationSetObj::s_pAS = &m_set;
        m_set.SetRootDirectory(PL_FileSpec(UT_String(m_project.path())));
        m_previousRunner = GUT_FileDialog::SetRunner([this](const GUT_FileDialog::Request&) {
            ++m_asked;
            return m_answer.isEmpty() ? QStringList() : QStringList {m_answer};
        });
    }
    ~SoundImport() override
    {
        // The runner captures this fixture and must be replaced before the fixture is gone.
        GUT_FileDialog::SetRunner(m_previousRunner);
        CAnimationSetObj::s_pAS = m_previousSet;
    }

    QString Write(const char* name, const std::vector<unsigned char>& bytes)
    {
        const QString path = m_files.filePath(QString::fromUtf8(name));
        std::ofstream out(path.toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream is closed when the function returns, so the bytes are on disk by the time a
        // caller imports the path.
        return path;
    }
    // One second of a 22050 Hz tone as a WAVE file.
    static std::vector<unsigned char> Wave()
    {
        std::vector<int16_t> samples(22050);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
        MMX_SoundWriter writer(false, 22050, 16, 1);
        writer.AddSamples(
            reinterpret_cast<const unsigned char*>(samples.data()), static_cast<uint32_t>(samples.size()));
        uint32_t length = 0;
        const unsigned char* data = writer.GetData(length);
        // Copied out, because the writer and the buffer it handed out do not outlast this
        // function.
        return std::vector<unsigned char>(data, data + length);
    }

    RecordingHandler m_handler;
    // Declared after the handler, so it goes first when the fixture is destroyed.
    UT_MsgHandlerSetter m_setter {&m_handler};
    QTemporaryDir m_project;
    // Sound files are written outside the project directory, as a user's files would be.
    QTemporaryDir m_files;
    CAnimationSetObj m_set;
    CAnimationSetObj* m_previousSet = nullptr;
    GUT_FileDialog::Runner m_previousRunner;
    // An empty answer makes the runner return an empty list, like a dialog that was cancelled.
    QString m_answer;
    int m_asked = 0;
};

} // namespace

// The tone needs about 12 frames but only 3 are free between frame 12 and the next clip at 15, so
// the clip is cut to those.
TEST_F(SoundImport, ASoundGoesInFrontOfTheNextClipAndStopsAtIt)
{
    Add({0, 10, 0, 1, 1});
    Add({15, 30, 0, 1, 1});
    m_data.SetSelection(1);
    m_data.InitLevelPlayBack();
    m_notices.m_bits.clear();

    m_answer = Write("tone.wav", Wave());
    m_data.ImportSoundBuffer(5, nullptr);
    m_data.ImportSoundBuffer(12, nullptr);
    EXPECT_EQ(m_asked, 1) << "frame 5 lies in a clip: no dialog";
    EXPECT_TRUE(m_handler.m_messages.empty());
    EXPECT_EQ(Frames(), (Spans {{0, 10}, {12, 15}, {15, 30}}));
    ASSERT_EQ(m_data.GetNbOfBuffer(), 3);
    UT_String name;
    m_data.GetFileName(1, name);
    EXPECT_EQ(name.utf8(), "tone.wav");
    // Only the clip's frames were cut. Its out time still covers the whole second, so it can be
    // lengthened later without another import.
    EXPECT_NEAR(m_data.GetStopTime(1), 1.0f, 0.01f);
    EXPECT_TRUE(m_data.GetSoundBuffer(1)->IsDisplayable()) << "the overview is made on import";
    EXPECT_EQ(m_notices.m_bits, Bits {4});
    EXPECT_EQ(m_data.InitLevelPlayBack()->size(), 3u);

    // No clip follows frame 40, so here the length comes from the sound alone.
    m_data.ImportSoundBuffer(40, nullptr);
    EXPECT_EQ(Frames().back(), std::make_pair(40, 53)) << "1 s at 12 fps covers 13 frames at the end";
}

TEST_F(SoundImport, FilesThatCannotBeReadGiveOneMessageAndNoClip)
{
    Add({0, 10, 0, 1, 1});
    std::vector<unsigned char> truncated = Wave();
    // 30 bytes end inside the header of a WAVE file, which takes 44 before the first sample.
    truncated.resize(30);
    std::vector<unsigned char> noise(4000);
    // A fixed formula gives bytes that look random but are the same on every run.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>(i * 7919 % 251);
    const struct
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // When false, the file is never written and the dialog answers with a path to nothing.
        bool exists;
    } cases[] = {
        {"empty.wav", {}, true},
        {"cut.wav", truncated, true},
        {"words.wav", {'h', 'e', 'l', 'l', 'o'}, true},
        {"noise.mp3", noise, true},
        {"gone.wav", {}, false},
    };
    for (const auto& c : cases) {
        m_handler.m_messages.clear();
        m_notices.m_bits.clear();
        m_answer = c.exists ? Write(c.name, c.bytes) : m_files.filePath(QString::fromUtf8(c.name));
        // Frame 20 is free, so the import gets past the place check and really tries to read the
        // file.
        m_data.ImportSoundBuffer(20, nullptr);
        EXPECT_EQ(Frames(), (Spans {{0, 10}})) << c.name;
        EXPECT_TRUE(m_notices.m_bits.empty()) << c.name;
        // Fatal, since the next check reads the first message and must not do so in an empty list.
        ASSERT_EQ(m_handler.m_messages.size(), 1u) << c.name;
        EXPECT_EQ(m_handler.m_messages[0].text.utf8(),
            "The sound \"" + std::string(c.name) + "\" cannot be read: its format is invalid or not supported.");
    }
}

TEST_F(SoundImport, LipSyncOfAnImportedClipLandsOnItsFrames)
{
    m_answer = Write("tone.wav", Wave());
    m_data.ImportSoundBuffer(4, nullptr);
    ASSERT_EQ(m_data.GetNbOfBuffer(), 1);
    // Takes the fake recogniser out again however the test ends; a failed ASSERT returns at once
    // and would skip a call at the bottom.
    struct Scope
    {
        ~Scope() { LipSyncAlgorithm::SetRecogniser({}); }
    } scope;
    // Stands in for the real analysis: it reports progress once and returns a single mouth
    // position, so the expected frames do not depend on the sound.
    LipSyncAlgorithm::SetRecogniser(
        [](short*, unsigned long, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack* progress) {
            progress->SetMax(1);
            progress->StepTo(1);
            times.assign(1, LipSincer::OneMouth_t {'B', 10000000});
            return 0;
        });
    QWidget owner;
    m_data.ComputeLipSync(0, &owner);
    // The clip begins at frame 4, so the frame before it must stay without lip sync.
    EXPECT_FALSE(m_data.LipSyncExistAtFrame(3));
    ASSERT_TRUE(m_data.LipSyncExistAtFrame(4));
    UT_String name;
    int shape = 0;
    // Frame 15 is the last of the twelve from 4 on. The one mouth position fills them all, and its
    // letter 'B' becomes shape 2.
    EXPECT_TRUE(m_data.GetLipSyncInfo(15, name, shape)) << "one second at 12 fps from frame 4";
    EXPECT_EQ(shape, 2);
    EXPECT_TRUE(m_handler.m_messages.empty());
}
