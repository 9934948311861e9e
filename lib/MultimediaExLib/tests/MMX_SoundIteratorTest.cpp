/*
 * Checks the sound iterators, from whole decoded files through scratch files to clips with loops,
 * volume and envelopes. Test sounds are either built in memory by MMX_SoundWriter or made by
 * ffmpeg and sox, and ffmpeg's raw output serves as the reference. The usual path is to wrap the
 * bytes in an MMX_SoundData, let the factory choose an iterator by the name's extension, call
 * Begin with the wanted format and pull blocks until none is left. Begin comes before decoding
 * because it fixes the frame size, and calling it again restarts the sound. The external tools
 * must be installed for the tests that call them.
 */
#include "MMX_QTSoundDataIterator.h"
#include "MMX_ScratchSoundDataIterator.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"
#include "MMX_SoundWriter.h"
#include "MMX_TestSupport.h"
#include "QT_Exception.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace mmx_test;
namespace fs = std::filesystem;

namespace {

// Frame i holds i (mod 30000) on the left and its negation on the right, so
// every frame tells where it came from.
std::vector<int16_t> Ramp(uint32_t frames)
{
    // Samples are interleaved, left then right. The modulus keeps both signs within 16 bits; frame
    // 30001, for example, holds 1 and -1.
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>(i % 30000));
        samples.push_back(static_cast<int16_t>(-static_cast<int32_t>(i % 30000)));
    }
    return samples;
}

std::vector<uint8_t> WaveImage(const std::vector<int16_t>& samples, uint32_t rate, int channels, bool aifc = false)
{
    MMX_SoundWriter writer(aifc, rate, 16, channels);
    // The writer counts frames, not samples: 200 stereo samples are 100 frames.
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), uint32_t(samples.size() / channels));
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    // The bytes are copied out because the pointer leads into the writer, which is destroyed on
    // return.
    return std::vector<uint8_t>(data, data + length);
}

// The name matters as much as the bytes, since the factory decides by its extension.
UT_SharedPtr<MMX_SoundData> Sound(const std::vector<uint8_t>& bytes, const std::string& name)
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(bytes.data(), static_cast<uint32_t>(bytes.size()), UT_String(name.c_str()));
    return sound;
}

UT_SharedPtr<MMX_SoundData> SoundFile(const fs::path& path)
{
    return Sound(ReadBytes(path), path.filename().string());
}

// Collects blocks until FillNextBuffer returns false. Begin must have been called, as the buffer
// is sized from the frame size. T only sets how the bytes are grouped, so char and int16_t give
// the same data.
template <class T> std::vector<T> DecodeAll(MMX_SoundDataIteratorInterface& it, uint32_t block = 4096)
{
    std::vector<T> out;
    std::vector<uint8_t> buffer(std::size_t(block) * it.GetFrameBytes());
    for (;;) {
        // The count goes in as the frames wanted and comes back as the frames delivered, so it is
        // set afresh for each block.
        uint32_t count = block;
        if (!it.FillNextBuffer(buffer.data(), count))
            break;
        const std::size_t bytes = std::size_t(count) * it.GetFrameBytes();
        const std::size_t old = out.size();
        // The output grows in elements, not bytes: 4096 frames of 16-bit stereo are 16384 bytes,
        // or 8192 int16_t.
        out.resize(old + bytes / sizeof(T));
        std::memcpy(out.data() + old, buffer.data(), bytes);
    }
    return out;
}

// Decodes with ffmpeg to samples without a header on standard output, in the requested layout, to
// serve as the expected bytes.
std::string RawOf(const fs::path& file, const std::string& format, int channels, uint32_t rate)
{
    return RunTool("ffmpeg -v error -i '" + file.string() + "' -f " + format + " -ac " + std::to_string(channels)
        + " -ar " + std::to_string(rate) + " -");
}

