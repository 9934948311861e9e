/*
 * Collects sample blocks behind a reserved header area and hands out the whole as a WAVE or AIFC
 * image. AddSamples grows the buffer, copies a block in and stores 16-bit samples in the byte
 * order of the format. The header is filled in by GetData, when the data size is known, so more
 * samples can be added after an image was taken and the next call brings the header up to date.
 */
#include "MMX_SoundWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Lowest byte first: 0x1234 in two bytes becomes 34 12.
void PutLE(uint8_t* p, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Highest byte first: 0x1234 in two bytes becomes 12 34.
void PutBE(uint8_t* p, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Copies exactly four characters without a terminator, which is why short tags are padded with a
// space.
void PutTag(uint8_t* p, const char* tag)
{
    std::memcpy(p, tag, 4);
}

// The 80-bit IEEE extended number of AIFF: sign and 15-bit exponent, then a
// 64-bit mantissa with an explicit integer bit, big-endian.
void PutExtended(uint8_t* p, double value)
{
    std::memset(p, 0, 10);
    // Written as a negated test so that NaN is caught too; such values, zero and negatives leave
    // ten zero bytes.
    if (!(value > 0.0) || !std::isfinite(value))
        return;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    // The format's mantissa lies in [1, 2), twice frexp's fraction, hence the exponent less one
    // before the bias of 16383. For 44100 frexp gives exponent 16, so 400E is stored, followed by
    // a mantissa starting AC44.
    PutBE(p, static_cast<uint32_t>(exponent - 1 + 16383), 2);
    PutBE(p + 2, static_cast<uint32_t>(mantissa >> 32), 4);
    PutBE(p + 6, static_cast<uint32_t>(mantissa), 4);
}

} // namespace

MMX_SoundWriter::MMX_SoundWriter(bool aifc, uint32_t rate, int bits, int channels)
    : m_rate(rate)
    , m_bits(bits)
    , m_channels(channels)
    , m_aifc(aifc)
{ }

MMX_SoundWriter::~MMX_SoundWriter() = default;

void MMX_SoundWriter::AddSamples(const unsigned char* samples, uint32_t frames)
{
    const uint64_t frameBytes = static_cast<uint64_t>(std::max(m_bits, 0)) / 8 * std::max(m_channels, 0);
    const uint64_t bytes = frameBytes * frames;
    const uint64_t needed = m_dataSize + bytes;
    // A WAVE or AIFC image counts its sizes in 32 bits.
    if (needed > UINT32_MAX - kAifcHeaderSize)
        throw std::length_error("sound image too large");
    if (needed > m_dataCapacity) {
        // The doubling is done in 64 bits so that it cannot wrap before the cap applies. From
        // empty, 1000 bytes give capacity 1000; 500 more need 1500 and give 2000.
        m_dataCapacity = static_cast<uint32_t>(
            std::min<uint64_t>(std::max<uint64_t>(2ull * m_dataCapacity, needed), UINT32_MAX - kAifcHeaderSize));
        m_buffer.resize(GetHeaderSize() + static_cast<std::size_t>(m_dataCapacity));
    }
    if (bytes == 0)
        return;
    unsigned char* out = m_buffer.data() + GetHeaderSize() + m_dataSize;
    std::memcpy(out, samples, bytes);
    // Samples are converted in place after the copy, through memcpy because the bytes need not be
    // aligned for int16_t. 8-bit samples stay as copied in both formats.
    if (m_aifc && m_bits == 16) {
        for (uint64_t i = 0; i + 1 < bytes; i += 2) {
            int16_t sample;
            std::memcpy(&sample, out + i, 2);
            PutBE(out + i, static_cast<uint16_t>(sample), 2);
        }
    } else if (!m_aifc && m_bits == 16) {
        for (uint64_t i = 0; i + 1 < bytes; i += 2) {
            int16_t sample;
            std::memcpy(&sample, out + i, 2);
            PutLE(out + i, static_cast<uint16_t>(sample), 2);
        }
    }
    m_dataSize = static_cast<uint32_t>(needed);
}

void MMX_SoundWriter::BuildHeader(SoundFileHeader* header, uint32_t dataSize) const
{
    uint8_t* h = header->bytes;
    const uint32_t channels = static_cast<uint32_t>(m_channels);
    const uint32_t bits = static_cast<uint32_t>(m_bits);
    if (!m_aifc) {
        PutTag(h, "RIFF");
        // The size leaves out the tag and the size field itself: 44 - 8 = 36 header bytes plus the
        // data.
        PutLE(h + 4, dataSize + 36, 4);
        PutTag(h + 8, "WAVE");
        PutTag(h + 12, "fmt ");
        PutLE(h + 16, 16, 4);
        PutLE(h + 20, 1, 2);
        PutLE(h + 22, channels, 2);
        PutLE(h + 24, m_rate, 4);
        PutLE(h + 28, m_rate * channels * bits / 8, 4);
        PutLE(h + 32, bits / 8 * channels, 2);
        PutLE(h + 34, bits, 2);
        PutTag(h + 36, "data");
        PutLE(h + 40, dataSize, 4);
        return;
    }
    const uint32_t frameBytes = bits / 8 * channels;
    PutTag(h, "FORM");
    // As in WAVE, the first eight bytes are not counted: 72 - 8 = 64.
    PutBE(h + 4, dataSize + 64, 4);
    PutTag(h + 8, "AIFC");
    PutTag(h + 12, "FVER");
    PutBE(h + 16, 4, 4);
    PutBE(h + 20, 0xA2805140u, 4);
    PutTag(h + 24, "COMM");
    // The chunk body: 2 channels, 4 frame count, 2 bits, 10 rate, 4 compression type and 2 for its
    // name.
    PutBE(h + 28, 24, 4);
    PutBE(h + 32, channels, 2);
    PutBE(h + 34, frameBytes ? dataSize / frameBytes : 0, 4);
    PutBE(h + 38, bits, 2);
    PutExtended(h + 40, m_rate);
    PutTag(h + 50, bits == 8 ? "raw " : "twos");
    // The compression name is a counted string: length 1, then one space, which keeps the chunk
    // even.
    h[54] = 1;
    h[55] = 0x20;
    PutTag(h + 56, "SSND");
    // The extra 8 bytes are the offset and block size fields, both zero here.
    PutBE(h + 60, dataSize + 8, 4);
    PutBE(h + 64, 0, 4);
    PutBE(h + 68, 0, 4);
}

const unsigned char* MMX_SoundWriter::GetData(uint32_t& length) const
{
    if (m_dataSize == 0) {
        length = 0;
        return nullptr;
    }
    SoundFileHeader header;
    BuildHeader(&header, m_dataSize);
    // Copies just the chosen format's header size; for WAVE the last 28 bytes of the struct are
    // never set.
    std::memcpy(m_buffer.data(), header.bytes, GetHeaderSize());
    length = GetHeaderSize() + m_dataSize;
    return m_buffer.data();
}
