/*
 * Follows sound through the movie code in both directions: sounds defined in a tag of their own,
 * MP3 sources whose frame headers are examined, and sound streamed frame by frame. Reading and
 * writing share one flags byte with the format in the high four bits, then two bits of rate, one
 * of sample size and one of channels. For streamed sound a head tag describes the blocks that
 * follow it, so a block can be decoded only after its head. The last test has ffprobe judge the
 * written file.
 */
#include "flaSound.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaMovie.h"
#include "flaRead.h"

#include "MMX_SoundData.h"
#include "PL_FilePath.h"
#include "TestTempDir.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A DefineSound body (after the tag header) read by a fresh sound.
std::unique_ptr<flaSound> flaSoundTestRead(const std::vector<uint8_t>& body)
{
    const std::vector<uint8_t> tag = SwfTestBytes().tag(14, body, true).raw();
    flaRead reader(int(tag.size()), tag.data());
    // GetTag must run before ReadSoundFromFile, because it consumes the tag header and sets the
    // end of the body.
    EXPECT_EQ(reader.GetTag(), 14);
    auto sound = std::make_unique<flaSound>();
    sound->ReadSoundFromFile(reader);
    return sound;
}

// frames MPEG audio frames of the given header, each zero-filled to its length.
std::vector<uint8_t> flaSoundTestFrames(uint32_t header, int frames, unsigned length)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame(length, 0);
        // MPEG frame headers are stored high byte first, unlike the numbers in the movie's own
        // tags.
        frame[0] = uint8_t(header >> 24);
        frame[1] = uint8_t(header >> 16);
        frame[2] = uint8_t(header >> 8);
        frame[3] = uint8_t(header);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::vector<uint8_t> flaSoundTestWritten(flaMovie& movie)
{
    flaDump dump(550, nullptr);
    EXPECT_TRUE(movie.DumpMovieToBuffer(dump));
    return {dump.GetData().begin(), dump.GetData().end()};
}

// The tag codes of a written movie, after its 21-byte header.
std::vector<int> flaSoundTestCodes(const std::vector<uint8_t>& bytes)
{
    flaRead reader(int(bytes.size()), bytes.data());
    // The header is 8 fixed bytes, 9 for the frame rectangle and 4 for rate and frame count. The 9
    // holds for the 550 by 400 frame these tests use; a size with other field widths would move
    // the first tag.
    reader.SetPosition(21);
    std::vector<int> codes;
    while (reader.GetPosition() < reader.GetDataLength()) {
        codes.push_back(reader.GetTag());
        // Jumping to the tag end skips the body unread, so the loop works for tags of any kind.
        reader.SetPosition(reader.GetTagEnd());
    }
    return codes;
}

} // namespace