class MMXSoundIteratorTest : public ::testing::Test
{
protected:
    // The output path is appended to the command, so the command must end where its file name
    // belongs, and the name's extension selects the container. A failing tool is reported but does
    // not stop the test.
    fs::path Make(const std::string& name, const std::string& command)
    {
        const fs::path path = m_dir.path() / name;
        int status = -1;
        RunTool(command + " '" + path.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << command;
        return path;
    }
    // Made on first use and then reused within the test. The 66150 frames at 44100 Hz last 1.5
    // seconds.
    fs::path Source()
    {
        const fs::path path = m_dir.path() / "source.wav";
        if (!fs::exists(path))
            WriteBytes(path, WaveImage(Tone16(66150, 2, 44100), 44100, 2));
        return path;
    }
    pellar::test::TestTempDir m_dir;
};

} // namespace

TEST_F(MMXSoundIteratorTest, PcmFormatsDecodeBitExactly)
{
    const std::string source = "'" + Source().string() + "'";
    struct Case
    {
        const char* name;
        std::string command;
        int bits, channels;
        uint32_t rate;
    };
    // The values are what the iterator must report about the source. Mu-law stores 8 bits per
    // sample but is expected as 16, because it is expanded when decoded.
    const Case cases[] = {
        {"s16.wav", "ffmpeg -v error -y -i " + source + " -c:a pcm_s16le", 16, 2, 44100},
        {"mono.wav", "ffmpeg -v error -y -i " + source + " -ac 1 -ar 22050 -c:a pcm_s16le", 16, 1, 22050},
        {"u8.wav", "ffmpeg -v error -y -i " + source + " -ac 1 -ar 11025 -c:a pcm_u8", 8, 1, 11025},
        {"u8s.wav", "ffmpeg -v error -y -i " + source + " -c:a pcm_u8", 8, 2, 44100},
        {"s16.aiff", "ffmpeg -v error -y -i " + source + " -c:a pcm_s16be", 16, 2, 44100},
        {"s16.aifc", "sox " + source + " -e signed -b 16", 16, 2, 44100},
        {"mulaw.au", "sox " + source + " -r 8000 -c 1 -e mu-law", 16, 1, 8000},
    };
    for (const Case& c : cases) {
        const fs::path file = Make(c.name, c.command);
        std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(file)));
        EXPECT_NE(it, nullptr) << c.name;
        if (!it)
            continue;
        EXPECT_EQ(it->GetSourceRate(), c.rate) << c.name;
        EXPECT_EQ(it->GetSourceChannels(), c.channels) << c.name;
        EXPECT_EQ(it->GetSourceBits(), c.bits) << c.name;
        // Asking for the source's own format leaves nothing to resample or mix, which is why the
        // bytes can be compared for equality.
        it->Begin(c.rate, c.bits, c.channels);
        const std::string expected = RawOf(file, c.bits == 8 ? "u8" : "s16le", c.channels, c.rate);
        const auto decoded = DecodeAll<char>(*it);
        // Bytes divided by the frame size give frames: 16-bit stereo has 4 bytes a frame, 8-bit
        // mono has 1.
        EXPECT_EQ(it->GetSampleCount(), expected.size() / (c.bits / 8 * c.channels)) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole sound.
        EXPECT_TRUE(std::string(decoded.begin(), decoded.end()) == expected) << c.name;
    }

    // An AU file whose header cannot tell its length (written to a pipe):
    // the length is counted, not guessed from the bit rate.
    auto bytes = ReadBytes(m_dir.path() / "mulaw.au");
    // Bytes 8 to 11 of an AU header hold the data size, and all ones mean that it is unknown.
    std::memset(&bytes[8], 0xFF, 4);
    const fs::path unknown = m_dir.path() / "unknown.au";
    WriteBytes(unknown, bytes);
    std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(unknown)));
    EXPECT_EQ(it->GetSourceSampleCount(), RawOf(unknown, "s16le", 1, 8000).size() / 2);
    // 1.5 seconds at 8000 Hz are 12000 samples; this fixed number also guards against a wrong
    // reference.
    EXPECT_EQ(it->GetSourceSampleCount(), 12000u);
}

