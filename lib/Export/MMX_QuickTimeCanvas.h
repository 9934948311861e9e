#pragma once

#include "SR_BitMapCanvas.h"

#include <cstdint>
#include <vector>

// The bounds of an off-screen picture, top-left origin.
struct MMX_Rect
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

// A software canvas whose pixels live in one off-screen picture that a
// movie writer reads in place: the rasteriser composes each finished row
// straight into it, so a frame is never copied. Pixels are 'ARGB' bytes at
// 32 bits (the alpha first) and 'RGB ' bytes at 24.
class MMX_QuickTimeCanvas : public SR_BitMapCanvas
{
public:
    // Sides beyond this, or a picture over kMaxBytes, are not made.
    static constexpr unsigned kMaxSide = 16384;
    static constexpr uint64_t kMaxBytes = uint64_t(1) << 30;

    MMX_QuickTimeCanvas();
    ~MMX_QuickTimeCanvas() override;

    void SetDepthMode(bool depthMode, bool depthClipping) override
    {
        m_depthMode = depthMode;
        m_depthClipping = depthClipping;
    }
    void SetDepthTestImpl(DepthMode mode) override { m_depthTest = mode; }
    void SetBlendModeImpl(BlendMode) override { }
    bool IsDepthModeEnabled() const override { return m_depthMode; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    DepthMode GetDepthTest() override { return m_depthTest; }
    using SR_BitMapCanvas::Create;
    // False, with no picture, for an empty or oversized one.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    // False without a picture. Clearing writes the background into every
    // pixel, alpha included at 32 bits.
    bool BeginDraw(bool, bool clear, bool) override;
    void EndDraw(bool) override { }
    void ClearDepthBuffer() override { }
    void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) override;

    // Unchanged without a picture.
    void GetBounds(MMX_Rect& bounds) const;
    // The first pixel; null without a picture.
    const uint8_t* GetPixMap() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    // 24 or 32; 0 without a picture.
    int GetPixDepth() const { return m_pixels.empty() ? 0 : m_pixDepth; }
    uint32_t GetRowBytes() const { return m_rowBytes; }
    uint64_t GetDataSize() const { return m_pixels.size(); }

private:
    std::vector<uint8_t> m_pixels;
    MMX_Rect m_bounds;
    int m_pixDepth = 0;
    uint32_t m_rowBytes = 0;
    bool m_depthMode = false;
    bool m_depthClipping = false;
    DepthMode m_depthTest = kLessOrEqual;
};