TEST(flaSound, DefineSoundFieldsAreDecoded)
{
    struct Case
    {
        // Example: 0x17 is 0001 01 1 1 in bits, which gives ADPCM, rate code 1 (11025), 16 bits
        // and stereo.
        uint8_t flags;
        flaSound::CompressFormat_e format;
        unsigned rate;
        unsigned short size;
        unsigned short channels;
    };
    const Case cases[] = {
        {0x00, flaSound::eUncompressed, 5500, 8, 1},
        {0x17, flaSound::eADPCM, 11025, 16, 2},
        {0x29, flaSound::eMP3, 22050, 8, 2},
        {0x0E, flaSound::eUncompressed, 44100, 16, 1},
        // Formats the movie does not know read their data as uncompressed.
        {0x3E, flaSound::eUncompressed, 44100, 16, 1},
        {0xF0, flaSound::eUncompressed, 5500, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        // The body is id 9, the flags, a sample count of 2 and four data bytes. For MP3 the first
        // two of those are the seek samples, low byte first, which leaves two bytes of sound.
        const auto sound = flaSoundTestRead({9, 0, c.flags, 2, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
        EXPECT_EQ(sound->GetId(), 9);
        EXPECT_EQ(sound->GetCompressFormat(), c.format);
        EXPECT_EQ(sound->GetSampleRate(), c.rate);
        EXPECT_EQ(sound->GetSampleSize(), c.size);
        EXPECT_EQ(sound->GetChannels(), c.channels);
        EXPECT_EQ(sound->GetSampleCount(), 2u);
        if (c.format == flaSound::eMP3) {
            // The seek samples come first.
            EXPECT_EQ(sound->GetBuffer().GetSeekSamples(), 0xBBAAu);
            ASSERT_EQ(sound->GetSize(), 2u);
            EXPECT_EQ(sound->GetSamplePtr()[0], 0xCC);
        } else {
            ASSERT_GE(sound->GetSize(), 4u);
            EXPECT_EQ(sound->GetSamplePtr()[0], 0xAA);
        }
    }
}

// Uncompressed data shorter than its samples is zero-filled to them, up to
// a cap a hostile header cannot pass.
TEST(flaSound, UncompressedDataIsSizedByItsSamplesWithinACap)
{
    // Flags 0x03 mean uncompressed, 16 bits and stereo, and 40 1F is 8000 samples: 8000 * 2 * 2 =
    // 32000 bytes, of which the tag supplies three.
    const auto stereo = flaSoundTestRead({1, 0, 0x03, 0x40, 0x1F, 0, 0, 1, 2, 3});
    ASSERT_EQ(stereo->GetSize(), 32000u); // 8000 16-bit stereo samples
    EXPECT_EQ(stereo->GetSamplePtr()[2], 3);
    EXPECT_EQ(stereo->GetSamplePtr()[3], 0);
    EXPECT_EQ(stereo->GetSamplePtr()[31999], 0);

    const auto hostile = flaSoundTestRead({1, 0, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 1});
    EXPECT_EQ(hostile->GetSize(), flaSound::kMaxDeclaredBytes);
    // The cap limits the memory reserved, not the description: the sample count stays as it was
    // read, so it must not be used to index the buffer.
    EXPECT_EQ(hostile->GetSampleCount(), 0xFFFFFFFFu);

    // One 8-bit mono sample needs a single byte, yet all four are kept, so the computed size is a
    // minimum and never shortens the data.
    const auto longer = flaSoundTestRead({1, 0, 0x00, 1, 0, 0, 0, 1, 2, 3, 4});
    EXPECT_EQ(longer->GetSize(), 4u);
}

TEST(flaSound, DefineSoundIsWrittenWithRateCodesAtTheirBoundaries)
{
    struct Case
    {
        unsigned rate;
        int code;
    };
    // Each pair of rates sits on both sides of a step to the next code. 33075 is halfway between
    // 22050 and 44100 and still takes the lower code, and rates above 44100 stay at code 3.
    for (const Case& c : {Case {5500, 0}, Case {8250, 0}, Case {8251, 1}, Case {16537, 1}, Case {16538, 2},
             Case {33075, 2}, Case {33076, 3}, Case {48000, 3}}) {
        SCOPED_TRACE(c.rate);
        flaSound sound;
        sound.SetId(3);
        sound.SetCompressFormat(flaSound::eADPCM);
        sound.SetSampleRate(c.rate);
        sound.SetSampleSize(16);
        sound.SetChannels(1);
        sound.SetSampleCount(100);
        sound.SetSoundBytes(new unsigned char[2] {0x12, 0x34}, 2);
        flaDump dump(550, nullptr);
        sound.DumpSoundInFile(dump);
        sound.DumpSoundInFile(dump); // once only
        const auto& bytes = dump.GetData();
        // The flags combine ADPCM (0x10), the rate code in bits 2 and 3, and 16 bits (0x02) with
        // the stereo bit clear. A rate of 8251 has code 1 and gives 0x16.
        const std::vector<uint8_t> expected
            = SwfTestBytes().tag(14, {3, 0, uint8_t(0x10 | c.code << 2 | 0x02), 100, 0, 0, 0, 0x12, 0x34}, true).raw();
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    }

    // MP3 data follows a seek-samples value of 0.
    flaSound mp3;
    mp3.SetId(1);
    mp3.SetCompressFormat(flaSound::eMP3);
    mp3.SetSampleRate(44100);
    mp3.SetSampleSize(16);
    mp3.SetChannels(2);
    mp3.SetSampleCount(1152);
    mp3.SetSoundBytes(new unsigned char[1] {0xFF}, 1);
    flaDump dump(550, nullptr);
    mp3.DumpSoundInFile(dump);
    const auto& bytes = dump.GetData();
    // 0x2F is MP3, rate code 3, 16 bits and stereo. 80 04 00 00 is 1152 samples, then come two
    // zero bytes of seek samples and the one data byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
        SwfTestBytes().tag(14, {1, 0, 0x2F, 0x80, 0x04, 0, 0, 0, 0, 0xFF}, true).raw());
}

TEST(flaSound, OnlyMp3StreamsAtMovieRatesPassThrough)
{
    // MPEG-1 layer III 128 kbit/s: 417-byte frames of 1152 samples.
    const auto mpeg1 = [](uint8_t rateBits, int frames) {
        return flaSoundTestFrames(0xFFFB9000u | uint32_t(rateBits) << 10, frames, 417);
    };
    // The 0xFF inside this junk is followed by 0x00, which lacks the remaining sync bits, so the
    // search must go on past it to the first real frame.
    std::vector<uint8_t> junk = {'I', 'D', '3', 0xFF, 0x00, 0x12};
    std::vector<uint8_t> withJunk = junk;
    const auto three = mpeg1(0, 3);
    withJunk.insert(withJunk.end(), three.begin(), three.end());
    std::vector<uint8_t> withTrailer = three;
    withTrailer.insert(withTrailer.end(), {'T', 'A', 'G', 0, 0, 0});
    std::vector<uint8_t> mono = mpeg1(0, 1);
    // The top two bits of the fourth header byte are the channel mode, and 11 is mono.
    mono[3] = 0xC0;
    // A valid frame header follows the container signature here and in the AIFF bytes, so a plain
    // search for sync would accept both. They must be refused by their signature.
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0xFF, 0xFB, 0x90, 0};
    std::vector<uint8_t> aiff = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'C', 0xFF, 0xFB, 0x90, 0};
    std::vector<uint8_t> emphasis = mpeg1(0, 1);
    emphasis[3] = 0x02;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool result;
        // A stream can be parsed and still be unsupported. 48,000 Hz is reported as 44100 and
        // 32,000 Hz as 22050, but with supported false, because the frames themselves keep their
        // own rate.
        bool supported;
        unsigned rate;
        unsigned short channels;
        unsigned samples;
        std::size_t skipped;
    };
    // At 32,000 Hz this bit rate means frames of 576 bytes, so the 417-byte frame in that case is
    // cut short and still counts its 1152 samples. The last case ends after two of the four header
    // bytes and is refused.
    const Case cases[] = {
        {"MPEG-1 44,100 Hz", mpeg1(0, 3), true, true, 44100, 2, 3 * 1152, 0},
        {"MPEG-1 48,000 Hz", flaSoundTestFrames(0xFFFB9400u, 2, 384), true, false, 44100, 2, 2 * 1152, 0},
        {"MPEG-1 32,000 Hz", mpeg1(2, 1), true, false, 22050, 2, 1152, 0},
        // MPEG-2 layer III 64 kbit/s, 208-byte frames of 576 samples.
        {"MPEG-2 22,050 Hz", flaSoundTestFrames(0xFFF38000u, 4, 208), true, true, 22050, 2, 4 * 576, 0},
        {"MPEG-2.5 11,025 Hz", flaSoundTestFrames(0xFFE38000u, 1, 417), true, true, 11025, 2, 576, 0},
        {"leading junk skipped", withJunk, true, true, 44100, 2, 3 * 1152, junk.size()},
        {"trailing tag not counted", withTrailer, true, true, 44100, 2, 3 * 1152, 0},
        {"mono", mono, true, true, 44100, 1, 1152, 0},
        {"WAVE", wave, false, false, 0, 0, 0, 0},
        {"AIFF", aiff, false, false, 0, 0, 0, 0},
        {"reserved emphasis", emphasis, false, false, 0, 0, 0, 0},
        {"no frame sync", {0xFF, 0x1F, 0x00, 0xFF}, false, false, 0, 0, 0, 0},
        {"sync at the very end", {0x00, 0xFF, 0xFB}, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound made from a source starts supported.
        auto* data = new MMX_SoundData;
        ASSERT_TRUE(data->ImportFile_priv(c.bytes.data(), uint32_t(c.bytes.size()), UT_String("s")));
        flaSound sound {UT_SharedPtr<MMX_SoundData>(data)};
        // Checked before RipInfo, so that a false afterwards can only come from that call.
        ASSERT_TRUE(sound.IsSupported());
        EXPECT_EQ(sound.RipInfo(), c.result);
        // After a refusal the other fields are not compared, so the zeros in those rows carry no
        // meaning.
        if (!c.result)
            continue;
        EXPECT_EQ(sound.GetCompressFormat(), flaSound::eMP3);
        EXPECT_EQ(sound.IsSupported(), c.supported);
        EXPECT_EQ(sound.GetSampleRate(), c.rate);
        EXPECT_EQ(sound.GetChannels(), c.channels);
        EXPECT_EQ(sound.GetSampleSize(), 16);
        EXPECT_EQ(sound.GetSampleCount(), c.samples);
        // Leading junk is removed from the data, so it starts at a frame. The trailing tag stays
        // in the size although it adds no samples.
        ASSERT_EQ(sound.GetSize(), c.bytes.size() - c.skipped);
        EXPECT_EQ(sound.GetSamplePtr()[0], 0xFF);
    }
    // Without a source there is nothing to examine, and RipInfo returns false.
    flaSound none;
    EXPECT_FALSE(none.RipInfo());
}

