#pragma once

#include "BM_PixelMap.h"
#include "VS_Canvas.h"
#include "VS_ScanConvert.h"

#include <cstdint>
#include <memory>
#include <vector>

class PL_DeviceContext;

// The software canvas of hit tests: exact, hard-edged coverage in one flat
// colour per primitive (no smoothing, blending or line widths), read back a
// pixel at a time. Each stencil level owns one bit of an 8-bit plane.
class VS_PickingCanvas : public VS_Canvas
{
public:
    VS_PickingCanvas(long width, long height, bool swapRedBlue);
    ~VS_PickingCanvas() override;

    void SetArrays(const VS_Vector* vertices, const VS_RGBA* colours) override;
    void SetArray(const VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture) override;
    using VS_Canvas::RenderIndexVertices;
    void RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices) override;
    void Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours) override;
    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override;
    void SetModelMatrixImpl(const VS_Matrix& matrix) override;
    void SetPointSizeImpl(float size) override;
    void GetProjectionMatrix(VS_Matrix& matrix) const override;
    void GetModelMatrix(VS_Matrix& matrix) const override;
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const override;
    using VS_Canvas::Create;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    bool BeginDraw(bool, bool clear, bool) override;
    void EndDraw(bool) override { }
    VS_RGBA GetBackground() const override { return VS_RGBA(0, 0, 0, 255); }
    float GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override { }
    void BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&) override;
    void EndStencil() override;
    void ClearStencil() override;
    void CopyOverlay() override { }
    bool RestoreOverlay() override { return false; }
    virtual void ReleaseDC(PL_DeviceContext&) { }

    // The number of stencil levels open.
    unsigned GetStencilDepth() const { return m_stencilDepth; }

    // Limits the next frames to the pixels x in [left, right) and y in
    // [top, bottom) (cut to the image): the clear, the stencil levels and
    // every primitive touch only them, primitives whose pixel box misses
    // them are skipped, and every pixel outside reads as the background.
    // What is drawn inside is what a whole frame would hold there. Set it
    // before BeginDraw and keep it for the frame. Create and
    // SetWholeDrawArea give back the whole image.
    void SetDrawArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetWholeDrawArea();

private:
    // Levels beyond the plane's 8 bits cannot be told apart: under them
    // nothing is drawn.
    static constexpr unsigned kMaxStencilDepth = 8;

    void UpdateFinalMatrix();
    void DrawPrimitive(unsigned kind, unsigned count, const VS_Vector* vertices, unsigned first,
        const uint32_t* indices, const VS_RGBA& colour);
    void FillTriangle(VS_ScanConvert::Point a, VS_ScanConvert::Point b, VS_ScanConvert::Point c);
    void DrawLine(VS_ScanConvert::Point a, VS_ScanConvert::Point b);
    void WriteSpan(int32_t y, int32_t x0, int32_t x1);
    void WritePixel(int32_t x, int32_t y);
    bool CanWrite() const;
    bool InArea(int32_t x, int32_t y) const
    {
        return x >= m_areaLeft && x < m_areaRight && y >= m_areaTop && y < m_areaBottom;
    }
    // False when the pixel box from (x0, y0) to (x1, y1), both included,
    // lies wholly outside the draw area.
    bool MeetsArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        return x1 >= m_areaLeft && x0 < m_areaRight && y1 >= m_areaTop && y0 < m_areaBottom;
    }

    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> m_image;
    BM_Bitmap::BufferRef m_imageRef;
    unsigned char* m_pixels = nullptr;
    unsigned m_imageStride = 0;
    std::unique_ptr<BM_PixelMap<BM_PixelGray8>> m_stencil;
    BM_Bitmap::BufferRef m_stencilRef;
    unsigned char* m_stencilBytes = nullptr;
    unsigned m_stencilStride = 0;

    unsigned m_stencilDepth = 0;
    uint8_t m_expected = 0;
    uint8_t m_testMask = 0;
    bool m_maskOnly = false;
    // The enclosing levels' mask-only flags: a level still being built
    // keeps its own once a level inside it closes.
    std::vector<bool> m_maskOnlyStack;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    // The draw area, half-open, inside the image.
    int32_t m_areaLeft = 0;
    int32_t m_areaTop = 0;
    int32_t m_areaRight = 0;
    int32_t m_areaBottom = 0;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_viewport = VS_Matrix::CreateIdentity();
    VS_Matrix m_final = VS_Matrix::CreateIdentity();
    double m_zProjected;

    const VS_Vector* m_vertices = nullptr;
    const VS_RGBA* m_colours = nullptr;
    VS_RGBA m_singleColour {0, 0, 0, 255};
    VS_RGBA m_colour {0, 0, 0, 255};
    VS_ScanConvert::EdgeTable m_edges;
};
