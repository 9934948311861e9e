#pragma once

#include "VS_Canvas.h"
#include "VS_PaintedPixels.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QGradient;
class QPainter;
class QWidget;

// The QPainter back end: the canvas interface drawn as paths, either into
// the painter of a widget's paint event (a window canvas) or into an
// image of its own (a bitmap canvas: premultiplied pixels in the
// toolkit's native 32-bit layout, which QPainter blends into directly and
// GetPixel reads as RGBA, first row at the top). It draws high-level contours; clipping masks, flatten groups
// and colour references are clip paths on the painter's state stack, so
// there is no stencil or depth buffer.
class VS_CanvasCG : public VS_Canvas
{
public:
    // A window canvas.
    VS_CanvasCG();
    // A bitmap canvas of that size.
    VS_CanvasCG(unsigned width, unsigned height, bool antialiasing);
    ~VS_CanvasCG() override;

    bool SupportHighLevelContour() const override { return true; }
    void SetArrays(const VS_Vector* vertices, const VS_RGBA* colours) override;
    void SetArray(const VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture) override;
    using VS_Canvas::RenderIndexVertices;
    void RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices) override;
    void Points(unsigned, unsigned, const VS_Vector*, const VS_RGBA*) override { }
    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override;
    void SetModelMatrixImpl(const VS_Matrix& matrix) override;
    void SetTransparencyImpl(bool on) override { m_transparency = on; }
    void SetLineWidthImpl(float width) override { m_lineWidth = width; }
    void SetPointSizeImpl(float size) override { m_pointSize = size; }
    void GetProjectionMatrix(VS_Matrix& matrix) const override { matrix = m_projection; }
    void GetModelMatrix(VS_Matrix& matrix) const override { matrix = m_model; }
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void BeginColorRefImpl(VS_ColorTransform* transform, unsigned passMask, const VS_CanvasObjId& id,
        const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max, const VS_Matrix& matrix) override;
    void EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops) override;
    void FillPathImpl() override;
    void StrokePathImpl() override;
    void SetClippingPathImpl() override;
    void ClearClippingPathImpl() override;
    void FillAndStrokePathImpl() override;
    void SetFillColorImpl(const VS_RGBA& colour) override { m_fill = colour; }
    void SetStrokeColorImpl(const VS_RGBA& colour) override { m_stroke = colour; }
    void AddEllipseImpl(const VS_Vector& min, const VS_Vector& max) override;
    bool Create(const PL_Window& window) override;
    void SetWindowPos(int x, int y, unsigned width, unsigned height) override;
    void GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const override;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    bool BeginDraw(bool, bool clear, bool) override;
    void EndDraw(bool) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() const override { return m_background; }
    float GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override { }
    void BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&) override;
    void EndStencil() override;
    void ClearStencil() override;
    void BeginFlatten(CGraphicOps& ops, bool active) override;
    void EndFlatten(CGraphicOps& ops, bool active, const VS_RGBA& colour) override;

    // The shaders' drawing: a gradient brush or an image in the unit space
    // of the model matrix (the image upright in the unit square).
    void DrawGradient(const QGradient& gradient);
    void DrawTextureImage(const QImage& image);

    // The image of a bitmap canvas (Format_ARGB32_Premultiplied); null for
    // a window canvas.
    const QImage& GetImage() const { return m_image; }
    // The pictures of shapes kept for later frames.
    std::size_t KeptPictures() const { return m_sprites.Count() + m_outlines.Pictures(); }
    // The small thin outlines whose painting is kept for later frames.
    std::size_t KeptRepaints() const { return m_repaints.Count(); }

    // The painter of the paint event being handled, opened by the outermost
    // SetCurrentCGContext guard; null outside.
    static QPainter* s_context;