// The streamed sound: nothing without an active stream; the head before the
// first frame and each frame's block before its tags; empty blocks skipped.
TEST(flaSound, StreamedSoundIsWrittenOnlyWhenActive)
{
    const auto build = [](bool active) {
        auto movie = std::make_unique<flaMovie>();
        movie->SetFrameSize(550, 400);
        movie->CreateFrames(3);
        // Frame 0 gets a block without data, frame 1 three bytes and frame 2 no block at all,
        // which covers the three states a frame can be in.
        movie->GetFrame(0)->PlaceStreamedSoundInFrame(std::make_unique<flaBuffer>());
        auto* bytes = new unsigned char[3] {1, 2, 3};
        auto block = std::make_unique<flaBuffer>();
        block->SetData(bytes, 3);
        movie->GetFrame(1)->PlaceStreamedSoundInFrame(std::move(block));
        if (active)
            movie->ActivateStreamedSoundExport(1470);
        return movie;
    };
    auto inactive = build(false);
    EXPECT_EQ(flaSoundTestCodes(flaSoundTestWritten(*inactive)), (std::vector<int> {9, 1, 1, 1, 0}));

    auto active = build(true);
    const std::vector<uint8_t> bytes = flaSoundTestWritten(*active);
    // The head (45) comes before the background colour (9), and the block (19) stands between the
    // first and second ShowFrame, so it belongs to frame 1. The empty block of frame 0 leaves no
    // tag.
    EXPECT_EQ(flaSoundTestCodes(bytes), (std::vector<int> {45, 9, 1, 19, 1, 1, 0}));
    // 0x0B44 is 45 << 6 | 4, a short header with a 4-byte body: playback byte 0, then 0x1B for
    // ADPCM, 22050 Hz, 16 bits and stereo, then 0x05BE, which is 1470.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 27),
        (std::vector<uint8_t> {0x44, 0x0B, 0x00, 0x1B, 0xBE, 0x05}));

    // Read back: the description and the frame's block.
    flaMovie again;
    ASSERT_TRUE(again.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    const flaSound* head = again.GetStreamedSoundRead();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->IsStreamed());
    // A streamed sound has no id of its own in the file, and -1 marks that.
    EXPECT_EQ(head->GetId(), -1);
    EXPECT_EQ(head->GetCompressFormat(), flaSound::eADPCM);
    EXPECT_EQ(head->GetSampleRate(), 22050u);
    EXPECT_EQ(head->GetChannels(), 2);
    EXPECT_EQ(head->GetSampleCount(), 1470u);
    EXPECT_EQ(again.GetFrame(0)->GetStreamedSound(), nullptr);
    const flaBuffer* block = again.GetFrame(1)->GetStreamedSound();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(
        std::vector<uint8_t>(block->GetData(), block->GetData() + block->GetSize()), (std::vector<uint8_t> {1, 2, 3}));
}

