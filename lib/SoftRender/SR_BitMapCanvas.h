#pragma once

#include "BM_PixelMap.h"
#include "VS_Canvas.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"

#include <cstdint>
#include <memory>

class QImage;
class SR_Sampling;
struct SR_Options;

// A canvas whose surface is an image in memory. Geometry reaches it only
// through the software renderer adaptor, which has it write each finished
// row into the image.
class SR_BitMapCanvas : public VS_Canvas
{
public:
    SR_BitMapCanvas();
    ~SR_BitMapCanvas() override;

    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override { m_projection = matrix; }
    void SetModelMatrixImpl(const VS_Matrix& matrix) override { m_model = matrix; }
    void GetProjectionMatrix(VS_Matrix& out) const override { out = m_projection; }
    void GetModelMatrix(VS_Matrix& out) const override { out = m_model; }
    void SetWindowPos(int x, int y, unsigned width, unsigned height) override;
    void GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const override;
    using VS_Canvas::Create;
    // 24 gives 3 bytes a pixel, 32 and 64 give 4; other depths 3 and false.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() const override { return m_background; }
    float GetZProjected() override { return 0.0f; }

    // Writes one finished row into the target.
    virtual void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) = 0;

    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    unsigned BytesPerPixel() const { return m_bytesPerPixel; }

protected:
    int m_x = 0;
    int m_y = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_bytesPerPixel = 3;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_RGBA m_background {0, 0, 0, 0};
};

// A canvas drawing into a pixel map of one of seven formats.
class SR_BitMapCanvasBitmap : public SR_BitMapCanvas
{
public:
    // An alpha offset of kNoAlpha: the target has no alpha channel.
    static constexpr uint8_t kNoAlpha = 255;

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
    // The target decides the size.
    bool Create(unsigned, unsigned, unsigned) override { return false; }
    bool BeginDraw(bool, bool clear, bool) override;
    void EndDraw(bool) override { }
    void ClearDepthBuffer() override { }
    void Compose(const SR_Options& options, int row, const SR_Sampling& sampling) override;

    // Accepts the 8-bit RGB, BGR, RGBA, BGRA, ARGB and GBAR maps and the
    // 16-bit RGBA map (written with full intensity at 32767); any other
    // bitmap leaves the canvas without a target.
    void SetRenderTarget(BM_UncompressedBitmap& target);
    BM_UncompressedBitmap* GetRenderTarget() const { return m_target; }
    unsigned BitsPerChannel() const { return m_bits; }

protected:
    void ClearRenderTarget() { m_target = nullptr; }

private:
    void FillBitmap();
    // Sets the size from the target, as a 3 or 4 channel image.
    void CreateFromTarget(unsigned bits, bool alpha);

    BM_UncompressedBitmap* m_target = nullptr;
    uint8_t m_red = 0, m_green = 1, m_blue = 2, m_alpha = kNoAlpha;
    unsigned m_bits = 8;
    bool m_depthMode = false;
    bool m_depthClipping = false;
    DepthMode m_depthTest = kLessOrEqual;
};

// A canvas drawing into a toolkit image of its own (32-bit ARGB).
class SR_BitMapCanvasQImage : public SR_BitMapCanvasBitmap
{
public:
    SR_BitMapCanvasQImage();
    ~SR_BitMapCanvasQImage() override;

    using SR_BitMapCanvasBitmap::Create;
    // Replaces the image; a depth of 24 is made 32 with a warning.
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    QImage* GetImage() const { return m_image.get(); }

private:
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> m_map;
    std::unique_ptr<QImage> m_image;
};
