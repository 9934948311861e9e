#pragma once

#include "BM_PixelMap.h"
#include "VS_Canvas.h"
#include "VS_ScanConvert.h"

#include <cstdint>
#include <memory>
#include <vector>

class PL_DeviceContext;
class VS_CanvasObj;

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
    // True while the draw area leaves out part of the image.
    bool IsDrawAreaLimited() const
    {
        return m_areaLeft != 0 || m_areaTop != 0 || uint32_t(m_areaRight) != m_width
            || uint32_t(m_areaBottom) != m_height;
    }

    // Drawing a few flat objects of a display list by their boxes: a pass
    // limited to a small draw area lists the recording's flat objects once
    // (ListFlatObjects), keeps those whose box may reach the area
    // (FlatBoxMeetsDrawArea, searched within DrawAreaInWorld) and replays
    // them alone (ReplayFlatObjects), each in one colour; in the area the
    // pixels are those of a whole replay in which each kept flat object has
    // that colour.
    struct FlatObject
    {
        uint32_t m_offset = 0; // of the object's begin record
        uint32_t m_id = 0;
        uint8_t m_mask = 0;
        VS_Vector m_min;
        VS_Vector m_max;
    };
    struct FlatObjectDraw
    {
        uint32_t m_offset = 0;
        VS_RGBA m_colour;
    };
    // The flat objects of the list in stream order, and the offsets of the
    // records between them (state and clipping-mask records); false when
    // the list holds anything else a replay of some of its flat objects
    // could not reproduce (matrices, references to other shaders, paths,
    // primitives outside flat objects, nested or unclosed flat objects,
    // colours per vertex).
    static bool ListFlatObjects(
        const VS_CanvasObj& object, std::vector<uint32_t>& states, std::vector<FlatObject>& flats);
    // False only when no pixel of a flat object with this box can fall in
    // the draw area under the current matrices.
    bool FlatBoxMeetsDrawArea(const VS_Vector& min, const VS_Vector& max) const;
    // A box of world points (z 0) holding every point that the current
    // matrices take into the draw area or near it; false when the matrices
    // cannot be inverted that way (then any box may meet the area).
    bool DrawAreaInWorld(VS_Vector& min, VS_Vector& max) const;
    // True when every point of the box lands well inside the range of
    // pixel coordinates (none is cut to it, which could bring a far
    // primitive into the image).
    bool BoxWithinPixelRange(const VS_Vector& min, const VS_Vector& max) const;
    // Replays the state records and the listed flat objects (offsets
    // ascending, as ListFlatObjects gave them) in stream order, each flat
    // object's primitives in its colour, with the replay's pass mask.
    void ReplayFlatObjects(const VS_CanvasObj& object, const std::vector<uint32_t>& states,
        const std::vector<FlatObjectDraw>& flats, unsigned char passMask);

private:
    // Levels beyond the plane's 8 bits cannot be told apart: under them
    // nothing is drawn.
    static constexpr unsigned kMaxStencilDepth = 8;

    void UpdateFinalMatrix();
    void ReplayState(const VS_CanvasObj& object, uint32_t at);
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
