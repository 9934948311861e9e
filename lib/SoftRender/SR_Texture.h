#pragma once

#include "BM_Bitmap.h"
#include "BM_PixelMap.h"
#include "SR_Colour.h"
#include "UT_Id.h"

#include <cstdint>
#include <memory>

class SR_TextureManager;

// The identity of a texture: its source (0 for palette textures; for an
// image, a stable number of the image that is never given to another image,
// not its address) and its colour id (UT_Id(0) for images).
struct SR_TextureKey
{
    uint64_t m_source = 0;
    UT_Id m_colourId = UT_Id(0);

    friend bool operator==(const SR_TextureKey&, const SR_TextureKey&) = default;
};

// One texel row mixed across the columns of the points of a row, four
// lanes a point (the row's part of each pixel's bilinear mix), made for
// points m_from to m_to - 1: every pixel row between that texel row and a
// neighbour reads it, where an enlarged picture has several. m_row is the
// texel row's first byte and m_contents the texture's contents it was made
// from. The lanes are the caller's.
struct SR_TextureRowMix
{
    float* m_lanes = nullptr;
    const unsigned char* m_row = nullptr;
    uint64_t m_contents = 0;
    int m_from = 0;
    int m_to = 0;
    // Whether every point made has alpha exactly 1 (false where unknown).
    bool m_opaque = false;
};

// The texel columns of the points of a row, and each point's weight of its
// left column, as a texture found them for its size: what SampleRow finds
// for every row, kept by a caller that samples the same points on many
// rows. The arrays are the caller's.
struct SR_TextureColumns
{
    int* m_x0s = nullptr;
    int* m_x1s = nullptr;
    float* m_wxs = nullptr;
    unsigned m_width = 0;
    unsigned m_height = 0;
    // Two row mixes of these columns kept by the caller, or none.
    SR_TextureRowMix* m_mixes = nullptr;
    // Where the caller has room for them (a byte a point), whether points
    // k to k + 7 lie on the centres of eight neighbouring columns, left to
    // right, each with weight 1 on its left column: 0 where they do not,
    // else how many points from k lie so (at least 8; at most 255 are
    // told).
    uint8_t* m_centres = nullptr;
};

// What SampleColumns finds from a row's v alone: its two texel rows and
// the weight of the upper, and where a row's columns keep row mixes, the
// mixes that hold them. A caller that samples a row in several runs keeps
// it; the texture finds it again where it is not the one for this v, these
// columns and the texture's present pin and contents.
struct SR_TextureRow
{
    const unsigned char* m_r0 = nullptr;
    const unsigned char* m_r1 = nullptr;
    float m_wy = 0.0f;
    float m_v = 0.0f;
    int m_top = 0;
    int m_bottom = 0;
    // What it was found for: the pinned buffer (none: not found), the
    // contents, the columns' size and row mixes.
    const unsigned char* m_pixels = nullptr;
    uint64_t m_contents = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    const SR_TextureRowMix* m_mixes = nullptr;
};

// The links of the manager's list.
class SR_TextureNode
{
public:
    SR_TextureNode* m_previous = nullptr;
    SR_TextureNode* m_next = nullptr;
};

// A bitmap made ready to be sampled at texture coordinates in [0, 1].
class SR_Texture : public SR_TextureNode
{
public:
    explicit SR_Texture(SR_TextureManager* manager)
        : m_manager(manager)
    { }
    virtual ~SR_Texture();

    SR_Texture(const SR_Texture&) = delete;
    SR_Texture& operator=(const SR_Texture&) = delete;

    // The texture of `key` sampled at the nearest pixel, shared with earlier
    // users of the key; the caller holds one use of it.
    static SR_Texture* CreateUnfiltered(
        const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, SR_TextureManager* manager);
    // The texture of `key` for a pixel footprint of du x dv in texture space:
    // bilinear at full size when a pixel covers at most one texel, otherwise
    // bilinear on a copy reduced to the footprint. The caller holds one use.
    static SR_Texture* CreateFiltered(
        const SR_TextureKey& key, const BM_Bitmap* bitmap, float du, float dv, bool tile, SR_TextureManager* manager);

