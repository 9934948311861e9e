/*
 * Checks the ADPCM coder and the sound set-up around it by what they put out. Helpers make a
 * repeatable signal, encode it, decode it and measure the loss. The tests then compare streams
 * with computed bit positions, with FFmpeg's decoder and with the same stream decoded in pieces.
 * The last ones cover the silence added to a short block and the format an iterator is restarted
 * in.
 */
#include "FL_Adpcm.h"
#include "AdpcmFfmpeg.h"
#include "FL_ExportSound.h"
#include "MMX_SoundDataIterator.h"
#include "flaBuffer.h"
#include "flaSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// A chirp with some noise: wide and narrow steps both occur.
std::vector<short> TestSignal(unsigned frames, int channels)
{
    std::vector<short> samples(size_t(frames) * channels);
    uint32_t noise = 12345;
    for (unsigned i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Unsigned wrap-around makes the sequence the same on every run, so a failure can be
            // repeated.
            noise = noise * 1103515245u + 12345u;
            const double t = i / 22050.0;
            // The top 12 bits less 2048 give noise from -2048 to 2047, and adding c to the phase
            // makes the two stereo channels differ.
            const double value = 12000.0 * std::sin(2 * M_PI * (200 + 3000 * t) * t + c) + int(noise >> 20) - 2048;
            samples[size_t(i) * channels + c] = short(std::lround(std::clamp(value, -32768.0, 32767.0)));
        }
    }
    return samples;
}

std::vector<unsigned char> Encode(const std::vector<short>& samples, int channels, unsigned char codeSize)
{
    FL_Adpcm coder(channels == 2, codeSize);
    const unsigned frames = unsigned(samples.size() / channels);
    // BoundBytes gives the room for the worst case; the resize after Compress cuts the vector to
    // the bytes really written.
    std::vector<unsigned char> bytes(coder.BoundBytes(frames));
    bytes.resize(coder.Compress(samples.data(), bytes.data(), frames));
    return bytes;
}

std::vector<short> Decode(const std::vector<unsigned char>& bytes, int channels, unsigned frames)
{
    // The size given here is 0 whatever the stream was made with, so the decoder has to take the
    // real one from the first two bits.
    FL_Adpcm coder(channels == 2, 0);
    std::vector<short> out(size_t(frames) * channels);
    out.resize(size_t(coder.Decompress(bytes.data(), bytes.size(), out.data(), frames)) * channels);
    return out;
}

double SignalToNoise(const std::vector<short>& a, const std::vector<short>& b)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        signal += double(a[i]) * a[i];
        noise += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    // The floor of 1 keeps a perfect match from dividing by zero.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Reads n bits most significant first from a bit offset.
uint32_t BitsAt(const std::vector<unsigned char>& bytes, size_t offset, int n)
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++offset)
        value = value << 1 | ((bytes[offset / 8] >> (7 - offset % 8)) & 1);
    return value;
}
} // namespace

TEST(FL_Adpcm, FiveBitMonoStreamOf4097SamplesHoldsTwoPacketHeaders)
{
    std::vector<short> samples = TestSignal(4097, 1);
    // Sample 4096 is the first of the second packet, so this known value must turn up unchanged in
    // that packet's header.
    samples[4096] = -1234;
    const std::vector<unsigned char> bytes = Encode(samples, 1, 5);
    // Two bits of code size, then a header of 16 sample bits and 6 index bits, 4095 codes for the
    // rest of the packet and a second header: 20521 bits, or 2566 bytes.
    const size_t bits = 2 + 22 + 4095 * 5 + 22;
    EXPECT_EQ(bytes.size(), (bits + 7) / 8);
    // The code size is stored less 2, so 5 is written as 3.
    EXPECT_EQ(BitsAt(bytes, 0, 2), 3u);
    EXPECT_EQ(int16_t(BitsAt(bytes, 2, 16)), samples[0]);
    EXPECT_EQ(int16_t(BitsAt(bytes, 2 + 22 + 4095 * 5, 16)), -1234);
    // The last sample has no successor: its packet's index is 0.
    EXPECT_EQ(BitsAt(bytes, 2 + 22 + 4095 * 5 + 16, 6), 0u);

    const std::vector<short> decoded = Decode(bytes, 1, 4097);
    ASSERT_EQ(decoded.size(), 4097u);
    EXPECT_EQ(decoded[0], samples[0]);
    EXPECT_EQ(decoded[4096], -1234);
}