TEST_F(MMXSoundIteratorTest, CompressedSourcesCountExactlyAndDecodeCloseToTheReference)
{
    const std::string source = "'" + Source().string() + "'";
    const std::pair<const char*, std::string> cases[] = {
        {"tone.mp3", "ffmpeg -v error -y -i " + source + " -c:a libmp3lame -b:a 128k"},
        {"tone.m4a", "ffmpeg -v error -y -i " + source + " -c:a aac -b:a 128k"},
        {"tone.mov",
            "ffmpeg -v error -y -f lavfi -i testsrc=size=32x32:rate=5 -i " + source + " -shortest -c:v mpeg4 -c:a aac"},
    };
    for (const auto& [name, command] : cases) {
        const fs::path file = Make(name, command);
        std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(file)));
        EXPECT_NE(it, nullptr) << name;
        if (!it)
            continue;
        const std::string expected = RawOf(file, "s16le", 2, 44100);
        // The length must be known before decoding starts and match ffmpeg's frame count, with 4
        // bytes to a 16-bit stereo frame.
        EXPECT_EQ(it->GetSourceSampleCount(), expected.size() / 4) << name;
        it->Begin(44100, 16, 2);
        const auto decoded = DecodeAll<int16_t>(*it);
        // This stops the test on a mismatch, because the copy and the loop below rely on both
        // buffers having equal length.
        ASSERT_EQ(decoded.size() * 2, expected.size()) << name;
        std::vector<int16_t> reference(decoded.size());
        std::memcpy(reference.data(), expected.data(), expected.size());
        int worst = 0;
        for (std::size_t i = 0; i < decoded.size(); ++i)
            worst = std::max(worst, std::abs(decoded[i] - reference[i]));
        // Rounding may differ by one step between decoders, so exact equality is not asked for.
        EXPECT_LE(worst, 1) << name;

        // Resampled to the players' format: the length scales with the rate.
        it->Begin(22050, 16, 2);
        // The iterator had reached its end; the second Begin rewinds it, or nothing would be
        // decoded here.
        const auto resampled = DecodeAll<int16_t>(*it);
        EXPECT_NEAR(double(resampled.size() / 2), double(it->GetSampleCount()), 2.0) << name;
    }
}

