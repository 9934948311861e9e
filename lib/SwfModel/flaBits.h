#pragma once

#include <cstdint>
#include <list>
#include <memory>

class flaDump;
class flaMovie;
class flaRead;

// A bitmap character: its id (-1 until given) and the size-report code of
// its tag.
class flaBitsBase
{
public:
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

private:
    int32_t m_id = -1;
    uint32_t m_costCode = 0;
};

// A JPEG bitmap, kept as its tag body after the id.
class flaBitsJpegBase : public flaBitsBase
{
public:
    // The decodable JPEG stream and the compressed alpha plane of a bitmap.
    struct JPEGData
    {
        uint32_t size = 0;
        bool owned = false;
        const unsigned char* jpeg = nullptr;
        const unsigned char* alpha = nullptr;
        uint32_t alphaSize = 0;
        // Holds the stream when it is owned.
        std::unique_ptr<unsigned char[]> block;
    };

    flaBitsJpegBase() = default;
    flaBitsJpegBase(unsigned int costCode, char* data, unsigned int length);
    virtual ~flaBitsJpegBase();
    flaBitsJpegBase(const flaBitsJpegBase&) = delete;
    flaBitsJpegBase& operator=(const flaBitsJpegBase&) = delete;

    virtual void DumpInFile(flaDump& dump) const = 0;
    virtual void InitJpegData(JPEGData& out) const = 0;

    bool ReadFromFile(flaRead& reader);
    void DumpInFileBase(flaDump& dump, unsigned short header) const;

    uint32_t GetDataLength() const { return m_length; }
    const unsigned char* GetData() const { return m_data.get(); }

protected:
    uint32_t m_length = 0;
    std::unique_ptr<unsigned char[]> m_data;
};

// DefineBits: image data that needs the movie's JPEG tables.
class flaBitsJpeg : public flaBitsJpegBase
{
public:
    explicit flaBitsJpeg(const flaMovie& movie);
    void DumpInFile(flaDump& dump) const override;
    void InitJpegData(JPEGData& out) const override;

private:
    const flaMovie& m_movie;
};

// DefineBitsJPEG2: a complete JPEG stream.
class flaBitsJpeg2 : public flaBitsJpegBase
{
public:
    flaBitsJpeg2() = default;
    flaBitsJpeg2(unsigned int costCode, char* data, unsigned int length);
    void DumpInFile(flaDump& dump) const override;
    void InitJpegData(JPEGData& out) const override;
};

// DefineBitsJPEG3: the alpha offset, the JPEG stream, the zlib alpha plane.
class flaBitsJpeg3 : public flaBitsJpegBase
{
public:
    flaBitsJpeg3() = default;
    flaBitsJpeg3(unsigned int costCode, char* data, unsigned int length);
    void DumpInFile(flaDump& dump) const override;
    void InitJpegData(JPEGData& out) const override;
};

class flaJPEGContainer : public std::list<std::unique_ptr<flaBitsJpegBase>>
{
public:
    flaBitsJpegBase* Find(unsigned int id) const;
};

// A lossless bitmap, kept as read (zlib colour table and pixels) and
// written back unchanged; with alpha it differs only in its tag code.
class flaBitsLossless : public flaBitsBase
{
public:
    flaBitsLossless() = default;
    virtual ~flaBitsLossless();
    flaBitsLossless(const flaBitsLossless&) = delete;
    flaBitsLossless& operator=(const flaBitsLossless&) = delete;

    bool ReadFromFile(flaRead& reader);
    void DumpInFile(flaDump& dump) const;

    int GetFormat() const { return m_format; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetColorCount() const { return m_colorCount; }
    uint32_t GetDataLength() const { return m_length; }

protected:
    virtual unsigned short TagHeader() const { return 0x053F; }

private:
    int32_t m_format = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    int32_t m_colorCount = 1;
    uint32_t m_length = 0;
    std::unique_ptr<unsigned char[]> m_data;
};

class flaBitsLossless2 : public flaBitsLossless
{
protected:
    unsigned short TagHeader() const override { return 0x093F; }
};

using flaBitsLosslessList = std::list<std::unique_ptr<flaBitsLossless>>;
using flaBitsLossless2List = std::list<std::unique_ptr<flaBitsLossless2>>;