TEST(FL_Adpcm, PacketIndexIsTheSmallestStepCoveringTheNextSample)
{
    struct Case
    {
        short first, next;
        uint32_t index;
    };
    // Steps: 7, 8, ... 16 at index 8; 3024 at 63, the most six bits hold.
    const Case cases[] = {{0, 0, 0}, {0, 7, 0}, {0, 8, 1}, {100, 84, 8}, {-32768, 32767, 63}};
    // Only the size of the difference matters: 100 down to 84 is 16, which index 8 just covers.
    // The last pair is 65535 apart, more than a short or any step holds, so the index stops at 63.
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Encode({c.first, c.next}, 1, 4);
        EXPECT_EQ(BitsAt(bytes, 18, 6), c.index) << c.first << " " << c.next;
    }
}

TEST(FL_Adpcm, OurDecoderAndFfmpegsAgreeOnOurStreams)
{
    struct Case
    {
        int channels;
        unsigned char codeSize;
        unsigned frames;
        double minimumSnr;
    };
    // 8193 frames are two full packets and one frame more, so the last packet is a bare header, as
    // is the whole stream of the one-frame case.
    const Case cases[] = {{1, 2, 5000, 0}, {1, 3, 9000, 8}, {2, 4, 10000, 15}, {2, 5, 8193, 20}, {2, 5, 1, 0}};
    for (const Case& c : cases) {
        const std::vector<short> samples = TestSignal(c.frames, c.channels);
        const std::vector<unsigned char> bytes = Encode(samples, c.channels, c.codeSize);
        const std::vector<short> ours = Decode(bytes, c.channels, c.frames);
        ASSERT_EQ(ours.size(), samples.size()) << int(c.codeSize);
        EXPECT_GE(SignalToNoise(samples, ours), c.minimumSnr) << int(c.codeSize);

        std::vector<short> theirs = adpcmTestDecodeWithFfmpeg(bytes.data(), unsigned(bytes.size()), c.channels);
        // FFmpeg may read a code out of the last byte's padding.
        ASSERT_GE(theirs.size(), ours.size()) << int(c.codeSize);
        // The 2-bit case fills 10042 bits of 1256 bytes, and the 6 bits left over could pass for
        // three more samples.
        theirs.resize(ours.size());
        EXPECT_EQ(theirs, ours) << c.channels << " channels, " << int(c.codeSize) << " bits";
    }
}

TEST(FL_Adpcm, DecodingInPiecesEqualsDecodingAtOnce)
{
    const std::vector<short> samples = TestSignal(9000, 2);
    const std::vector<unsigned char> bytes = Encode(samples, 2, 3);
    const std::vector<short> whole = Decode(bytes, 2, 9000);
    // One coder serves all the calls and keeps its place between them: the input pointer stays at
    // the start while the output pointer moves on.
    FL_Adpcm coder(true, 0);
    std::vector<short> pieces(whole.size());
    unsigned done = 0;
    // The stops fall around the packet edge: after the first header, one frame before the packet
    // ends, then across into the next header. The final 9000 is cut to the 3903 frames left.
    for (unsigned piece : {1u, 4094u, 2u, 1000u, 9000u})
        done += coder.Decompress(
            bytes.data(), bytes.size(), pieces.data() + size_t(done) * 2, std::min(piece, 9000 - done));
    EXPECT_EQ(done, 9000u);
    EXPECT_EQ(pieces, whole);
}