TEST_F(MMXSoundIteratorTest, SeekLandsOnTheExactFrame)
{
    const std::string source = "'" + Source().string() + "'";
    const std::pair<const char*, std::string> cases[] = {
        {"seek.wav", "ffmpeg -v error -y -i " + source + " -c:a pcm_s16le"},
        {"seek.mp3", "ffmpeg -v error -y -i " + source + " -c:a libmp3lame"},
        {"seek.m4a", "ffmpeg -v error -y -i " + source + " -c:a aac"},
    };
    for (const auto& [name, command] : cases) {
        const fs::path file = Make(name, command);
        std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(file)));
        ASSERT_NE(it, nullptr) << name;
        it->Begin(44100, 16, 2);
        const auto full = DecodeAll<int16_t>(*it);
        // The targets jump backwards and forwards, so a seek that can just skip ahead would fail.
        for (uint32_t target : {50000u, 1u, 33333u, 60000u, 1000u}) {
            it->Seek(target);
            std::vector<int16_t> block(2 * 500);
            uint32_t count = 500;
            ASSERT_TRUE(it->FillNextBuffer(block.data(), count)) << name << " at " << target;
            ASSERT_EQ(count, 500u);
            // Frame n starts at sample 2 * n in interleaved stereo. The expected block comes from
            // one uninterrupted decode of the same file.
            EXPECT_TRUE(std::equal(block.begin(), block.end(), full.begin() + 2 * target)) << name << " at " << target;
            EXPECT_EQ(it->GetPosition(), target + 500);
        }
        // Ten frames past the end: seeking there is allowed, and the next read reports the end
        // with a count of 0.
        it->Seek(uint32_t(full.size() / 2 + 10));
        uint32_t count = 10;
        std::vector<int16_t> block(20);
        EXPECT_FALSE(it->FillNextBuffer(block.data(), count)) << name;
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(MMXSoundIteratorTest, BadSourcesThrowTheirOwnCodes)
{
    // Runs the whole path, since an error may arise on creation, in Begin or while decoding. It
    // returns the exception's code, or 0 if none was thrown; other exception types pass through.
    auto codeOf = [](UT_SharedPtr<MMX_SoundData> sound) -> int32_t {
        try {
            std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(sound));
            it->Begin(22050, 16, 2);
            DecodeAll<int16_t>(*it);
        } catch (const QT_Exception& e) {
            return e.GetCode();
        }
        return 0;
    };
    UT_SharedPtr<MMX_SoundData> empty(new MMX_SoundData);
    // Opening succeeds without the file, so the failure shows when the iterator needs the bytes.
    empty->OpenFile_priv(UT_String(u"gone.wav"), Spec(m_dir.path()));
    EXPECT_EQ(codeOf(empty), -43);
    EXPECT_EQ(codeOf(Sound(std::vector<uint8_t>(200, 0x55), "noise.wav")), MMX_QTSoundDataIterator::kCannotOpen);
    const fs::path video
        = Make("video.mov", "ffmpeg -v error -y -f lavfi -i testsrc=size=32x32:rate=5 -t 1 -c:v mpeg4");
    // The file is a valid movie with pictures but no sound track, which has a code different from
    // that of unreadable data.
    EXPECT_EQ(codeOf(SoundFile(video)), QT_Exception::kNullPointer);
    // A zero rate in a WAVE header.
    auto bytes = WaveImage(Ramp(100), 22050, 2);
    // Bytes 24 to 27 of this WAVE header hold the sample rate. Which code results is left open
    // below; it must just not be 0.
    std::memset(&bytes[24], 0, 4);
    EXPECT_NE(codeOf(Sound(bytes, "zero.wav")), 0);
    // A rate of 1 Hz: the converter would take minutes over a few samples.
    EXPECT_EQ(codeOf(Sound(WaveImage(Ramp(400), 1, 2), "slow.wav")), MMX_QTSoundDataIterator::kBadFormat);

    // Truncated data ends early, without an error.
    auto whole = WaveImage(Ramp(1000), 22050, 2);
    // Keeps the 44-byte header, 300 frames of 4 bytes and half a frame more. The half frame is
    // dropped, leaving 300 * 2 = 600 samples.
    whole.resize(44 + 4 * 300 + 2);
    std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(Sound(whole, "cut.wav")));
    it->Begin(22050, 16, 2);
    EXPECT_EQ(DecodeAll<int16_t>(*it).size(), 600u);

    // Six channels are mixed down to two.
    const fs::path surround
        = Make("six.wav", "ffmpeg -v error -y -f lavfi -i sine=sample_rate=8000:duration=0.5 -ac 6");
    std::unique_ptr<MMX_SoundDataIterator> six(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(surround)));
    // The iterator reports two channels here, not the six in the file, so callers never have to
    // ask for more than stereo.
    EXPECT_EQ(six->GetSourceChannels(), 2);
    six->Begin(8000, 16, 2);
    // Half a second at 8000 Hz is 4000 frames, or 8000 samples in stereo.
    EXPECT_EQ(DecodeAll<int16_t>(*six).size(), 8000u);
}

// Joined streams change rate and channel count in mid-stream: each part is
// converted from its own format, none read as the one before it.
TEST_F(MMXSoundIteratorTest, FormatChangesInMidStreamAreConvertedPartByPart)
{
    const fs::path low = Make("low.mp3", "ffmpeg -v error -y -f lavfi -i sine=sample_rate=11025:duration=1 -ac 1");
    const fs::path high = Make("high.mp3", "ffmpeg -v error -y -f lavfi -i sine=sample_rate=44100:duration=1 -ac 2");
    std::vector<uint8_t> joined = ReadBytes(low);
    const std::vector<uint8_t> second = ReadBytes(high);
    // The files are joined byte for byte, so the format changes inside a single stream.
    joined.insert(joined.end(), second.begin(), second.end());
    std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(Sound(joined, "joined.mp3")));
    it->Begin(22050, 16, 2);
    const std::vector<int16_t> samples = DecodeAll<int16_t>(*it);
    // Two seconds of stereo at 22050 Hz, give or take the encoder's padding.
    EXPECT_NEAR(double(samples.size()), 2 * 2 * 22050.0, 2 * 4096.0);
}

