/*
 * Tests the sources that hand a movie writer its frames and samples on request, and the canvas
 * that holds the frames. A writer uses two calls: GetProperty answers a four-character selector
 * with a duration, a size or a setting, and GetData fills a parameter block for a requested time.
 * Both return 0 for success and an error code otherwise. The fixtures supply a scene of 24 frames,
 * settings kept in a map, and for audio a sound that outlasts the scene.
 */
#include "MMX_AudioTrackSource.h"
#include "MMX_QuickTimeCanvas.h"
#include "MMX_VideoTrackSource.h"

#include "AS_SceneExportIterator.h"
#include "AS_SoundCol.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MMX_TestScenes.h"
#include "QT_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Settings answered from a map keyed by kind and selector, so a test plants just the atoms it
// needs. A non-zero m_failure comes before the lookup and is thrown as a QT_Exception, which lets
// a test see how a source turns an exception into a return code.
class TrackSourceSettings : public MMX_MovieExportSettings
{
public:
    bool GetAtom(uint32_t kind, uint32_t selector, std::vector<uint8_t>& data) const override
    {
        if (m_failure)
            throw QT_Exception(m_failure);
        const auto it = m_atoms.find({kind, selector});
        if (it == m_atoms.end())
            return false;
        data = it->second;
        return true;
    }
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> m_atoms;
    int32_t m_failure = 0;
};