    // Releases the memory of the copies; answers the bytes freed.
    virtual uint64_t FreeMemory() { return 0; }
    virtual void Lock();
    virtual void Unlock() { --m_lockCount; }
    virtual uint64_t UsedMemory() const { return 0; }
    virtual void Sample(float u, float v, SR_ColourNonPreMul& colour) = 0;
    virtual bool MayContainsAlpha() const = 0;
    // Samples the points (u[i], v[i]) for i below `count`: what as many
    // calls of Sample give, with the preparing and pinning done once.
    virtual void SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours);
    // The points (u[i], v) of one row of the texture, for i below `count`:
    // premultiplied, what SampleSpan gives, where inside[i], and nothing
    // (every channel 0) elsewhere. False, with nothing written, where the
    // texture has no quicker way than SampleSpan or cannot be sampled.
    virtual bool SampleRow(const float* u, float v, const bool* inside, int count, SR_Colour* colours) { return false; }
    // The columns of the points u[i], i below `count`, into the arrays of
    // `columns`; false where the texture has no rows to sample them in.
    virtual bool FindColumns(const float* u, int count, SR_TextureColumns& columns) { return false; }
    // SampleRow of points whose columns FindColumns found, from the one at
    // `start`; false, with nothing written, where they were found for
    // another size or the texture cannot be sampled.
    virtual bool SampleColumns(
        const SR_TextureColumns& columns, int start, float v, const bool* inside, int count, SR_Colour* colours)
    {
        return false;
    }
    // SampleColumns of a row whose texel rows the caller keeps in `row`,
    // found again here where they are not the ones for v and the
    // texture's present pin; false as SampleColumns.
    virtual bool SampleKeptRow(const SR_TextureColumns& columns, SR_TextureRow& row, int start, float v,
        const bool* inside, int count, SR_Colour* colours)
    {
        return SampleColumns(columns, start, v, inside, count, colours);
    }

    void AddUse() { ++m_useCount; }
    // With the last use gone the texture lets go of every pinned buffer: the
    // bitmap it reads is its users', and may be freed before the manager
    // frees or deletes the texture.
    void ReleaseUse();
    int32_t GetUseCount() const { return m_useCount; }
    int32_t GetLockCount() const { return m_lockCount; }
    // Gives back the uses this texture holds of other textures, before the
    // manager deletes textures in an order of its own.
    virtual void ReleaseSources() { }
    // Lets go of the pinned buffers; the next sample pins them again.
    virtual void ReleasePins() { }

protected:
    SR_TextureManager* m_manager;

private:
    int32_t m_lockCount = 0;
    int32_t m_useCount = 0;
};

// A texture of one bitmap (not owned).
class SR_TextureBitMap : public SR_Texture
{
public:
    SR_TextureBitMap(const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, SR_TextureManager* manager)
        : SR_Texture(manager)
        , m_bitmap(bitmap)
        , m_tile(tile)
        , m_key(key)
    { }

    bool MayContainsAlpha() const override { return m_bitmap && m_bitmap->GetDepth() > 15; }

    const SR_TextureKey& GetKey() const { return m_key; }
    const BM_Bitmap* GetBitmap() const { return m_bitmap; }
    // A texture found again through its key takes the newest bitmap.
    virtual void SetBitmap(const BM_Bitmap* bitmap) { m_bitmap = bitmap; }
    bool IsTiled() const { return m_tile; }

protected:
    const BM_Bitmap* m_bitmap;
    bool m_tile;
    SR_TextureKey m_key;
    bool m_ownsConversion = false;
};

// Reads pixel (x, y), inside the bitmap, of a pinned bitmap.
using SR_PixelSampler = void (*)(const BM_UncompressedBitmap*, int x, int y, SR_ColourNonPreMul&);

// Reads the pixel at an address of a pinned buffer: the samplers' work
// without finding the address again for every pixel.
using SR_PixelReader = void (*)(const unsigned char*, SR_ColourNonPreMul&);
SR_PixelReader SR_ReaderFor(uint32_t pixelFormat);

// Texture points and weights of a bilinear sample.
struct SR_BilinearPoints
{
    int m_x0, m_y0, m_x1, m_y1;
    float m_wx, m_wy;
};
SR_BilinearPoints GetBilinearPoints(float u, float v, unsigned width, unsigned height, bool tile);
inline float BiLinear(float p00, float p10, float p01, float p11, float wx, float wy)
{
    return wy * (wx * p00 + (1.0f - wx) * p10) + (1.0f - wy) * (wx * p01 + (1.0f - wx) * p11);
}
// The sampler of a pixel map type, none for a type that cannot be sampled.
SR_PixelSampler SR_SamplerFor(uint32_t pixelFormat);

// Samples the nearest pixel.
class SR_TextureUnfiltered : public SR_TextureBitMap
{
public:
    SR_TextureUnfiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, SR_TextureManager* manager);
    ~SR_TextureUnfiltered() override;

    uint64_t FreeMemory() override;
    void Unlock() override;
    uint64_t UsedMemory() const override;
    void Sample(float u, float v, SR_ColourNonPreMul& colour) override;
    void SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours) override;
    void SetBitmap(const BM_Bitmap* bitmap) override;
    void ReleasePins() override { Unpin(); }

    // The bitmap actually sampled (the bitmap itself or its gray
    // conversion), prepared when missing; null when it cannot be.
    const BM_UncompressedBitmap* GetUncompressedBitmap();
    // The sampled bitmap with its buffer pinned and its sampler, or false.
    bool PinForSampling();

