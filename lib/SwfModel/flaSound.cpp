/*
 * Fills sounds from MP3 bytes or SWF tags and writes them out as tags. RipInfo describes a source
 * sound from its MP3 frame headers, while ReadSoundFromFile and DumpSoundInFile follow the same
 * DefineSound layout. For a streamed sound, ReadSoundStreamFromFile has to run before
 * ReadSoundStreamBlockFromFile, because the format it stores decides how a block is laid out.
 * flaStreamedSound writes a stream of one fixed format and shares no state with flaSound.
 */
#include "flaSound.h"

#include "flaDump.h"
#include "flaRead.h"

#include "MMX_SoundData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned flaSoundRates[4] = {5500, 11025, 22050, 44100};

// The frame-header test: sync, and no reserved version, layer, bit rate,
// sample rate or emphasis.
bool flaSoundValidHeader(uint32_t h)
{
    // 0xFFFB9064 passes: MPEG-1 layer III, 128 kbps, 44100 Hz. Bit rate index 0, free format,
    // passes too.
    return (h >> 21 & 0x7FF) == 0x7FF && (h >> 19 & 3) != 1 && (h >> 17 & 3) != 0 && (h >> 12 & 15) != 15
        && (h >> 10 & 3) != 3 && (h & 3) != 2;
}

unsigned flaSoundHeaderRate(uint32_t h)
{
    static const unsigned rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const uint32_t version = h >> 19 & 3;
    const int row = version == 3 ? 0 : version == 2 ? 1 : 2;
    return rates[row][std::min<uint32_t>(h >> 10 & 3, 2)];
}

// Samples per channel in one frame, and the frame's length in bytes (0 when
// it cannot be known, as in free-format streams).
void flaSoundFrameSize(uint32_t h, unsigned& samples, unsigned& length)
{
    static const unsigned kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}, // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}, // MPEG-2 layers II, III
    };
    const bool mpeg1 = (h >> 19 & 3) == 3;
    const int layer = 4 - int(h >> 17 & 3); // 1, 2 or 3
    const int row = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const unsigned bitRate = kbps[row][std::min<uint32_t>(h >> 12 & 15, 14)] * 1000;
    const unsigned rate = flaSoundHeaderRate(h);
    const unsigned padding = h >> 9 & 1;
    if (layer == 1) {
        samples = 384;
        length = bitRate ? (12 * bitRate / rate + padding) * 4 : 0;
    } else if (layer == 2 || mpeg1) {
        samples = 1152;
        // 128 kbps at 44100 Hz gives 417 bytes, or 418 with padding.
        length = bitRate ? 144 * bitRate / rate + padding : 0;
    } else {
        samples = 576;
        length = bitRate ? 72 * bitRate / rate + padding : 0;
    }
}

// Samples per channel of the frames that follow one another from the first
// header on; the walk ends at the data's end or at what is not a frame.
uint32_t flaSoundCountSamples(const unsigned char* bytes, uint32_t length)
{
    uint64_t total = 0;
    uint32_t at = 0;
    while (at + 4 <= length) {
        const uint32_t h = flaSound::ULong(bytes + at, false);
        if (!flaSoundValidHeader(h))
            break;
        unsigned samples = 0;
        unsigned frame = 0;
        flaSoundFrameSize(h, samples, frame);
        total += samples;
        // A free-format frame is counted once; without its length the next header cannot be found.
        if (frame == 0)
            break;
        at += frame;
    }
    return uint32_t(std::min<uint64_t>(total, 0x7FFFFFFF));
}

} // namespace

flaSound::flaSound() = default;

flaSound::flaSound(UT_SharedPtr<MMX_SoundData> source)
    : m_source(std::move(source))
    , m_supported(true)
{ }

flaSound::~flaSound() = default;

uint32_t flaSound::ULong(const unsigned char* bytes, bool littleEndian)
{
    if (littleEndian)
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[0]) << 24;
}

int flaSound::RateCode(unsigned rate)
{
    // The cut points lie about halfway between the table's rates: 24000 gives 2 and 48000 gives 3.
    if (rate <= 8250)
        return 0;
    if (rate <= 16537)
        return 1;
    if (rate <= 33075)
        return 2;
    return 3;
}

bool flaSound::RipInfo()
{
    if (!m_source)
        return false;
    // The overload copies the bytes it keeps, so m_bytes does not point into the source after
    // UnlockData.
    m_source->LockData();
    uint32_t length = 0;
    const unsigned char* bytes = m_source->GetSoundDataPtr(length);
    const bool result = bytes && length && RipInfo(bytes, length);
    m_source->UnlockData();
    return result;
}