TEST(FL_Adpcm, DecodingNeverWritesMoreThanTheInputHolds)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        bool stereo;
        unsigned expected;
    };
    // 0xC0 begins with the bits 11, meaning 5-bit codes. In the last case 754 bits remain after
    // the size and the stereo header, enough for 75 pairs of codes, so 76 frames come out and 4
    // bits are left.
    const Case cases[] = {
        {{}, false, 0},
        {{0xC0}, false, 0}, // code size only
        {{0xC0, 0, 0}, false, 1}, // 2 + 22 bits: one header
        {{0xC0, 0, 0, 0}, false, 2}, // and one 5-bit code
        {{0xC0, 0, 0, 0, 0}, true, 0}, // a stereo header needs 44 bits
        {{0xC0, 0, 0, 0, 0, 0}, true, 1},
        {std::vector<unsigned char>(100, 0xFF), true, 1 + (800 - 2 - 44) / 10},
    };
    for (const Case& c : cases) {
        FL_Adpcm coder(c.stereo, 0);
        // There is room for all the frames asked for, so a decoder that writes too many spoils the
        // fill pattern instead of running off the end.
        std::vector<short> out(2 * 100000, 0x5A5A);
        const unsigned written = coder.Decompress(c.bytes.data(), c.bytes.size(), out.data(), 100000);
        EXPECT_EQ(written, c.expected) << c.bytes.size();
        const size_t used = size_t(written) * (c.stereo ? 2 : 1);
        for (size_t i = used; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0x5A5A) << "written past " << used;
    }
}

TEST(FL_Adpcm, BufferOfABlockPadsShortInputWithSilence)
{
    const std::vector<short> samples = TestSignal(700, 2);
    flaBuffer padded;
    MakeADPCMBuffer(samples.data(), 700, 1837, 2, padded);
    std::vector<short> explicitSilence = samples;
    explicitSilence.resize(1837 * 2, 0);
    // Matching bytes also show that blocks are coded with 5 bits.
    const std::vector<unsigned char> expected = Encode(explicitSilence, 2, 5);
    ASSERT_EQ(padded.GetSize(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), padded.GetData()));

    flaBuffer untouched;
    // With three channels nothing is encoded and the buffer stays empty.
    MakeADPCMBuffer(samples.data(), 700, 700, 3, untouched);
    EXPECT_EQ(untouched.GetSize(), 0u);
}

namespace {
// A source without samples that records the format passed to Begin, so the test can read back what
// ResetSoundFile chose.
class FakeSoundIterator : public MMX_SoundDataIterator
{
public:
    FakeSoundIterator(uint32_t rate, int bits, int channels)
    {
        m_sourceRate = rate;
        m_sourceBits = bits;
        m_sourceChannels = channels;
    }
    void Begin(uint32_t rate, int bits, int channels) override
    {
        m_rate = rate;
        m_bits = bits;
        m_channels = channels;
    }
    void Seek(uint32_t) override { }
    bool FillNextBuffer(void*, uint32_t& count) override
    {
        count = 0;
        return false;
    }
    uint32_t GetSampleCount() const override { return 0; }
};
} // namespace

TEST(FL_ExportSound, SoundsRestartAtTheirSwfRateClass)
{
    struct Case
    {
        uint32_t rate;
        uint32_t expected;
    };
    const Case cases[] = {{8000, 5500}, {8250, 5500}, {8251, 11025}, {16000, 11025}, {16537, 11025}, {16538, 22050},
        {32000, 22050}, {33075, 22050}, {33076, 44100}, {48000, 44100}};
    // Each class reaches up to one and a half times its own rate: 8250 is 1.5 x 5500 and still
    // maps to 5500, while 8251 moves up to 11025. Above 33075 it is 44100, even for 48000.
    for (const Case& c : cases) {
        FakeSoundIterator iterator(c.rate, 8, 1);
        ResetSoundFile(iterator, true);
        EXPECT_EQ(iterator.GetRate(), c.expected) << c.rate;
        EXPECT_EQ(iterator.GetBits(), 16);
        EXPECT_EQ(iterator.GetChannels(), 1);
    }
    FakeSoundIterator own(44100, 8, 2);
    // With false the source keeps its own 8 bits, where true made them 16.
    ResetSoundFile(own, false);
    EXPECT_EQ(own.GetBits(), 8);
    EXPECT_EQ(own.GetChannels(), 2);

    // The caller owns the returned sound, hence the unique_ptr.
    std::unique_ptr<flaSound> sound(SoundFilePartialConvert(2, 22050, 1234, 16));
    EXPECT_EQ(sound->GetChannels(), 2);
    EXPECT_EQ(sound->GetSampleRate(), 22050u);
    EXPECT_EQ(sound->GetSampleCount(), 1234u);
    EXPECT_EQ(sound->GetSampleSize(), 16);
}