protected:
    void ReleaseConversion();
    void Unpin();
    // Whether the sampled bitmap is pinned, pinning it first where it is
    // not, and is BGRA: a run of a row asks this once, without finding the
    // sampled bitmap again while the pin lasts.
    bool PinnedBgra32() { return (m_pixels || PinForSampling()) && m_pinnedFormat == BM_PixelBgra32::kFormat; }
    // Pixel (x, y) of the pinned sampled bitmap.
    const unsigned char* PixelAt(int x, int y) const
    {
        return m_pixels + std::size_t(y) * m_rowBytes + std::size_t(x) * m_pixelBytes;
    }

    const BM_UncompressedBitmap* m_sampled = nullptr;
    std::unique_ptr<BM_PixelMap<BM_PixelGray8>> m_conversion;
    BM_Bitmap::BufferRef m_pin;
    SR_PixelSampler m_sampler = nullptr;
    SR_PixelReader m_reader = nullptr;
    const unsigned char* m_pixels = nullptr;
    std::size_t m_rowBytes = 0;
    std::size_t m_pixelBytes = 0;
    // The format and size of the sampled bitmap, found when it is pinned.
    uint32_t m_pinnedFormat = 0;
    unsigned m_pinnedWidth = 0;
    unsigned m_pinnedHeight = 0;
    // A number of the contents of the sampled bitmap, new whenever another
    // one is sampled, never given to another texture's.
    uint64_t m_contents = 0;
};

// Samples bilinearly at full size.
class SR_TextureInterpolated : public SR_TextureUnfiltered
{
public:
    using SR_TextureUnfiltered::SR_TextureUnfiltered;

    void Sample(float u, float v, SR_ColourNonPreMul& colour) override;
    void SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours) override;
    bool SampleRow(const float* u, float v, const bool* inside, int count, SR_Colour* colours) override;
    bool FindColumns(const float* u, int count, SR_TextureColumns& columns) override;
    bool SampleColumns(const SR_TextureColumns& columns, int start, float v, const bool* inside, int count,
        SR_Colour* colours) override;
    bool SampleKeptRow(const SR_TextureColumns& columns, SR_TextureRow& row, int start, float v, const bool* inside,
        int count, SR_Colour* colours) override;

private:
    // The texel rows of v for these columns into `row`; false where the
    // texture cannot sample them.
    bool FindRow(const SR_TextureColumns& columns, float v, SR_TextureRow& row);
    // SampleColumns from the texel rows found, where the columns keep
    // row mixes.
    void MixKeptRows(const SR_TextureColumns& columns, const SR_TextureRow& row, int start, const bool* inside,
        int count, SR_Colour* colours);
    // SampleColumns from the texel rows found.
    void SampleFoundRow(const SR_TextureColumns& columns, const SR_TextureRow& row, int start, const bool* inside,
        int count, SR_Colour* colours);
    // Mixes a row at v of the pinned bitmap from the columns given.
    template <class Columns> void MixRow(float v, Columns&& columns, const bool* inside, int count, SR_Colour* colours);
};

// Samples bilinearly a BGRA copy reduced to the pixel footprint, made at the
// first sample.
class SR_TextureFiltered : public SR_TextureBitMap
{
public:
    SR_TextureFiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, unsigned width, unsigned height, bool tile,
        SR_TextureManager* manager, SR_TextureUnfiltered* source);
    ~SR_TextureFiltered() override;

    uint64_t FreeMemory() override;
    void Unlock() override;
    uint64_t UsedMemory() const override;
    void Sample(float u, float v, SR_ColourNonPreMul& colour) override;
    void SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours) override;
    bool SampleRow(const float* u, float v, const bool* inside, int count, SR_Colour* colours) override;
    bool FindColumns(const float* u, int count, SR_TextureColumns& columns) override;
    bool SampleColumns(const SR_TextureColumns& columns, int start, float v, const bool* inside, int count,
        SR_Colour* colours) override;
    void SetBitmap(const BM_Bitmap* bitmap) override;
    void ReleaseSources() override;
    void ReleasePins() override;

    unsigned GetTargetWidth() const { return m_width; }
    unsigned GetTargetHeight() const { return m_height; }
    SR_TextureUnfiltered* GetSource() const { return m_source; }

private:
    bool ReCreateBitmap();
    // The reduced copy made and pinned, or false.
    bool PinForSampling();
    // Mixes a row at v of the pinned copy from the columns given.
    template <class Columns> void MixRow(float v, Columns&& columns, const bool* inside, int count, SR_Colour* colours);

    SR_TextureUnfiltered* m_source;
    unsigned m_width;
    unsigned m_height;
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> m_reduced;
    BM_Bitmap::BufferRef m_pin;
    const unsigned char* m_pixels = nullptr;
};