// Copies the value as it lies in memory, so the bytes come out in the machine's own order: 0x102
// gives 02 01 00 00 on a little-endian host. T has to be trivially copyable for memcpy to be
// valid.
template <class T> std::vector<uint8_t> TrackSourceBytes(const T& value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::vector<uint8_t> TrackSourceHost32(uint32_t v)
{
    return TrackSourceBytes(v);
}
std::vector<uint8_t> TrackSourceHost16(uint16_t v)
{
    return TrackSourceBytes(v);
}
std::vector<uint8_t> TrackSourceJoin(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One scene of 24 frames at 12 frames a second.
class TrackSources : public ::testing::Test
{
protected:
    TrackSources()
    {
        // The line is exposed before the iterator is initialised, so that the sequence has its 24
        // frames.
        mmx::test::AddLine(m_project.AddLevel(m_project.Scene()), -500, 0, 500, 0, 24);
        m_sequence.InitIterator(&m_project.Set());
    }

    mmx::test::Project m_project;
    AS_SceneExportIterator m_sequence;
    TrackSourceSettings m_settings;
};

TEST_F(TrackSources, VideoPropertiesOfTheSequence)
{
    MMX_VideoTrackSource video(&m_settings, 320, 240, 32, m_sequence, nullptr);
    MMX_TimeRecord duration;
    ASSERT_EQ(video.GetProperty(MMX_FourCC("dura"), &duration), 0);
    // Each frame lasts 100 units and a second 12 x 100 = 1200. The 24 frames make 2400 units, and
    // the reported duration is one less, the last time at which a frame can be asked for.
    EXPECT_EQ(duration.m_value, 2399);
    EXPECT_EQ(duration.m_scale, 1200);
    EXPECT_EQ(duration.m_base, nullptr);
    int32_t fixed = 0;
    ASSERT_EQ(video.GetProperty(MMX_FourCC("wdth"), &fixed), 0);
    // Sizes are 16.16 fixed point, with the whole pixels in the upper 16 bits.
    EXPECT_EQ(fixed, 320 * 65536);
    ASSERT_EQ(video.GetProperty(MMX_FourCC("hegt"), &fixed), 0);
    EXPECT_EQ(fixed, 240 * 65536);
    uint8_t configured = 0;
    ASSERT_EQ(video.GetProperty(MMX_FourCC("ucfg"), &configured), 0);
    EXPECT_EQ(configured, 1);
}

TEST_F(TrackSources, VideoSettingsComeFromTheWritersAtomsInHostOrder)
{
    const uint32_t vide = MMX_FourCC("vide");
    std::vector<uint8_t> xprc(44, 0x11);
    // Bytes 8 to 11 hold the big-endian word 0x102. The 0x11 filler reads the same in either byte
    // order, so a swap shows only in this word.
    xprc[8] = 0, xprc[9] = 0, xprc[10] = 1, xprc[11] = 2;
    m_settings.m_atoms = {
        {{vide, MMX_FourCC("sptl")}, {0, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD, 0, 2, 0, 0, 0, 3}},
        {{vide, MMX_FourCC("cflg")}, {0x12, 0x34}},
        {{vide, MMX_FourCC("wndw")}, {0, 5, 0, 6}},
        {{vide, MMX_FourCC("tprl")}, {0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9}},
        {{vide, MMX_FourCC("drat")}, {0, 0, 0, 1}},
        {{vide, MMX_FourCC("xprc")}, xprc},
        {{MMX_FourCC("soun"), MMX_FourCC("ksim")}, {0, 0, 0, 1}},
    };
    std::vector<uint8_t> xprcHost = xprc;
    const std::vector<uint8_t> word = TrackSourceHost32(0x102);
    std::copy(word.begin(), word.end(), xprcHost.begin() + 8);
    struct Case
    {
        uint32_t selector;
        int32_t code;
        std::vector<uint8_t> value;
    };
    // Atoms are big-endian and answers are in host order, converted field by field. In sptl the
    // first four bytes become the 32-bit 1, AA BB CC DD stay as they are, and the rest become a
    // 16-bit 2 and a 32-bit 3.
    const Case cases[] = {
        {MMX_FourCC("sptl"), 0,
            TrackSourceJoin(
                {TrackSourceHost32(1), {0xAA, 0xBB, 0xCC, 0xDD}, TrackSourceHost16(2), TrackSourceHost32(3)})},
        {MMX_FourCC("cflg"), 0, TrackSourceHost16(0x1234)},
        {MMX_FourCC("wndw"), 0, TrackSourceJoin({TrackSourceHost16(5), TrackSourceHost16(6)})},
        {MMX_FourCC("tprl"), 0, TrackSourceJoin({TrackSourceHost32(7), TrackSourceHost32(8), TrackSourceHost32(9)})},
        {MMX_FourCC("xprc"), 0, xprcHost},
        {MMX_FourCC("drat"), -50, {}}, // fewer bytes than the setting holds
        {MMX_FourCC("ksim"), -50, {}}, // only under the sound track
        {MMX_FourCC("zzzz"), -50, {}},
    };
    MMX_VideoTrackSource video(&m_settings, 320, 240, 32, m_sequence, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // GetProperty gets a bare pointer and no size, so the caller must offer enough room; the
        // longest answer here is the 44 bytes of xprc.
        std::vector<uint8_t> value(64, 0);
        ASSERT_EQ(video.GetProperty(c.selector, value.data()), c.code);
        if (c.code == 0)
            EXPECT_EQ(std::vector<uint8_t>(value.begin(), value.begin() + long(c.value.size())), c.value);
    }
    // Planted after the source was built and still found, so the source asks the settings at the
    // time of the call.
    m_settings.m_atoms[{vide, MMX_FourCC("clut")}] = {1, 2, 3};
    // For this selector the pointer must lead to a vector, which takes on the atom's length, and
    // not to raw memory as for the others.
    std::vector<uint8_t> handle;
    ASSERT_EQ(video.GetProperty(MMX_FourCC("clut"), &handle), 0);
    EXPECT_EQ(handle, (std::vector<uint8_t> {1, 2, 3}));
    m_settings.m_failure = -2019;
    EXPECT_EQ(video.GetProperty(MMX_FourCC("clut"), &handle), -2019) << "the settings' own error";
    // Without settings a selector that depends on them gets the same -50 as a missing atom.
    MMX_VideoTrackSource alone(nullptr, 320, 240, 32, m_sequence, nullptr);
    EXPECT_EQ(alone.GetProperty(MMX_FourCC("cflg"), &handle), -50);
}

TEST_F(TrackSources, VideoFrameIsTheTimeInHundreds)
{
    MMX_VideoTrackSource video(&m_settings, 32, 24, 32, m_sequence, nullptr);
    video.SetTrackId(7);
    struct Case
    {
        int64_t requested;
        int32_t code;
        int64_t actual;
    };
    // The time is rounded down to the start of its frame: 150 / 100 is frame 1, which starts at
    // 100, and 2399 still belongs to frame 23. At 2400 the sequence is over and the answer is -39,
    // while a negative time is a bad parameter, -50.
    const Case cases[] = {{150, 0, 100}, {0, 0, 0}, {2399, 0, 2300}, {2400, -39, 0}, {-1, -50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        MovieExportGetDataParams params;
        params.requestedTime = c.requested;
        ASSERT_EQ(video.GetData(&params), c.code);
        // Checked before the error cases are skipped: the track id is filled in even when no frame
        // is delivered.
        EXPECT_EQ(params.trackID, 7);
        if (c.code != 0)
            continue;
        EXPECT_EQ(params.actualTime, c.actual);
        ASSERT_NE(video.GetCanvas(), nullptr);
        EXPECT_EQ(params.dataPtr, video.GetCanvas()->GetPixMap()) << "the canvas's own pixels";
        EXPECT_EQ(params.dataSize, 32 * 24 * 4);
        EXPECT_EQ(params.descType, MMX_FourCC("vide"));
        EXPECT_EQ(params.actualSampleCount, 1);
        EXPECT_EQ(params.durationPerSample, 100);
        // desc is an untyped pointer; descType, compared above, says which structure it leads to.
        const auto* description = static_cast<const MMX_ImageDescription*>(params.desc);
        EXPECT_EQ(description->pixelFormat, MMX_FourCC("ARGB"));
        EXPECT_EQ(description->rowBytes, 32u * 4);
    }
}

TEST_F(TrackSources, VideoWithoutACanvasOrAFrameRateAnswersAnError)
{
    // An unusable size shows up as -108 from GetData, not at construction. The last pair would
    // need 100000 x 100000 x 4 bytes, 40 billion, more than 32 bits can count.
    for (auto [width, height] : {std::pair {0, 24}, std::pair {32, -1}, std::pair {100000, 100000}}) {
        MMX_VideoTrackSource video(&m_settings, width, height, 32, m_sequence, nullptr);
        MovieExportGetDataParams params;
        EXPECT_EQ(video.GetData(&params), -108) << width << "x" << height;
    }
    // The time scale is the frame rate times 100, so a rate of 0 leaves the duration without a
    // scale.
    m_project.Set().SettingsChanged(0, 640, 480);
    MMX_VideoTrackSource video(&m_settings, 32, 24, 32, m_sequence, nullptr);
    MMX_TimeRecord duration;
    EXPECT_EQ(video.GetProperty(MMX_FourCC("dura"), &duration), -50);
}

TEST(QuickTimeCanvas, ClearingWritesTheBackgroundIntoEveryPixel)
{
    MMX_QuickTimeCanvas canvas;
    MMX_Rect bounds {1, 2, 3, 4};
    canvas.GetBounds(bounds);
    EXPECT_EQ(bounds.bottom, 3) << "no picture: the bounds are left alone";
    EXPECT_EQ(canvas.GetPixDepth(), 0);
    EXPECT_FALSE(canvas.BeginDraw(false, true, false));
    // Set while there is no picture yet; the colour has to carry over to both pictures created
    // below.
    canvas.SetBackground(VS_RGBA(10, 20, 30, 40));
    struct Case
    {
        unsigned depth;
        std::vector<uint8_t> pixel;
    };
    // At 32 bits alpha comes first, so RGBA 10, 20, 30, 40 is stored as 40, 10, 20, 30. At 24 bits
    // alpha is dropped.
    for (const Case& c : {Case {32, {40, 10, 20, 30}}, Case {24, {10, 20, 30}}}) {
        SCOPED_TRACE(c.depth);
        ASSERT_TRUE(canvas.Create(5, 3, c.depth));
        EXPECT_EQ(canvas.GetPixDepth(), int(c.depth));
        canvas.GetBounds(bounds);
        EXPECT_EQ(bounds.right, 5);
        EXPECT_EQ(bounds.bottom, 3);
        ASSERT_TRUE(canvas.BeginDraw(false, true, false));
        const uint8_t* pixels = canvas.GetPixMap();
        // The data is walked as one run of pixels, which expects rows without padding: 5 pixels of
        // 3 bytes make a row of 15.
        for (std::size_t i = 0; i < canvas.GetDataSize(); i += c.pixel.size())
            ASSERT_EQ(std::vector<uint8_t>(pixels + i, pixels + i + c.pixel.size()), c.pixel) << i;
    }
    // A Create that fails also gives up the picture made before it, hence the null pixel pointer.
    EXPECT_FALSE(canvas.Create(0, 3, 32));
    EXPECT_EQ(canvas.GetPixMap(), nullptr);
}

class AudioSource : public TrackSources
{
protected:
    AudioSource()
    {
        // Three seconds: the sound outlasts the 24 frames.
        m_project.AddSoundLevel(m_project.Scene(), m_project.MakeSound(3.0), {0});
        m_sounds = m_project.Scene().GetSoundClips();
    }
    AS_SoundCol m_sounds;
};

TEST_F(AudioSource, TheTrackEndsWithTheLastFrame)
{
    MMX_AudioTrackSource audio(&m_settings, m_sounds, 23, 12);
    MMX_TimeRecord duration;
    ASSERT_EQ(audio.GetProperty(MMX_FourCC("dura"), &duration), 0);
    // At 12 frames a second one frame lasts 44100 / 12 = 3675 samples. The track ends after 24 of
    // them, 88200 samples or two seconds, although the sound goes on for a third.
    EXPECT_EQ(duration.m_value, 24 * 3675);
    EXPECT_EQ(duration.m_scale, 44100);
    struct Case
    {
        int64_t requested;
        int32_t code;
        int32_t frames;
    };
    // The last frame's sound starts at 23 x 3675.
    const Case cases[]
        = {{0, 0, 256}, {23 * 3675, 0, 256}, {24 * 3675 - 100, 0, 100}, {24 * 3675, -39, 0}, {-5, -39, 0}};
    // A block holds at most 256 sample frames and is cut short at the track's end: 100 before it,
    // 100 are delivered. From the end on the answer is -39, and here a negative time gets -39 too,
    // unlike in the video source.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        MovieExportGetDataParams params;
        params.requestedTime = c.requested;
        ASSERT_EQ(audio.GetData(&params), c.code);
        if (c.code != 0)
            continue;
        EXPECT_EQ(params.actualTime, c.requested);
        EXPECT_EQ(params.actualSampleCount, c.frames);
        // Two channels of 16 bits make 4 bytes per sample frame.
        EXPECT_EQ(params.dataSize, c.frames * 4);
        EXPECT_EQ(params.descType, MMX_FourCC("soun"));
        EXPECT_EQ(params.durationPerSample, 1);
        const auto* description = static_cast<const MMX_SoundDescription*>(params.desc);
        EXPECT_EQ(description->dataFormat, MMX_FourCC("twos"));
        // 16.16 fixed point again; the shifted rate is above the signed 32-bit maximum, so the
        // constant has to be unsigned.
        EXPECT_EQ(description->sampleRate, 44100u << 16);
    }
}

TEST_F(AudioSource, SamplesAreTheMixInBigEndianWhereverTheWriterAsks)
{
    // The reference is mixed in one straight run of four blocks: 4 x 256 sample frames of two
    // channels, 2048 values.
    MMX_SoundTrackDataIterator mixer(true, 44100, 16, 2, 12);
    mixer.AddBuffers(m_sounds);
    mixer.Begin(44100, 16, 2);
    std::vector<int16_t> mix(4 * 256 * 2);
    // Passed in as the wanted count and checked afterwards, as the mixer may change it.
    uint32_t frames = 4 * 256;
    ASSERT_TRUE(mixer.FillNextBuffer(mix.data(), frames));
    ASSERT_EQ(frames, 4u * 256);

    MMX_AudioTrackSource audio(&m_settings, m_sounds, 23, 12);
    // In order (the same bytes as the mix), then a jump ahead and one back.
    for (int64_t block : {0, 1, 3, 2}) {
        SCOPED_TRACE(block);
        MovieExportGetDataParams params;
        params.requestedTime = block * 256;
        ASSERT_EQ(audio.GetData(&params), 0);
        ASSERT_EQ(params.actualSampleCount, 256);
        const auto* bytes = static_cast<const uint8_t*>(params.dataPtr);
        // A seek restarts the clip's resampler: past its first samples the
        // block follows the sequential mix within 5% of full scale (a clip
        // started afresh there would be a whole wave out).
        int worst = 0;
        // Index 16 skips the first 8 stereo sample frames of the block. In the mix a block starts
        // at block x 512, so block 3 starts at value 1536.
        for (int i = 16; i < 512; ++i) {
            // The high byte comes first, and putting the value together by shifts works on a host
            // of either byte order.
            const int16_t got = int16_t(uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]));
            worst = std::max(worst, std::abs(got - mix[std::size_t(block * 512 + i)]));
        }
        // Blocks 0 and 1 are read in order, and a worst difference below 1 means equal samples.
        // For 3 and 2 the limit is 5% of 32768, about 1638.
        EXPECT_LT(worst, block < 2 ? 1 : 1638);
    }
}

TEST_F(AudioSource, AFrameRateOfZeroIsAnError)
{
    MMX_AudioTrackSource audio(&m_settings, m_sounds, 23, 0);
    MMX_TimeRecord duration;
    EXPECT_EQ(audio.GetProperty(MMX_FourCC("dura"), &duration), -50);
    MovieExportGetDataParams params;
    EXPECT_EQ(audio.GetData(&params), -50);
    const uint32_t soun = MMX_FourCC("soun");
    // The settings are still answered when the frame rate is 0. 0xAC44 is 44100, so the rate atom
    // reads as 44100 in 16.16 fixed point once it is in host order.
    m_settings.m_atoms = {{{soun, MMX_FourCC("ssrt")}, {0xAC, 0x44, 0, 0}}, {{soun, MMX_FourCC("sscc")}, {0, 2}}};
    uint32_t rate = 0;
    ASSERT_EQ(audio.GetProperty(MMX_FourCC("ssrt"), &rate), 0);
    EXPECT_EQ(rate, 0xAC440000u);
    uint16_t channels = 0;
    ASSERT_EQ(audio.GetProperty(MMX_FourCC("sscc"), &channels), 0);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(audio.GetProperty(MMX_FourCC("wdth"), &rate), -50);
}

} // namespace