TEST(flaSound, StreamBlocksAreDecodedByTheirHead)
{
    // A block before any head is dropped; an MP3 block keeps its sample
    // count and seek samples apart from its bytes.
    const std::vector<uint8_t> bytes = SwfTestBytes()
                                           .header(12, 2)
                                           .tag(19, {9, 9})
                                           .tag(1)
                                           .tag(18, {0x08, 0x2E, 0x40, 0x02})
                                           .tag(19, {0x80, 0x04, 0x10, 0x00, 0xFF, 0xFB})
                                           .tag(1)
                                           .tag(0)
                                           .movie();
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    ASSERT_EQ(movie.GetFrameCount(), 2);
    EXPECT_EQ(movie.GetFrame(0)->GetStreamedSound(), nullptr);
    const flaSound* head = movie.GetStreamedSoundRead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetPlaybackByte(), 0x08);
    EXPECT_EQ(head->GetCompressFormat(), flaSound::eMP3);
    EXPECT_EQ(head->GetSampleRate(), 44100u);
    // 40 02 in the head is 576, while the block starts with 80 04, its own count of 1152, and 10
    // 00, its 16 seek samples. Both counts must survive separately, and the remaining FF FB is the
    // block's sound data.
    EXPECT_EQ(head->GetSampleCount(), 576u);
    const flaBuffer* block = movie.GetFrame(1)->GetStreamedSound();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetSampleCount(), 1152u);
    EXPECT_EQ(block->GetSeekSamples(), 16u);
    ASSERT_EQ(block->GetSize(), 2u);
    EXPECT_EQ(block->GetData()[0], 0xFF);
}

