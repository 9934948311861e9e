#pragma once

#include "BM_PixelMap.h"
#include "VS_Canvas.h"
#include "VS_ScanConvert.h"

#include <cstdint>
#include <memory>
#include <vector>

class PL_DeviceContext;

// Turns drawing into a one-bit mask for the outline tracer: triangle fans
// are filled and polylines drawn one pixel wide by setting mask bits, with
// no smoothing; colours, stencils and every other state are ignored. The
// projection maps the drawing straight onto pixel coordinates.
class VS_VectorizationCanvas : public VS_Canvas
{
public:
    VS_VectorizationCanvas(long width, long height);
    ~VS_VectorizationCanvas() override;

    void SetArrays(const VS_Vector* vertices, const VS_RGBA* colours) override;
    void SetArray(const VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture) override;
    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override;
    void SetModelMatrixImpl(const VS_Matrix& matrix) override;
    void GetProjectionMatrix(VS_Matrix& matrix) const override;
    void GetModelMatrix(VS_Matrix& matrix) const override;
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void SetWindowPos(int, int, unsigned, unsigned) override { }
    using VS_Canvas::Create;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    bool BeginDraw(bool, bool clear, bool) override;
    void EndDraw(bool) override { }
    VS_RGBA GetBackground() const override { return VS_RGBA(0, 0, 0, 255); }
    float GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void CopyOverlay() override { }
    bool RestoreOverlay() override { return false; }
    virtual void ReleaseDC(PL_DeviceContext&) { }

    // The mask, lent to the caller; null when there is none. The caller may
    // read and clear its bits: a clear empties only the box drawn into since
    // the last one, so bits set through the lent mask could outlive it.
    BM_PixelMap<BM_Pixel1>* GetBitmap() const { return m_mask.get(); }

private:
    // A row where an edge of either side of a fan's outline starts: the x
    // of both sides' edges there and their slopes (pixels a row) down to
    // the next such row, their x on the row before it, and how far each
    // side's pixel may reach away from the fan's inside (one pixel when
    // its x moves that way, else none).
    struct SideRow
    {
        int32_t y;
        double right;
        double left;
        double rightSlope;
        double leftSlope;
        double rightLast;
        double leftLast;
        double rightReach;
        double leftReach;
    };

    // One row's span waiting to be set: the union of the spans that
    // reached the row and touched one another; empty while from > to.
    struct PendingSpan
    {
        int32_t from = INT32_MAX;
        int32_t to = INT32_MIN;
    };

    template <class SpanFn>
    void FillTriangle(VS_ScanConvert::Point a, VS_ScanConvert::Point b, VS_ScanConvert::Point c, SpanFn&& span);
    void FillNextFanTriangle(VS_ScanConvert::Point centre, VS_ScanConvert::Point shared, VS_ScanConvert::Point c);
    bool FillOutlineFan(const VS_ScanConvert::Point* points, unsigned count);
    void GatherSpan(int32_t y, int32_t a, int32_t b);
    int32_t WidenSpans(VS_ScanConvert::Edge& edge, int32_t y, int32_t end);
    void SetPendingSpans();
    void SetPixel(int32_t x, int32_t y);
    // Grows the box of pixels drawn since the last clear.
    void AddDirty(int32_t left, int32_t top, int32_t right, int32_t bottom);

    std::unique_ptr<BM_PixelMap<BM_Pixel1>> m_mask;
    BM_Bitmap::BufferRef m_maskRef;
    unsigned char* m_bits = nullptr;
    unsigned m_stride = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    double m_zProjected;
    const VS_Vector* m_vertices = nullptr;
    VS_ScanConvert::EdgeTable m_edges;
    // A fan's spans gathered row by row: one slot a row of the mask (none
    // when they could not be had), and the rows that hold a span.
    std::vector<PendingSpan> m_pending;
    int32_t m_pendingTop = INT32_MAX;
    int32_t m_pendingBottom = INT32_MIN;
    // A fan's pixel vertices, its outline without repeated points, the
    // outline's two sides as their edges from top to bottom, and the rows
    // where those edges start (kept to save allocations).
    std::vector<VS_ScanConvert::Point> m_fanPoints;
    std::vector<VS_ScanConvert::Point> m_outline;
    std::vector<VS_ScanConvert::Point> m_sides[2];
    std::vector<SideRow> m_sideRows;
    // Pixels drawn into since the last clear, inclusive; empty when left >
    // right. A clear empties only these (a short stroke touches a small part
    // of the mask).
    int32_t m_dirtyLeft = 0;
    int32_t m_dirtyTop = 0;
    int32_t m_dirtyRight = -1;
    int32_t m_dirtyBottom = -1;
    // The bits of pixels i to j of one byte, leftmost pixel highest.
    uint8_t m_partial[8][8] = {};
};