private:
    struct Stencil
    {
        QPainterPath m_path;
        bool m_maskOnly = false;
    };

    // The outlines of the wide strokes painted lately, by their device
    // path and width: the views repaint mostly the same paths, and working
    // out round joins and caps costs far more than filling the outline.
    // Filling the outline paints what stroking the path paints.
    // A small shape's picture: its fill in one colour over transparency, on
    // whole device pixels. Copied over an image, it paints exactly what
    // filling the shape there paints (the fill's coverage blended over the
    // same way), at a fraction of the cost of filling.
    struct Picture
    {
        // The size of the image the shape was filled into (0 by 0 for no
        // picture), and its place.
        int m_width = 0;
        int m_height = 0;
        QPoint m_origin;
        QRgb m_colour = 0;
        bool m_antialiasing = false;
        // The runs of pixels not transparent, row by row: the row, the
        // first pixel and past the last.
        struct Run
        {
            int m_y;
            int m_first;
            int m_end;
        };
        std::vector<Run> m_runs;
        // The runs' pixels, one run after another: all a picture paints,
        // read in order.
        std::vector<uint32_t> m_pixels;

        bool Matches(QRgb colour, bool antialiasing) const
        {
            return m_width > 0 && m_colour == colour && m_antialiasing == antialiasing;
        }
        std::size_t Pixels() const { return std::size_t(m_width) * std::size_t(m_height); }
        // Whether a shape within `bounds` is small enough to keep.
        static bool Fits(const QRectF& bounds, int maxSide);
        // Blends the picture over the image at its place, as the painter
        // blends an image drawn at whole pixels unclipped.
        void PaintOver(QImage& target) const;
        // Makes the picture of the shape (within `bounds`) in the colour,
        // filled by `fill` with the painter given; false when the shape is
        // too large to keep (more than `maxSide` pixels a side).
        template <typename FillShape>
        bool Make(const QRectF& bounds, QRgb colour, bool antialiasing, int maxSide, FillShape&& fill);
    };

    // The keys of the shapes seen once lately. A picture made and never
    // reused costs several times drawing its shape, and a view panned,
    // played or dragged moves every shape from one frame to the next; so a
    // shape is drawn as it comes when first seen, and gets its picture when
    // seen again. A fixed table: each key in one slot, which a newer key
    // takes over once the note in it is from an earlier frame (so shapes
    // sharing a slot get their turns instead of pushing one another out
    // every frame).
    class Sightings
    {
    public:
        // Whether the key was seen lately; noted for the next time if not.
        bool SeenBefore(uint64_t key, uint32_t frame);

    private:
        struct Slot
        {
            uint64_t m_key = 0;
            uint32_t m_frame = 0;
            bool m_used = false;
        };
        std::vector<Slot> m_slots;
    };

    class StrokeOutlines
    {
    public:
        // The kept outline of the path stroked at that width with round
        // caps and joins, made once the path is painted a second time; null
        // the first time, or once this frame's outlines fill the budget
        // (the painter then strokes the path itself: an outline made for
        // one painting costs more than the painter's own stroking).
        // `picture` is set to the kept outline's picture, or null.
        const QPainterPath* Outline(const QPainterPath& path, double width, uint32_t frame, Picture** picture);
        // Paints the kept outline through its picture, made first when
        // needed; false when it is too large or the pictures' budget is
        // spent (then it is filled as it comes).
        bool PaintPicture(
            QImage& target, Picture& picture, const QPainterPath& outline, const QColor& colour, bool antialiasing);
        std::size_t Pictures() const;

    private:
        struct Entry
        {
            std::vector<QPainterPath::Element> m_source;
            double m_width = 0.0;
            QPainterPath m_outline;
            uint32_t m_frame = 0;
            Picture m_picture;
        };
        bool SameSource(const Entry& entry, const QPainterPath& path, double width) const;
        void Forget(const Entry& entry);
        std::unordered_map<uint64_t, Entry> m_entries;
        Sightings m_seen;
        // Source and outline elements held, kept under a budget, and the
        // pixels of the pictures, under another.
        std::size_t m_elements = 0;
        std::size_t m_pixels = 0;
    };

    // The pictures of the small many-sided polygons painted lately (rings,
    // discs), by their device points and colour: filling such a polygon
    // costs far more than copying its picture, which paints the very same
    // pixels (the fill's coverage blended over the same way).
    class PolygonSprites
    {
    public:
        // Paints the polygon (or, for a line width of more than 0, the
        // line through the points with a round pen that wide) through its
        // kept picture, made when it is seen a second time; false when it
        // is seen for the first time, too large to keep, a line's picture
        // would leave `device`, or the budget is spent on this frame's
        // pictures (then it is drawn as it comes). Given `triangles`, the
        // shape the points make (`shape`, other than 0, tells which), the
        // picture is that path filled.
        bool Paint(QImage& target, const std::vector<QPointF>& points, const QColor& colour, bool antialiasing,
            uint32_t frame, double lineWidth = 0.0, const QRect& device = QRect(),
            const QPainterPath* triangles = nullptr, int form = 0);
        std::size_t Count() const { return m_entries.size(); }

    private:
        struct Entry
        {
            std::vector<QPointF> m_points;
            double m_lineWidth = 0.0;
            int m_form = 0;
            Picture m_picture;
            uint32_t m_frame = 0;
        };
        // How many of the entries' keys fall on each slot of a small
        // table: a shape whose slot holds none has no entry, and the
        // entries are not searched for it (a stroke's new shapes never
        // have one).
        std::size_t HeldSlot(uint64_t key) const;
        void Hold(uint64_t key);
        void Release(uint64_t key);
        std::unordered_map<uint64_t, Entry> m_entries;
        std::vector<uint32_t> m_held;
        Sightings m_seen;
        // Pixels of the pictures held, kept under a budget.
        std::size_t m_pixels = 0;
    };

    // What painting the small thin outlines of lately did to the pixels
    // under them, by their device points, colour and width: painting one
    // again over the very pixels it was painted over then leaves exactly
    // the pixels it left then (the painter sets each pixel from its own
    // old value alone, and never beyond the outline's reach), so these
    // are copied instead. A handle's square redrawn in a drag, with
    // nothing under it changed, costs a comparison and a copy.
    class OutlineRepaints
    {
    public:
        // Paints the outline into `target`, by `paint` (the painter's own
        // drawing straight into it) or from what `paint` did before.
        template <typename DrawOutline>
        void Paint(QImage& target, const std::vector<QPointF>& points, QRgb colour, double width, bool antialiasing,
            uint32_t frame, DrawOutline&& paint);
        std::size_t Count() const { return m_entries.size(); }

    private:
        struct Entry
        {
            std::vector<QPointF> m_points;
            QRgb m_colour = 0;
            double m_width = 0.0;
            bool m_antialiasing = false;
            QRect m_area;
            // The area's pixels before and after, row by row.
            std::vector<uint32_t> m_before, m_after;
            uint32_t m_frame = 0;
        };
        std::unordered_map<uint64_t, Entry> m_entries;
        Sightings m_seen;
        // Pixels held (before and after), kept under a budget.
        std::size_t m_pixels = 0;
    };

    const VS_Matrix& Final();
    bool Device(const VS_Vector& v, QPointF& out);
    void DrawPrimitive(unsigned kind, unsigned count, unsigned first, const uint32_t* indices);
    QColor Colour(const VS_RGBA& c) const;
    // A solid brush, or a pen with round caps and joins, kept while the
    // colour (and width) stay the same.
    const QBrush& Brush(const QColor& colour);
    const QPen& Pen(const QColor& colour, double width);
    // Fills a shape: collected into an open stencil level, into the flatten
    // group, or painted.
    void Fill(const QPainterPath& path, const QColor& colour);
    void Stroke(const QPainterPath& path, const QColor& colour);
    bool Painting() const { return m_stencils.empty() || !m_stencils.back().m_maskOnly; }
    // Whether shapes may be painted from pictures: straight into the
    // image, unclipped, untransformed, blended over at full opacity.
    bool PicturesApply() const;
    bool UnitTransform(QTransform& out);
    // The pixel a clear to `colour` writes, worked out once a colour.
    QRgb ClearPixel(const QColor& colour);

    QWidget* m_widget = nullptr;
    QPainter* m_context = nullptr;
    QImage m_image;
    std::unique_ptr<QPainter> m_imagePainter;
    std::unique_ptr<QPainterPath> m_path;
    QPainterPath m_flattenPath;
    bool m_flattening = false;
    std::vector<Stencil> m_stencils;
    StrokeOutlines m_outlines;
    PolygonSprites m_sprites;
    OutlineRepaints m_repaints;
    QBrush m_brush;
    QPen m_pen {Qt::NoPen};
    // What m_pen was made with; a width of NaN before the first.
    QColor m_penColour;
    double m_penWidth = std::numeric_limits<double>::quiet_NaN();
    const QPen m_noPen {Qt::NoPen};
    // The device points of the primitive being drawn, the outline of a
    // strip's or fan's triangles, and the path of a line primitive
    // (cleared, their storage kept).
    std::vector<QPointF> m_points;
    std::vector<QPointF> m_outline;
    // The rectangles of a triangle list on their way to the painter.
    std::vector<QRectF> m_rectangles;
    // A smoothed list's triangles on their way to the painter.
    VS_PaintedPixels::TriangleGroups m_triangleGroups;
    QPainterPath m_linePath;
    std::optional<std::pair<QColor, QRgb>> m_clearPixel;
    const VS_Vector* m_vertices = nullptr;
    VS_RGBA m_colour {0, 0, 0, 0};
    VS_RGBA m_background {0, 0, 0, 0};
    VS_RGBA m_stroke {0, 0, 0, 0};
    VS_RGBA m_fill {0, 0, 0, 0};
    float m_lineWidth = 1.0f;
    bool m_antialiasing = true;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_viewport = VS_Matrix::CreateIdentity();
    VS_Matrix m_final = VS_Matrix::CreateIdentity();
    bool m_finalValid = false;
    bool m_drawing = false;
    // Whether this frame began with a clear: drawn over the last one
    // instead (live ink), its shapes are new ones and are not looked up
    // among the kept pictures.
    bool m_cleared = false;
    double m_zProjected;
    // The shaded colour reference being drawn: its shader's id, box and
    // matrix; id 0 when none is open.
    VS_CanvasObjId m_refId = 0;
    VS_Vector m_refMin;
    VS_Vector m_refMax;
    VS_Matrix m_refMatrix = VS_Matrix::CreateIdentity();
};

// Opens the painter of a widget's paint event for the canvases drawn in it:
// the paint handler of a canvas view wraps its drawing in one. Nested
// guards share the one painter, which the outermost closes. With another
// back end current it only counts.
class SetCurrentCGContext
{
public:
    explicit SetCurrentCGContext(const QWidget* widget);
    ~SetCurrentCGContext();
    SetCurrentCGContext(const SetCurrentCGContext&) = delete;
    SetCurrentCGContext& operator=(const SetCurrentCGContext&) = delete;

    static int s_success;
    static const QWidget* s_widget;

private:
    bool m_counted = false;
};