// FFmpeg's demuxer finds our streamed sound.
TEST(flaSound, FfprobeReadsOurStreamedSound)
{
    // Without the tool on the path the test is skipped and not failed. Output of the probe is
    // discarded, as just the exit status matters.
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    pellar::test::TestTempDir dir;
    flaMovie movie;
    movie.SetFrameSize(64, 48);
    movie.SetFrameRate(15);
    movie.CreateFrames(4);
    // 1470 samples per frame at 15 frames per second make 22050 per second, the rate the head
    // declares, so changing the frame rate means changing this number too.
    movie.ActivateStreamedSoundExport(1470);
    for (int f = 0; f < 4; ++f) {
        const unsigned n = 64;
        // The trailing parentheses zero the array, so the block contents are the same on each run.
        auto* block = new unsigned char[n]();
        auto buffer = std::make_unique<flaBuffer>();
        buffer->SetData(block, n);
        movie.GetFrame(f)->PlaceStreamedSoundInFrame(std::move(buffer));
    }
    const auto path = dir.path() / "stream.swf";
    flaDump dump(64, nullptr);
    bool compress = false;
    ASSERT_TRUE(movie.DumpMovieToFile(PL_FileSpec(UT_String(path.string().c_str())), dump, compress));
    // Single quotes keep a path with spaces in one piece. Error output is merged into the pipe, so
    // the final check can print what ffprobe complained about.
    const std::string command = "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '"
        + path.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    // The text is searched and not compared whole, because line ends or warnings may surround the
    // line. If the pipe could not be opened the text is empty and the test fails.
    EXPECT_NE(out.find("adpcm_swf,22050,2"), std::string::npos) << out;
}
