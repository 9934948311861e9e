/*
 * Encodes 16-bit samples into SWF ADPCM and decodes them again. Both directions keep a predicted
 * sample and a step index per channel and apply the same update after each code, so the arithmetic
 * of EncodeSample and DecodeCode has to change together. Compress writes a complete stream in one
 * call, whereas Decompress can stop after any number of samples and go on in the next call, with
 * its place in the input, the bit buffer and the packet phase held in members. Both use the same
 * channel state and code size.
 */
#include "FL_Adpcm.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kAdpcmStepSizes[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50,
    55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
    3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767};

// Index moves by magnitude bits, for code sizes 2 to 5.
constexpr int kAdpcmIndexTable2[2] = {-1, 2};
// Indexed by the code without its sign bit. Small magnitudes lower the step index and large ones
// raise it, so the step follows the signal.
constexpr int kAdpcmIndexTable3[4] = {-1, -1, 2, 4};
constexpr int kAdpcmIndexTable4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kAdpcmIndexTable5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kAdpcmIndexTables[4]
    = {kAdpcmIndexTable2, kAdpcmIndexTable3, kAdpcmIndexTable4, kAdpcmIndexTable5};

// 16 bits of raw sample plus 6 bits of step index, for each channel.
constexpr int kAdpcmHeaderBits = 22;

// Packs bits most significant first into a caller's buffer.
class AdpcmBitWriter
{
public:
    explicit AdpcmBitWriter(unsigned char* out)
        : m_out(out)
    { }
    // Fewer than 8 bits wait between calls. Older bits stay in the upper part of the buffer, but
    // the cast to a byte cuts them off.
    void Put(uint32_t value, int n)
    {
        m_buffer = (m_buffer << n) | (value & ((1u << n) - 1));
        m_count += n;
        while (m_count >= 8) {
            m_count -= 8;
            m_out[m_bytes++] = uint8_t(m_buffer >> m_count);
        }
    }
    // Fills the last byte with zero bits on the right; without waiting bits it adds nothing.
    unsigned Flush()
    {
        if (m_count > 0)
            m_out[m_bytes++] = uint8_t(m_buffer << (8 - m_count));
        m_count = 0;
        return m_bytes;
    }

private:
    unsigned char* m_out;
    uint64_t m_buffer = 0;
    int m_count = 0;
    unsigned m_bytes = 0;
};

int adpcmClampSample(int value)
{
    return std::clamp(value, -32768, 32767);
}

// The smallest step index, at most 63 (six bits), whose step is not below
// the distance to the next sample.
int adpcmFirstIndex(int sample, int next)
{
    // A distance of 100 gives index 28, because step 27 is 97 and step 28 is 107.
    const int distance = std::abs(next - sample);
    int index = 0;
    while (index < 63 && kAdpcmStepSizes[index] < distance)
        ++index;
    return index;
}
} // namespace

FL_Adpcm::FL_Adpcm(bool stereo, unsigned char codeSize)
    : m_stereo(stereo)
    , m_codeSize(codeSize >= 2 && codeSize <= 5 ? codeSize : 0)
{ }

// Counts a code for each sample, even for those that open a packet and have none, so the result
// can be slightly high but not low. For 4097 mono samples at 4 bits: 2 + 2 * 22 + 4097 * 4 = 16434
// bits, or 2055 bytes. An unset code size counts as 5, the largest.
uint64_t FL_Adpcm::BoundBytes(unsigned count) const
{
    const uint64_t packets = (uint64_t(count) + kPacketSamples - 1) / kPacketSamples;
    const int codeSize = m_codeSize ? m_codeSize : 5;
    const uint64_t bits = 2 + packets * kAdpcmHeaderBits * Channels() + uint64_t(count) * codeSize * Channels();
    return (bits + 7) / 8;
}

// For example, with 4-bit codes, prediction 0 and step 7, sample 10 takes 7, then 3, and leaves
// the last bit clear. The code is 6, the prediction becomes 10 and the step index rises by 6.
uint32_t FL_Adpcm::EncodeSample(Channel& channel, int sample) const
{
    const uint32_t signMask = 1u << (m_codeSize - 1);
    int diff = sample - channel.predicted;
    const bool negative = diff < 0;
    if (negative)
        diff = -diff;
    int step = kAdpcmStepSizes[channel.stepIndex];
    uint32_t magnitude = 0;
    int quantised = 0;
    // Without branches: which way each bit goes is as good as random.
    for (uint32_t bit = signMask >> 1; bit != 0; bit >>= 1) {
        // All ones when the step fits and zero otherwise, so the masks below either keep a value
        // or clear it.
        const int take = -int(diff >= step);
        magnitude |= bit & uint32_t(take);
        diff -= step & take;
        quantised += step & take;
        step >>= 1;
    }
    quantised += step;
    // The decoder's own reconstruction, so encoder and decoder never drift.
    channel.predicted = adpcmClampSample(negative ? channel.predicted - quantised : channel.predicted + quantised);
    channel.stepIndex = std::clamp(channel.stepIndex + kAdpcmIndexTables[m_codeSize - 2][magnitude], 0, 88);
    return negative ? magnitude | signMask : magnitude;
}

