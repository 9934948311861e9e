#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PL_FileSpec;

// Builds a whole SWF file in memory: byte-aligned little-endian integers, bit
// fields packed most significant bit first, byte runs, NUL-terminated strings
// and in-place fix-ups of lengths written earlier. Every write is first told
// to the size callback under the current cost code, so a size report can say
// where each bit of the file went.
class flaDump
{
public:
    class SizeCallback
    {
    public:
        virtual ~SizeCallback();
        virtual void ReportBits(unsigned int costCode, unsigned int bits) = 0;
    };

    flaDump(int stageWidth, SizeCallback* callback);

    // Writes the low nbits of the width-bit integer at src: in bit mode as a
    // bit field, most significant bit first; otherwise aligned, as its
    // little-endian bytes (nbits equal to width).
    bool WriteBits(const char* src, int nbits, int width, bool bitMode);

    void DataU8(uint8_t value);
    void DataU16(uint16_t value);
    void DataU32(uint32_t value);
    void DataU8(const char* src, int nbits, bool bitMode) { WriteBits(src, nbits, 8, bitMode); }
    void DataU16(const char* src, int nbits, bool bitMode) { WriteBits(src, nbits, 16, bitMode); }
    void DataU32(const char* src, int nbits, bool bitMode) { WriteBits(src, nbits, 32, bitMode); }
    void Bit(bool on);
    // The low nbits of value as a bit field.
    void Bits(uint32_t value, int nbits);

    void PadLastByte() { WriteZeroToAlignBlock(); }
    void WriteZeroToAlignBlock();

    void ChunkDump(const void* bytes, unsigned int length);
    void StringPrint(const std::string& text);

    // Overwrites a byte-aligned field written earlier; the size report is
    // not told again. A field that does not lie inside the bytes written is
    // refused with a message, as is a fix-up in bit mode.
    void FixData(int position, const char* src, int width, int nbits, bool bitMode);
    void FixU16(int position, uint16_t value);
    void FixU32(int position, uint32_t value);

    int GetCurrentPosition() const { return int(m_position); }
    static int GetBitNumber(int value);

    // Writes the file; with compress set, as "CWS" when the zlib body is
    // strictly smaller, else as it stands (compress comes back false).
    bool WriteFileOnDisk(const PL_FileSpec& file, bool& compress);

    int GetStageWidth() const { return m_stageWidth; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }
    SizeCallback* GetSizeCallback() const { return m_callback; }
    // How many character definitions are being written one inside another
    // (a sprite defines what it places first).
    int GetDefinitionDepth() const { return m_definitionDepth; }
    void EnterDefinition() { ++m_definitionDepth; }
    void LeaveDefinition() { --m_definitionDepth; }
    const std::vector<char>& GetData() const { return m_bytes; }

private:
    void WriteValue(uint32_t value, int nbits, int width, bool bitMode);
    void PutBits(uint32_t value, int nbits);
    void StoreByte(uint8_t byte);
    void Report(unsigned int bits);

    std::vector<char> m_bytes;
    uint8_t m_pending = 0;
    int32_t m_pendingCount = 0;
    uint32_t m_position = 0;
    int32_t m_stageWidth;
    SizeCallback* m_callback;
    unsigned int m_costCode = 0;
    int32_t m_definitionDepth = 0;
};
