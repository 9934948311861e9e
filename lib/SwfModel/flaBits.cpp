/*
 * Reads bitmap tags from a SWF file, keeps their bodies as raw bytes and writes them back without
 * recompressing. For decoding, InitJpegData turns a stored JPEG body into a plain stream and,
 * where there is one, a compressed alpha plane. Only flaBitsJpeg builds a new block for this; the
 * other kinds point into their own data, so the bitmap must outlive the result.
 */
#include "flaBits.h"

#include "flaDump.h"
#include "flaMovie.h"
#include "flaRead.h"

#include <algorithm>
#include <cstring>

// Takes ownership of data. A null pointer forces the length to zero, whatever was passed.
flaBitsJpegBase::flaBitsJpegBase(unsigned int costCode, char* data, unsigned int length)
    : m_length(data ? length : 0)
    , m_data(reinterpret_cast<unsigned char*>(data))
{
    SetCostCode(costCode);
}

flaBitsJpegBase::~flaBitsJpegBase() = default;

bool flaBitsJpegBase::ReadFromFile(flaRead& reader)
{
    SetId(reader.GetWord());
    m_length = reader.GetRestOfTagLength();
    // At least one byte is allocated, so the pointer is not null even for an empty body.
    m_data.reset(new unsigned char[std::max(m_length, 1u)]);
    reader.ReadRestOfTagData(m_data.get());
    return true;
}

void flaBitsJpegBase::DumpInFileBase(flaDump& dump, unsigned short header) const
{
    dump.SetCostCode(GetCostCode());
    dump.DataU16(header);
    // The stored length excludes the id, whose two bytes are added here.
    dump.DataU32(m_length + 2);
    dump.DataU16(uint16_t(GetId()));
    dump.ChunkDump(m_data.get(), m_length);
    dump.SetCostCode(0);
}

flaBitsJpeg::flaBitsJpeg(const flaMovie& movie)
    : m_movie(movie)
{ }

void flaBitsJpeg::DumpInFile(flaDump& dump) const
{
    DumpInFileBase(dump, 0x01BF);
}

void flaBitsJpeg::InitJpegData(JPEGData& out) const
{
    // The tables without their end marker, then the image without its start
    // marker; short tables or data contribute nothing, never a negative length.
    const auto tables = uint32_t(m_movie.JPEGCopyTableSize());
    const uint32_t image = m_length >= 2 ? m_length - 2 : 0;
    // The spare byte keeps the block from being empty when both parts are.
    out.block.reset(new unsigned char[std::size_t(tables) + image + 1]);
    m_movie.JPEGCopyTable(out.block.get());
    if (image)
        std::memcpy(out.block.get() + tables, m_data.get() + 2, image);
    out.owned = true;
    out.jpeg = out.block.get();
    out.size = tables + image;
}

flaBitsJpeg2::flaBitsJpeg2(unsigned int costCode, char* data, unsigned int length)
    : flaBitsJpegBase(costCode, data, length)
{ }

void flaBitsJpeg2::DumpInFile(flaDump& dump) const
{
    DumpInFileBase(dump, 0x057F);
}

void flaBitsJpeg2::InitJpegData(JPEGData& out) const
{
    // Some streams begin with a stray end and start marker pair; skipping it leaves the real start
    // marker first.
    static const unsigned char prefix[4] = {0xFF, 0xD9, 0xFF, 0xD8};
    const bool skip = m_length >= 4 && std::memcmp(m_data.get(), prefix, 4) == 0;
    out.jpeg = m_data.get() + (skip ? 4 : 0);
    out.size = m_length - (skip ? 4 : 0);
}

flaBitsJpeg3::flaBitsJpeg3(unsigned int costCode, char* data, unsigned int length)
    : flaBitsJpegBase(costCode, data, length)
{ }

void flaBitsJpeg3::DumpInFile(flaDump& dump) const
{
    DumpInFileBase(dump, 0x08FF);
}

void flaBitsJpeg3::InitJpegData(JPEGData& out) const
{
    // Too short for the offset field: out keeps its defaults, with no stream.
    if (m_length < 4)
        return;
    const unsigned char* p = m_data.get();
    const uint32_t offset = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // An offset beyond the data gives the stream what there is and no alpha.
    const uint32_t stream = std::min(offset, m_length - 4);
    out.jpeg = p + 4;
    out.size = stream;
    out.alphaSize = m_length - 4 - stream;
    out.alpha = out.alphaSize ? p + 4 + stream : nullptr;
}

flaBitsJpegBase* flaJPEGContainer::Find(unsigned int id) const
{
    for (const auto& bits : *this)
        if (bits->GetId() == int(id))
            return bits.get();
    return nullptr;
}

flaBitsLossless::~flaBitsLossless() = default;

bool flaBitsLossless::ReadFromFile(flaRead& reader)
{
    SetId(reader.GetWord());
    m_format = reader.GetByte();
    m_width = reader.GetWord();
    m_height = reader.GetWord();
    // The file stores the colour count less one, and only for format 3. This byte must be read
    // before the rest of the tag is measured.
    m_colorCount = m_format == 3 ? reader.GetByte() + 1 : 1;
    m_length = reader.GetRestOfTagLength();
    m_data.reset(new unsigned char[std::max(m_length, 1u)]);
    reader.ReadRestOfTagData(m_data.get());
    return true;
}

void flaBitsLossless::DumpInFile(flaDump& dump) const
{
    dump.SetCostCode(GetCostCode());
    dump.DataU16(TagHeader());
    // Seven bytes for id, format, width and height, plus the colour count byte of format 3.
    dump.DataU32(m_length + 7 + (m_format == 3 ? 1 : 0));
    dump.DataU16(uint16_t(GetId()));
    dump.DataU8(uint8_t(m_format));
    dump.DataU16(m_width);
    dump.DataU16(m_height);
    if (m_format == 3)
        dump.DataU8(uint8_t(m_colorCount - 1));
    dump.ChunkDump(m_data.get(), m_length);
    dump.SetCostCode(0);
}