unsigned FL_Adpcm::Compress(const short* samples, unsigned char* out, unsigned count)
{
    if (m_codeSize == 0 || !out)
        return 0;
    AdpcmBitWriter writer(out);
    writer.Put(m_codeSize - 2u, 2);
    const int channels = Channels();
    for (unsigned i = 0; i < count; ++i) {
        const short* frame = samples + size_t(i) * channels;
        // A packet's first sample goes out raw and resets the channel, so it gets no code of its
        // own.
        if (i % kPacketSamples == 0) {
            for (int c = 0; c < channels; ++c) {
                // The last sample has no successor: index 0 then.
                const int next = i + 1 < count ? frame[channels + c] : frame[c];
                m_channels[c].predicted = frame[c];
                m_channels[c].stepIndex = adpcmFirstIndex(frame[c], next);
                writer.Put(uint16_t(frame[c]), 16);
                writer.Put(uint32_t(m_channels[c].stepIndex), 6);
            }
            continue;
        }
        for (int c = 0; c < channels; ++c)
            writer.Put(EncodeSample(m_channels[c], frame[c]), m_codeSize);
    }
    m_samplePosition += count;
    return writer.Flush();
}

// Whole bytes not yet fetched plus the bits already waiting in the buffer.
uint64_t FL_Adpcm::BitsLeft() const
{
    return (m_inLength - m_inPosition) * 8 + uint64_t(m_bitCount);
}

// Supplies zero bytes past the end of the input; Decompress checks BitsLeft first, so its reads
// stay within the real bits.
uint32_t FL_Adpcm::ReadBits(int n)
{
    while (m_bitCount < n) {
        const uint8_t byte = m_inPosition < m_inLength ? m_in[m_inPosition++] : 0;
        m_bitBuffer = (m_bitBuffer << 8) | byte;
        m_bitCount += 8;
    }
    m_bitCount -= n;
    return uint32_t(m_bitBuffer >> m_bitCount) & ((1u << n) - 1);
}

short FL_Adpcm::DecodeCode(Channel& channel, uint32_t code) const
{
    const uint32_t signMask = 1u << (m_codeSize - 1);
    int step = kAdpcmStepSizes[channel.stepIndex];
    int quantised = 0;
    // Adds the same shrinking steps that the encoder subtracted, then the remaining step, and so
    // reaches the same prediction.
    for (uint32_t bit = signMask >> 1; bit != 0; bit >>= 1) {
        quantised += step & -int((code & bit) != 0);
        step >>= 1;
    }
    quantised += step;
    channel.predicted
        = adpcmClampSample(code & signMask ? channel.predicted - quantised : channel.predicted + quantised);
    channel.stepIndex = std::clamp(channel.stepIndex + kAdpcmIndexTables[m_codeSize - 2][code & (signMask - 1)], 0, 88);
    return short(channel.predicted);
}

unsigned FL_Adpcm::Decompress(const unsigned char* in, unsigned long length, short* out, unsigned count)
{
    if (!in)
        length = 0;
    if (!out)
        count = 0;
    // A stream is known by its pointer and length. A change in either starts over and also drops
    // the constructor's code size, which is then read from the first two bits.
    if (in != m_in || length != m_inLength) {
        m_in = in;
        m_inLength = length;
        m_inPosition = 0;
        m_bitBuffer = 0;
        m_bitCount = 0;
        m_samplePosition = 0;
        m_codeSize = 0;
    }
    if (m_codeSize == 0) {
        if (BitsLeft() < 2)
            return 0;
        m_codeSize = uint8_t(ReadBits(2) + 2);
    }
    const int channels = Channels();
    const uint64_t headerBits = uint64_t(kAdpcmHeaderBits) * channels;
    const uint64_t codeBits = uint64_t(m_codeSize) * channels;
    unsigned written = 0;
    while (written < count) {
        short* frame = out + size_t(written) * channels;
        if (m_samplePosition % kPacketSamples == 0) {
            // Checks the whole frame for all channels before reading any of it, so a stereo pair
            // is never half decoded and the leftover bits stay unread.
            if (BitsLeft() < headerBits)
                break;
            for (int c = 0; c < channels; ++c) {
                // The cast through 16 bits brings back the sign: 0xFFFF becomes -1.
                m_channels[c].predicted = int16_t(uint16_t(ReadBits(16)));
                m_channels[c].stepIndex = std::min<int>(int(ReadBits(6)), 88);
                frame[c] = short(m_channels[c].predicted);
            }
        } else {
            if (BitsLeft() < codeBits)
                break;
            for (int c = 0; c < channels; ++c)
                frame[c] = DecodeCode(m_channels[c], ReadBits(m_codeSize));
        }
        ++m_samplePosition;
        ++written;
    }
    m_outPosition += written;
    return written;
}