TEST_F(MMXSoundIteratorTest, FactoryAnswersByTheNamesExtension)
{
    // The same valid bytes are used throughout, so the name alone decides the answer. A name that
    // is nothing but ".wav" does not count as having the extension, and letter case is ignored.
    const auto bytes = WaveImage(Ramp(100), 22050, 2);
    EXPECT_EQ(MMX_SoundDataIterator::CreateSoundIterator(Sound(bytes, "notes.txt")), nullptr);
    EXPECT_EQ(MMX_SoundDataIterator::CreateSoundIterator(Sound(bytes, ".wav")), nullptr);
    EXPECT_EQ(MMX_SoundDataIterator::CreateSoundIterator(UT_SharedPtr<MMX_SoundData>()), nullptr);
    std::unique_ptr<MMX_SoundDataIterator> upper(MMX_SoundDataIterator::CreateSoundIterator(Sound(bytes, "A.WAV")));
    EXPECT_NE(upper, nullptr);
}

TEST_F(MMXSoundIteratorTest, ScratchFileOfTenBytesHoldsTwoFrames)
{
    // The sound's own single byte plays no part; the iterator reads the scratch file.
    UT_SharedPtr<MMX_SoundData> sound = Sound({1}, "s.wav");
    PL_FileSpec file;
    ASSERT_EQ(file.InitTempFile(), 0);
    WriteBytes(file.GetUTF8Path(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    sound->SetScratchFile(file);
    MMX_ScratchSoundDataIterator it(sound);
    // A frame takes 4 bytes, 16-bit stereo, so ten bytes hold two frames and the last two bytes
    // are left out.
    EXPECT_EQ(it.GetSampleCount(), 2u);
    it.Begin(8000, 8, 1);
    // The format passed to Begin has no effect, because scratch data has a fixed one.
    EXPECT_EQ(it.GetRate(), 22050u);
    uint8_t buffer[16] = {};
    // Asking for no frames succeeds; false is kept for the end of the data.
    uint32_t count = 0;
    EXPECT_TRUE(it.FillNextBuffer(buffer, count));
    count = 4;
    EXPECT_TRUE(it.FillNextBuffer(buffer, count));
    // Four frames were wanted and two exist, so a short block still returns true with the real
    // count.
    EXPECT_EQ(count, 2u);
    it.Seek(5u);
    count = 4;
    EXPECT_FALSE(it.FillNextBuffer(buffer, count));
    EXPECT_EQ(count, 0u);
    it.Seek(1u);
    count = 4;
    EXPECT_TRUE(it.FillNextBuffer(buffer, count));
    // Frame 1 begins at byte offset 4, where the file holds 5.
    EXPECT_EQ(buffer[0], 5);

    sound->SetScratchFile(Spec(m_dir.path() / "missing.raw"));
    // The file is needed in the constructor, so its absence shows there and not at the first read.
    EXPECT_THROW(MMX_ScratchSoundDataIterator missing(sound), QT_Exception);
}

namespace {

class MMXClipIteratorTest : public ::testing::Test
{
protected:
    // The sound lasts 3 seconds, 66150 frames at 22050 Hz. The clip takes its middle second,
    // frames 22050 to 44099, twice, which makes 44100 frames. Start and end frame count in the
    // frame rate given to Play.
    MMXClipIteratorTest()
        : m_sound(Sound(WaveImage(Ramp(66150), 22050, 2), "ramp.wav"))
    {
        m_desc.m_inPoint = 1.0f;
        m_desc.m_outPoint = 2.0f;
        m_desc.m_loopCount = 2;
        m_desc.m_startFrame = 0;
        m_desc.m_endFrame = 18;
    }
    // Builds a new iterator per call, so changes to m_desc take effect. A frame rate of 0 plays
    // without the frame limit, and UINT32_MAX means no seek.
    std::vector<int16_t> Play(int frameRate, uint32_t seek = UINT32_MAX)
    {
        MMX_SoundBufferDataIterator it(m_sound, m_desc, frameRate);
        it.Begin(22050, 16, 2);
        if (seek != UINT32_MAX)
            it.Seek(seek);
        // 5000 does not divide the 22050 frames of one pass, so a block has to run across the
        // point where the loop starts again.
        return DecodeAll<int16_t>(it, 5000);
    }
    UT_SharedPtr<MMX_SoundData> m_sound;
    MMX_SoundBufferDesc m_desc;
};

} // namespace

TEST_F(MMXClipIteratorTest, LoopsRepeatTheStretchAndTheFrameLimitCutsIt)
{
    const auto all = Play(0);
    ASSERT_EQ(all.size(), 2u * 44100);
    // Picks the edges of both passes. Frame 22050 is the first of the second pass and must hold
    // the same as frame 0; frame 30000 is 7950 frames into it, so source frame 30000, whose ramp
    // value is 0.
    for (uint32_t k : {0u, 1u, 22049u, 22050u, 30000u, 44099u})
        EXPECT_EQ(all[2 * k], int16_t((22050 + k % 22050) % 30000)) << "frame " << k;
    // 18 frames at 12 a second are 1.5 seconds, or 33075 sound frames, which cuts the second pass
    // in half.
    EXPECT_EQ(Play(12).size(), 2u * 33075);
    const auto sought = Play(0, 30000);
    ASSERT_EQ(sought.size(), 2u * (44100 - 30000));
    EXPECT_EQ(sought[0], int16_t((22050 + 7950) % 30000));
    // Seeking to exactly the clip's length is the end, not an error.
    EXPECT_TRUE(Play(0, 44100).empty());

    MMX_SoundBufferDataIterator ended(m_sound, m_desc, 0);
    ended.Begin(22050, 16, 2);
    ended.Seek(44100u);
    int16_t block[8];
    uint32_t count = 2;
    EXPECT_FALSE(ended.FillNextBuffer(block, count));
    EXPECT_EQ(count, 0u);

    // An out point not after the in point makes an empty clip.
    m_desc.m_outPoint = 1.0f;
    EXPECT_TRUE(Play(0).empty());
    // The factory gives no iterator for this extension, and the constructor turns that into an
    // exception.
    EXPECT_THROW(MMX_SoundBufferDataIterator(Sound({1}, "x.txt"), m_desc, 0), std::runtime_error);
}

// Lengths of long clips at 48 kHz do not wrap in 32 bits.
TEST_F(MMXClipIteratorTest, LongClipLengthsAreCountedIn64Bits)
{
    // 100 seconds * 1000 loops * 48000 Hz are 4800000000 frames, above the 32-bit maximum of
    // 4294967295. The out point lies beyond the 3 seconds of sound, so the length comes from the
    // description.
    m_desc.m_inPoint = 0.0f;
    m_desc.m_outPoint = 100.0f;
    m_desc.m_loopCount = 1000;
    m_desc.m_endFrame = 200000;
    MMX_SoundBufferDataIterator unlimited(m_sound, m_desc, 0);
    unlimited.Begin(48000, 16, 2);
    EXPECT_EQ(unlimited.GetLength(), 4800000000ull);
    // The 32-bit count stops at its maximum instead of wrapping to a small number.
    EXPECT_EQ(unlimited.GetSampleCount(), UINT32_MAX);
    MMX_SoundBufferDataIterator limited(m_sound, m_desc, 12);
    limited.Begin(48000, 16, 2);
    // 200000 frames at 12 a second, times 48000, are 800000000. Multiplying before dividing would
    // pass 32 bits on the way.
    EXPECT_EQ(limited.GetLength(), 800000000ull);
}

TEST_F(MMXClipIteratorTest, VolumeAndEnvelopeScaleTheSamples)
{
    m_desc.m_inPoint = 0.0f;
    m_desc.m_outPoint = 3.0f;
    m_desc.m_loopCount = 1;
    m_desc.m_volume = 0.5f;
    auto halved = Play(0);
    ASSERT_EQ(halved.size(), 2u * 66150);
    // The right channel is negative, which shows the rounding: frame 3 holds -3, and half of it
    // must be -1, towards zero, not -2.
    for (uint32_t k : {0u, 3u, 29999u, 40001u})
        EXPECT_EQ(halved[2 * k + 1], int16_t(-int((k % 30000)) / 2)) << "frame " << k;

    m_desc.m_volume = 1.0f;
    // The level rises from 0 to 1 over the first second and then stays at its last value.
    m_desc.m_envelope.GetPoints() = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    const auto ramped = Play(0);
    for (uint32_t k : {0u, 1u, 11025u, 22049u, 22050u, 50000u}) {
        const int16_t original = int16_t(k % 30000);
        // Frame 11025 is half way up the ramp, so its value 11025 becomes about 5512; the
        // tolerance of 1 allows for rounding.
        const double level = k < 22050 ? k / 22050.0 : 1.0;
        EXPECT_NEAR(ramped[2 * k], original * level, 1.0) << "frame " << k;
    }
    // At full level samples pass unchanged, so no tolerance is given after the ramp.
    EXPECT_EQ(ramped[2 * 50000], int16_t(50000 % 30000));
}

TEST(MMXClipRamps, SamplesClipAtTheirLimits)
{
    short s16[] = {30000, -30000, 100};
    // The arguments after the count are the change of level per frame, the starting level and the
    // stride. Here 30000 * 1.5 = 45000 is held at 32767 instead of wrapping to a negative value.
    MMX_SoundBufferDataIterator::ApplyRamp16(s16, 3, 0.0, 1.5, 1);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    EXPECT_EQ(s16[2], 150);
    unsigned char s8[] = {250, 128, 0, 129};
    // 8-bit samples are unsigned around 128, so the distance from 128 is scaled: 250 is 122 above,
    // doubled to 244, and is held at 255, while 129 becomes 130.
    MMX_SoundBufferDataIterator::ApplyRamp8(s8, 4, 0.0, 2.0, 1);
    EXPECT_EQ(s8[0], 255);
    EXPECT_EQ(s8[1], 128);
    EXPECT_EQ(s8[2], 0);
    EXPECT_EQ(s8[3], 130);
    short stereo[] = {1000, 1000, 1000, 1000};
    // A stride of 2 scales one channel and leaves the other alone. The level starts at 0 and grows
    // by 0.5 a frame, giving 0 and then 500.
    MMX_SoundBufferDataIterator::ApplyRamp16(stereo, 2, 0.5, 0.0, 2);
    EXPECT_EQ(stereo[0], 0);
    EXPECT_EQ(stereo[2], 500);
    EXPECT_EQ(stereo[1], 1000);
}

TEST_F(MMXSoundIteratorTest, WaveFormOverviewHas1500EntriesASecondAndMonoFillsBothChannels)
{
    const fs::path mono = Make("mono.wav", "ffmpeg -v error -y -f lavfi -i sine=sample_rate=44100:duration=2 -ac 1");
    UT_SharedPtr<MMX_SoundData> sound = SoundFile(mono);
    std::unique_ptr<MMX_SoundBuffer> buffer(MMX_SoundBuffer::Create(sound, 12));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->m_outPoint, 2.0f);
    // Two seconds at 12 frames a second are 24 frames; the end frame comes out one higher.
    EXPECT_EQ(buffer->m_endFrame, 25u);
    ASSERT_TRUE(buffer->ComputeWaveForm(nullptr));
    const MMX_SoundData::WaveForm& overview = *sound->GetWFFData();
    // 2 seconds * 1500 entries. The overview is stored in the sound, not in the buffer that
    // computed it.
    EXPECT_EQ(overview.size(), 3000u);
    int loud = 0;
    for (const auto& [left, right] : overview) {
        EXPECT_EQ(left, right);
        loud += left > 8 || left < -8;
    }
    // A flat overview would also have equal channels, so a good share of the entries must show the
    // tone.
    EXPECT_GT(loud, 1000);
    EXPECT_TRUE(buffer->IsDisplayable());
}

// Resampling is deterministic: the same sound gives the same samples from
// any converter (wherever it lies in memory), in any block size, and stays
// within a step of the resampler run by the reference tool at the same
// settings.
TEST_F(MMXSoundIteratorTest, ResamplingGivesTheSameSamplesEveryTime)
{
    const std::string source = "'" + Source().string() + "'";
    // The rate, bits and channels here are the wanted output, unlike the source format made by the
    // command.
    struct Case
    {
        const char* name;
        std::string command;
        uint32_t rate;
        int bits, channels;
    };
    const Case cases[] = {
        {"r22.wav", "ffmpeg -v error -y -i " + source + " -ac 1 -ar 22050 -c:a pcm_s16le", 8000, 16, 1},
        {"r44.wav", "ffmpeg -v error -y -i " + source + " -c:a pcm_s16le", 8000, 16, 1},
        {"r44s.wav", "ffmpeg -v error -y -i " + source + " -c:a pcm_s16le", 22050, 16, 2},
        {"r11.wav", "ffmpeg -v error -y -i " + source + " -ac 1 -ar 11025 -c:a pcm_u8", 8000, 8, 1},
    };
    for (const Case& c : cases) {
        const fs::path file = Make(c.name, c.command);
        // Two sounds and two iterators are alive together, so their converters lie at different
        // addresses and share no position.
        std::unique_ptr<MMX_SoundDataIterator> first(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(file)));
        std::unique_ptr<MMX_SoundDataIterator> second(MMX_SoundDataIterator::CreateSoundIterator(SoundFile(file)));
        EXPECT_NE(first, nullptr) << c.name;
        EXPECT_NE(second, nullptr) << c.name;
        if (!first || !second)
            continue;
        first->Begin(c.rate, c.bits, c.channels);
        second->Begin(c.rate, c.bits, c.channels);
        const auto once = DecodeAll<uint8_t>(*first, 4096);
        EXPECT_EQ(once.size(), std::size_t(first->GetSampleCount()) * first->GetFrameBytes()) << c.name;
        // Blocks of 333 frames split the stream at other places than 4096 does, so samples must
        // not depend on what the converter holds between calls.
        EXPECT_TRUE(DecodeAll<uint8_t>(*second, 333) == once) << c.name;
        // Beginning again on a used iterator must clear what the earlier run left in the
        // converter, or the first samples would differ.
        first->Begin(c.rate, c.bits, c.channels);
        EXPECT_TRUE(DecodeAll<uint8_t>(*first, 1000) == once) << c.name;

        const std::string reference = RunTool("ffmpeg -v error -i '" + file.string()
            + "' -af aresample=resampler=soxr:precision=20:internal_sample_fmt=fltp -f "
            + (c.bits == 8 ? "u8" : "s16le") + " -ac " + std::to_string(c.channels) + " -ar " + std::to_string(c.rate)
            + " -");
        int worst = 0;
        const std::size_t bytes = c.bits / 8;
        // The two lengths may differ slightly, so the comparison covers the shorter one, counted
        // in samples.
        const std::size_t n = std::min(reference.size(), once.size()) / bytes;
        for (std::size_t i = 0; i < n; ++i) {
            int a = once[i * bytes], b = uint8_t(reference[i * bytes]);
            if (bytes == 2) {
                // Joins two little-endian bytes and restores the sign: 0xFE, 0xFF is -2. 8-bit
                // samples are compared as they are, unsigned.
                a = int16_t(a | once[i * 2 + 1] << 8);
                b = int16_t(b | uint8_t(reference[i * 2 + 1]) << 8);
            }
            worst = std::max(worst, std::abs(a - b));
        }
        // The mono cases give about 12000 samples, 1.5 seconds at 8000 Hz. Without this check an
        // empty reference would pass, as worst would stay 0.
        EXPECT_GT(n, 10000u) << c.name;
        EXPECT_LE(worst, 1) << c.name;
    }
}
