/*
 * Builds sound images in memory from known samples and checks them byte by byte: header fields at
 * fixed offsets, sample order and buffer growth. Samples go in through AddSamples, GetData hands
 * back the finished image, and Image copies it so that LE and BE can read fields from it. WAVE
 * stores numbers low byte first and AIFC high byte first, hence the two readers. The last case
 * writes images to a temporary directory and has sox, ffprobe and ffmpeg decode them, so it needs
 * those tools installed.
 */
#include "MMX_SoundWriter.h"
#include "MMX_TestSupport.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mmx_test;

namespace {

// Starts at the last byte, so the bytes 22 56 read as 0x5622, which is 22050. With a size above 4
// the high bytes would be shifted out of the result.
uint32_t LE(const uint8_t* p, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

uint32_t BE(const uint8_t* p, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | p[i];
    return v;
}

// The copy keeps the result independent of the writer's own storage. A writer without samples
// gives null and length 0, which makes an empty vector.
std::vector<uint8_t> Image(MMX_SoundWriter& writer)
{
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    return std::vector<uint8_t>(data, data + length);
}

} // namespace

TEST(MMXSoundWriter, WaveImageOfThousandStereoFramesHasItsHeaderFields)
{
    const auto tone = Tone16(1000, 2, 22050);
    MMX_SoundWriter writer(false, 22050, 16, 2);
    writer.AddSamples(reinterpret_cast<const unsigned char*>(tone.data()), 1000);
    const auto image = Image(writer);
    // 44 header bytes plus 1000 frames of 2 channels at 2 bytes each. The RIFF size leaves out its
    // own tag and length field: 4044 - 8 = 4036.
    ASSERT_EQ(image.size(), 4044u);
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    EXPECT_EQ(LE(&image[4], 4), 4036u);
    EXPECT_EQ(std::memcmp(&image[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(LE(&image[16], 4), 16u);
    EXPECT_EQ(LE(&image[20], 2), 1u);
    EXPECT_EQ(LE(&image[22], 2), 2u);
    EXPECT_EQ(LE(&image[24], 4), 22050u);
    EXPECT_EQ(LE(&image[28], 4), 22050u * 4);
    EXPECT_EQ(LE(&image[32], 2), 4u);
    EXPECT_EQ(LE(&image[34], 2), 16u);
    EXPECT_EQ(std::memcmp(&image[36], "data", 4), 0);
    EXPECT_EQ(LE(&image[40], 4), 4000u);
    EXPECT_EQ(std::memcmp(&image[44], tone.data(), 4000), 0);
}

TEST(MMXSoundWriter, AifcImageSwapsSixteenBitSamplesAndNamesItsCompression)
{
    const auto tone = Tone16(1000, 2, 22050);
    MMX_SoundWriter writer(true, 22050, 16, 2);
    writer.AddSamples(reinterpret_cast<const unsigned char*>(tone.data()), 1000);
    const auto image = Image(writer);
    // Here 72 bytes precede the 4000 sample bytes, and the FORM size is again 8 less than the
    // whole.
    ASSERT_EQ(image.size(), 4072u);
    EXPECT_EQ(std::memcmp(image.data(), "FORM", 4), 0);
    EXPECT_EQ(BE(&image[4], 4), 4064u);
    EXPECT_EQ(std::memcmp(&image[8], "AIFCFVER", 8), 0);
    EXPECT_EQ(BE(&image[20], 4), 0xA2805140u);
    EXPECT_EQ(BE(&image[32], 2), 2u);
    EXPECT_EQ(BE(&image[34], 4), 1000u);
    EXPECT_EQ(BE(&image[38], 2), 16u);
    // 22050 as an 80-bit extended number.
    const uint8_t rate[10] = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    // 0x400D less the bias 16383 is exponent 14, and the mantissa starts with 0xAC44 = 44100, so
    // the value is 44100 / 2^15 * 2^14 = 22050.
    EXPECT_EQ(std::memcmp(&image[40], rate, 10), 0);
    EXPECT_EQ(std::memcmp(&image[50], "twos", 4), 0);
    // The compression name is a Pascal string of one space: a length byte and a character, two
    // bytes that keep the next chunk on an even offset.
    EXPECT_EQ(image[54], 1);
    EXPECT_EQ(image[55], 0x20);
    EXPECT_EQ(std::memcmp(&image[56], "SSND", 4), 0);
    // The chunk size counts the two 4-byte fields (offset and block size) ahead of the samples, so
    // 8 + 4000; the samples themselves begin at byte 72.
    EXPECT_EQ(BE(&image[60], 4), 4008u);
    for (std::size_t i = 0; i < tone.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(BE(&image[72 + 2 * i], 2)), tone[i]) << "sample " << i;
}

TEST(MMXSoundWriter, EightBitAifcIsRawAndUnchanged)
{
    std::vector<uint8_t> samples(300);
    // The values wrap at 256 (index 37 gives 259 - 256 = 3), so samples on both sides of the
    // midpoint 128 occur.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    MMX_SoundWriter writer(true, 8000, 8, 1);
    writer.AddSamples(samples.data(), 300);
    const auto image = Image(writer);
    ASSERT_EQ(image.size(), 372u);
    EXPECT_EQ(std::memcmp(&image[50], "raw ", 4), 0);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 72, image.end()), samples);
}

TEST(MMXSoundWriter, BufferGrowsToTwiceOrWhatIsNeededAndKeepsItsContents)
{
    const auto tone = Tone16(4000, 2, 22050);
    const auto* bytes = reinterpret_cast<const unsigned char*>(tone.data());
    MMX_SoundWriter writer(false, 22050, 16, 2);
    // Starts at 1 so that the check below proves GetData writes the zero.
    uint32_t length = 1;
    EXPECT_EQ(writer.GetData(length), nullptr);
    EXPECT_EQ(length, 0u);
    writer.AddSamples(bytes, 1000);
    EXPECT_EQ(writer.GetDataCapacity(), 4000u);
    writer.AddSamples(bytes + 4000, 3000);
    // 16000 bytes are needed, more than twice 4000, so the need decides. The next frame needs
    // 16004, less than twice 16000, so doubling decides. The capacity counts sample bytes without
    // the header.
    EXPECT_EQ(writer.GetDataCapacity(), 16000u);
    writer.AddSamples(bytes, 1);
    EXPECT_EQ(writer.GetDataCapacity(), 32000u);
    const auto image = Image(writer);
    ASSERT_EQ(image.size(), 44u + 16004u);
    EXPECT_EQ(std::memcmp(&image[44], bytes, 16000), 0);
    EXPECT_EQ(std::memcmp(&image[44 + 16000], bytes, 4), 0);
}

// An independent reader (sox) reads the images back: its header fields and
// every sample.
TEST(MMXSoundWriter, ImagesReadBackBySox)
{
    struct Case
    {
        const char* name;
        bool aifc;
        uint32_t rate;
        int bits;
        int channels;
    };
    const Case cases[] = {
        {"s16-stereo.wav", false, 22050, 16, 2},
        {"s16-mono.wav", false, 44100, 16, 1},
        {"u8-mono.wav", false, 8000, 8, 1},
        {"s16-stereo.aifc", true, 22050, 16, 2},
        {"u8-stereo.aifc", true, 11025, 8, 2},
    };
    pellar::test::TestTempDir dir;
    for (const Case& c : cases) {
        // An odd count gives the 8-bit mono file 777 data bytes, an odd chunk length.
        const uint32_t frames = 777;
        const auto tone = Tone16(frames, c.channels, c.rate);
        std::vector<uint8_t> raw;
        if (c.bits == 16) {
            raw.resize(tone.size() * 2);
            std::memcpy(raw.data(), tone.data(), raw.size());
        } else {
            // The shift rounds down and 128 is the midpoint of unsigned samples: 12000 becomes 46
            // + 128 = 174 and -12000 becomes -47 + 128 = 81.
            for (int16_t s : tone)
                raw.push_back(static_cast<uint8_t>((s >> 8) + 128));
        }
        MMX_SoundWriter writer(c.aifc, c.rate, c.bits, c.channels);
        writer.AddSamples(raw.data(), frames);
        const auto path = dir.path() / c.name;
        WriteBytes(path, Image(writer));
        const std::string q = "'" + path.string() + "'";
        std::string decoded;
        if (c.aifc && c.bits == 8) {
            // sox knows no AIFC "raw " compression; ffmpeg reads it.
            EXPECT_EQ(RunTool("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration_ts -of "
                              "default=nw=1 "
                          + q),
                "codec_name=pcm_u8\nsample_rate=" + std::to_string(c.rate) + "\nchannels=" + std::to_string(c.channels)
                    + "\nduration_ts=" + std::to_string(frames) + "\n")
                << c.name;
            decoded = RunTool("ffmpeg -v error -i " + q + " -f u8 -");
        } else {
            EXPECT_EQ(RunTool("soxi -r " + q), std::to_string(c.rate) + "\n") << c.name;
            EXPECT_EQ(RunTool("soxi -c " + q), std::to_string(c.channels) + "\n") << c.name;
            EXPECT_EQ(RunTool("soxi -s " + q), std::to_string(frames) + "\n") << c.name;
            EXPECT_EQ(RunTool("soxi -b " + q), std::to_string(c.bits) + "\n") << c.name;
            // Low byte first is asked for AIFC input too, because raw holds the samples in the
            // machine's own order, not the file's.
            const std::string encoding = c.bits == 8 ? "-e unsigned -b 8" : "-e signed -b 16 -L";
            decoded = RunTool("sox " + q + " -t raw " + encoding + " - 2>/dev/null");
        }
        EXPECT_EQ(decoded, std::string(raw.begin(), raw.end())) << c.name;
    }
}
