/*
 * Serialises a movie into m_bytes. The integer and bit writers meet in WriteValue, which reports
 * the size and passes the bits to PutBits; that fills m_pending and hands each full byte to
 * StoreByte. ChunkDump skips this path and copies whole runs. GetCurrentPosition counts complete
 * bytes only, so align before noting a position for a later FixData. WriteFileOnDisk comes last,
 * since it drops pending bits and sets the position back to 0.
 */
#include "flaDump.h"

#include "PL_FilePath.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

flaDump::SizeCallback::~SizeCallback() = default;

flaDump::flaDump(int stageWidth, SizeCallback* callback)
    : m_stageWidth(stageWidth)
    , m_callback(callback)
{ }

namespace {

// The bytes are copied with memcpy because src need not be aligned for the integer; they are taken
// in the host's byte order.
uint32_t flaDumpLoadValue(const char* src, int width)
{
    switch (width) {
    case 8:
        return uint8_t(*src);
    case 16: {
        uint16_t v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    }
}

// Rounds a width up to one that flaDumpLoadValue can load: 12 becomes 16, anything above 16
// becomes 32.
int flaDumpClampWidth(int width)
{
    return width <= 8 ? 8 : width <= 16 ? 16 : 32;
}

} // namespace

bool flaDump::WriteBits(const char* src, int nbits, int width, bool bitMode)
{
    width = flaDumpClampWidth(width);
    nbits = std::clamp(nbits, 0, width);
    WriteValue(flaDumpLoadValue(src, width), nbits, width, bitMode);
    return true;
}

void flaDump::WriteValue(uint32_t value, int nbits, int width, bool bitMode)
{
    Report(unsigned(nbits));
    if (bitMode) {
        PutBits(value, nbits);
        return;
    }
    // Padding is reported on its own, after the field's bits, so a byte write behind a 3-bit field
    // reports its 8 bits and then 5 more.
    WriteZeroToAlignBlock();
    // Byte mode stores the integer's bytes in little-endian order.
    for (int shift = 0; shift < nbits; shift += 8)
        PutBits((value >> shift) & 0xFFu, std::min(8, nbits - shift));
}

// Takes the value from its top bit down in pieces that fit the pending byte. With 3 bits pending
// and 10 to write, the upper 5 complete the byte and the lower 5 go to the top of the next one,
// leaving 5 pending.
void flaDump::PutBits(uint32_t value, int nbits)
{
    while (nbits > 0) {
        const int room = 8 - m_pendingCount;
        const int take = std::min(room, nbits);
        const uint32_t chunk = (value >> (nbits - take)) & ((1u << take) - 1u);
        m_pending = uint8_t(m_pending | (chunk << (room - take)));
        m_pendingCount += take;
        nbits -= take;
        if (m_pendingCount == 8) {
            StoreByte(m_pending);
            m_pending = 0;
            m_pendingCount = 0;
        }
    }
}

void flaDump::StoreByte(uint8_t byte)
{
    // During a fix-up the position lies inside the written bytes, so the byte is replaced; in
    // normal writing it is at the end and the byte is appended.
    if (m_position < m_bytes.size())
        m_bytes[m_position] = char(byte);
    else
        m_bytes.push_back(char(byte));
    ++m_position;
}

void flaDump::Report(unsigned int bits)
{
    if (m_callback)
        m_callback->ReportBits(m_costCode, bits);
}

void flaDump::DataU8(uint8_t value)
{
    WriteValue(value, 8, 8, false);
}

void flaDump::DataU16(uint16_t value)
{
    WriteValue(value, 16, 16, false);
}

void flaDump::DataU32(uint32_t value)
{
    WriteValue(value, 32, 32, false);
}

void flaDump::Bit(bool on)
{
    WriteValue(on ? 1u : 0u, 1, 8, true);
}

void flaDump::Bits(uint32_t value, int nbits)
{
    nbits = std::clamp(nbits, 0, 32);
    // Shifting a 32-bit value by 32 is undefined, so the full width is handled apart. The mask
    // removes the sign extension of negative values: -3 in 4 bits is 1101.
    WriteValue(nbits == 32 ? value : value & ((1u << nbits) - 1u), nbits, 32, true);
}

void flaDump::WriteZeroToAlignBlock()
{
    if (m_pendingCount == 0)
        return;
    // The unused low bits of m_pending are already zero, so storing it is the padding; they count
    // towards the current cost code.
    Report(unsigned(8 - m_pendingCount));
    StoreByte(m_pending);
    m_pending = 0;
    m_pendingCount = 0;
}

void flaDump::ChunkDump(const void* bytes, unsigned int length)
{
    if (!bytes)
        return;
    WriteZeroToAlignBlock();
    const auto* p = static_cast<const char*>(bytes);
    // Zero while writing at the end, in which case the whole run is inserted there.
    const std::size_t overwrite = std::min<std::size_t>(length, m_bytes.size() - m_position);
    std::copy(p, p + overwrite, m_bytes.begin() + m_position);
    m_bytes.insert(m_bytes.end(), p + overwrite, p + length);
    m_position += length;
    Report(length * 8u);
}

void flaDump::StringPrint(const std::string& text)
{
    for (char c : text)
        DataU8(uint8_t(c));
    // The terminator is written for an empty string too, which therefore takes one byte.
    DataU8(0);
}

void flaDump::FixData(int position, const char* src, int width, int nbits, bool bitMode)
{
    if (bitMode) {
        std::printf("Error: Can't fix a not align byte\n");
        return;
    }
    width = flaDumpClampWidth(width);
    nbits = std::clamp(nbits, 0, width);
    // Rounded up to whole bytes and computed in 64 bits so that the sum cannot overflow: a 32-bit
    // field at position 4 ends at 8.
    const int64_t end = int64_t(position) + (nbits + 7) / 8;
    if (position < 0 || end > int64_t(m_bytes.size())) {
        std::printf("Error: Can't fix data outside the written bytes\n");
        return;
    }
    // A fix-up overwrites complete bytes only; whatever bits are pending stay
    // pending for the next write.
    SizeCallback* callback = m_callback;
    const uint32_t position0 = m_position;
    const uint8_t pending = m_pending;
    const int32_t pendingCount = m_pendingCount;
    m_callback = nullptr;
    // With no bits pending, WriteValue's alignment step stores nothing and the field begins
    // exactly at position.
    m_pending = 0;
    m_pendingCount = 0;
    m_position = uint32_t(position);
    WriteValue(flaDumpLoadValue(src, width), nbits, width, false);
    m_callback = callback;
    m_position = position0;
    m_pending = pending;
    m_pendingCount = pendingCount;
}

void flaDump::FixU16(int position, uint16_t value)
{
    FixData(position, reinterpret_cast<const char*>(&value), 16, 16, false);
}

void flaDump::FixU32(int position, uint32_t value)
{
    FixData(position, reinterpret_cast<const char*>(&value), 32, 32, false);
}

// Number of bits in a non-negative value, without a sign bit: 0 gives 1, 255 gives 8, 256 gives 9.
// Negative input gives 0, so callers with signed fields pass the magnitude and add one.
int flaDump::GetBitNumber(int value)
{
    if (value < 0)
        return 0;
    if (value == 0)
        return 1;
    int bits = 0;
    for (uint32_t v = uint32_t(value); v; v >>= 1)
        ++bits;
    return bits;
}

bool flaDump::WriteFileOnDisk(const PL_FileSpec& file, bool& compress)
{
    std::unique_ptr<FILE, int (*)(FILE*)> out(file.get_fs("wb"), &std::fclose);
    if (!out) {
        std::printf("Cannot open file for write: %s\n", file.GetFilePath().utf8().c_str());
        return false;
    }
    // A partly filled byte is not written out, so the caller has to call PadLastByte beforehand.
    m_pending = 0;
    m_pendingCount = 0;
    m_position = 0;

    bool written = false;
    bool compressed = false;
    // The first 8 bytes stay uncompressed in a compressed SWF, so just the bytes behind them are
    // packed; a shorter file has nothing to pack.
    if (compress && m_bytes.size() > 8) {
        const uLong bodyLength = uLong(m_bytes.size() - 8);
        // compressBound, not a hand-made margin: a small body that does not
        // shrink needs more room than 0.1 % plus a few bytes.
        uLongf packedLength = compressBound(bodyLength);
        std::vector<unsigned char> packed(8 + packedLength);
        // The scope operator picks zlib's function over the parameter of the same name.
        // packedLength goes in as the room available and comes back as the size used.
        const int result = ::compress(
            packed.data() + 8, &packedLength, reinterpret_cast<const Bytef*>(m_bytes.data() + 8), bodyLength);
        if (result == Z_OK && packedLength < bodyLength) {
            packed[0] = 'C';
            packed[1] = 'W';
            packed[2] = 'S';
            // Compressed files need SWF version 6 or later, so a lower version is raised. The
            // length in the next four bytes is copied unchanged, as it counts the uncompressed
            // file.
            packed[3] = uint8_t(std::max<int>(uint8_t(m_bytes[3]), 6));
            std::memcpy(packed.data() + 4, m_bytes.data() + 4, 4);
            const std::size_t total = 8 + packedLength;
            written = std::fwrite(packed.data(), 1, total, out.get()) == total;
            compressed = true;
        }
    }
    if (!compressed)
        written = std::fwrite(m_bytes.data(), 1, m_bytes.size(), out.get()) == m_bytes.size();
    compress = compressed;
    // A write that fell short (a full disk) fails the export even when
    // closing succeeds.
    return std::fclose(out.release()) == 0 && written;
}