// Nothing is stored until a valid header is found, so a false result leaves the sound as it was.
bool flaSound::RipInfo(const unsigned char* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return false;
    if (length >= 12) {
        // Containers are refused first, since their sample data could hold a sync pattern by
        // chance.
        if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
            return false;
        if (std::memcmp(bytes, "FORM", 4) == 0
            && (std::memcmp(bytes + 8, "AIFF", 4) == 0 || std::memcmp(bytes + 8, "AIFC", 4) == 0))
            return false;
    }
    uint32_t at = 0;
    for (;;) {
        if (at + 1 >= length)
            return false;
        if (bytes[at] == 0xFF && (bytes[at + 1] & 0xE0) == 0xE0)
            break;
        // After an 0xFF the next byte can be skipped too: had it been 0xFF itself, the test above
        // would have matched.
        at += bytes[at] == 0xFF ? 2 : 1;
    }
    if (at + 4 > length)
        return false;
    const uint32_t header = ULong(bytes + at, false);
    if (!flaSoundValidHeader(header))
        return false;

    m_format = eMP3;
    m_channels = (header >> 6 & 3) == 3 ? 1 : 2;
    m_sampleSize = 16;
    const uint32_t n = length - at;
    auto* copy = new unsigned char[n];
    std::memcpy(copy, bytes + at, n);
    m_bytes.SetData(copy, n);
    // The frames say how many samples the stream holds; a player given more
    // than there are waits for silence that never comes.
    m_sampleCount = flaSoundCountSamples(copy, n);
    const unsigned headerRate = flaSoundHeaderRate(header);
    m_sampleRate = flaSoundRates[RateCode(headerRate)];
    // A 48000 Hz stream is stored as 44100 and marked unsupported, yet the result is still true,
    // so callers need IsSupported as well.
    if (m_sampleRate != headerRate)
        m_supported = false;
    return true;
}

// The four fields fill exactly one byte: 0x2F is MP3, 44100 Hz, 16-bit, stereo. A format above 2
// leaves m_format unchanged.
void flaSound::ReadFormatByte(flaRead& reader)
{
    const uint32_t format = reader.GetBits(4);
    if (format <= 2)
        m_format = CompressFormat_e(format);
    m_sampleRate = flaSoundRates[reader.GetBits(2)];
    m_sampleSize = reader.GetBits(1) ? 16 : 8;
    m_channels = (unsigned short)(reader.GetBits(1) + 1);
}

bool flaSound::ReadSoundFromFile(flaRead& reader)
{
    m_id = reader.GetWord();
    ReadFormatByte(reader);
    m_sampleCount = reader.GetDWord();
    switch (m_format) {
    case eUncompressed: {
        const uint64_t declared = uint64_t(m_sampleSize / 8) * m_sampleCount * m_channels;
        const uint32_t rest = reader.GetRestOfTagLength();
        // 1000 samples of 16-bit stereo declare 4000 bytes, so 4000 are asked for even if the tag
        // holds 1500. A tag holding more than declared is taken whole.
        const auto length = std::max<uint64_t>(rest, std::min<uint64_t>(declared, kMaxDeclaredBytes));
        m_bytes.Read(reader, unsigned(length));
        break;
    }
    case eMP3: {
        // The seek count has to be read before the rest is measured, or its 2 bytes would pass for
        // MP3 data.
        const uint32_t seek = reader.GetWord();
        m_bytes.Read(reader, reader.GetRestOfTagLength());
        m_bytes.SetSeekSamples(seek);
        break;
    }
    default:
        m_bytes.Read(reader, reader.GetRestOfTagLength());
        break;
    }
    return true;
}

bool flaSound::ReadSoundStreamFromFile(bool, flaRead& reader)
{
    m_streamed = true;
    m_playback = reader.GetByte();
    ReadFormatByte(reader);
    m_sampleCount = reader.GetWord();
    return true;
}

flaBuffer* flaSound::ReadSoundStreamBlockFromFile(flaRead& reader)
{
    auto* block = new flaBuffer;
    // Only MP3 blocks start with these two words; in other formats the sound data begins at once.
    if (m_format == eMP3) {
        const uint32_t samples = reader.GetWord();
        const uint32_t seek = reader.GetWord();
        block->Read(reader, reader.GetRestOfTagLength());
        block->SetSampleCount(samples);
        block->SetSeekSamples(seek);
    } else {
        block->Read(reader, reader.GetRestOfTagLength());
    }
    return block;
}

void flaSound::DumpSoundInFile(flaDump& dump)
{
    // A sound is written once; later calls add nothing.
    if (m_written)
        return;
    dump.SetCostCode(m_costCode);
    m_written = true;
    const int start = dump.GetCurrentPosition();
    dump.DataU16(14 << 6 | 0x3F);
    dump.DataU32(0);
    dump.DataU16(uint16_t(m_id));
    dump.Bits(uint32_t(m_format), 4);
    dump.Bits(uint32_t(RateCode(m_sampleRate)), 2);
    dump.Bit(m_sampleSize != 8);
    dump.Bit(m_channels > 1);
    dump.DataU32(m_sampleCount);
    if (m_format == eMP3)
        dump.DataU16(0);
    dump.ChunkDump(m_bytes.GetData(), m_bytes.GetSize());
    // Fills in the length written as 0 above, without the 6 header bytes: 100 bytes of MP3 give 2
    // + 1 + 4 + 2 + 100 = 109.
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
    dump.SetCostCode(0);
}

void flaStreamedSound::DumpHeader(flaDump& dump) const
{
    if (!IsActive())
        return;
    // 2884 is 45 << 6 | 4, a SoundStreamHead2 tag with a 4-byte body: the playback byte, the
    // format byte and the 16-bit sample count. A field added here changes that length.
    dump.DataU16(2884);
    dump.DataU8(0);
    dump.Bits(1, 4);
    dump.Bits(2, 2);
    dump.Bit(true);
    dump.Bit(true);
    dump.DataU16(m_samplesPerBlock);
}

void flaStreamedSound::DumpBlock(flaDump& dump, const flaBuffer& block) const
{
    if (block.GetSize() == 0 || !block.GetData())
        return;
    // 1279 is 19 << 6 | 0x3F, a SoundStreamBlock tag whose length follows in 32 bits.
    dump.DataU16(1279);
    dump.DataU32(block.GetSize());
    dump.ChunkDump(block.GetData(), block.GetSize());
}
