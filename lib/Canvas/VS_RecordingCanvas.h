#pragma once

#include "VS_Canvas.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

// A canvas without a back end: it keeps what is drawn on it in a record of
// events (primitives with the flat object they belong to, paths, stencil and
// flatten brackets, depth modes) and paints that record with QPainter into a
// software buffer when a pixel is read. Tests and headless callers draw on
// it; it opens any frame it is asked for unless told to refuse. Nothing
// derives from it, so that its own state code may read and set its fields
// directly where the builder goes through the hooks.
class VS_RecordingCanvas final : public VS_Canvas
{
public:
    enum EventType
    {
        kPrimitive,
        kFillPath,
        kStrokePath,
        kBeginStencil,
        kEndStencil,
        kClearStencil,
        kBeginFlatten,
        kEndFlatten,
        kDepthTest,
        kDepthMode,
        kClearDepthBuffer,
    };

    struct Event
    {
        Event() = default;
        // An event of the given type drawn in the given state, each member
        // written once.
        Event(EventType type, uint32_t matrices, unsigned group, unsigned char mask, float lineWidth, bool smoothing,
            bool transparency, DepthMode depthTest)
            : m_type(type)
            , m_matrices(matrices)
            , m_group(group)
            , m_mask(mask)
            , m_lineWidth(lineWidth)
            , m_smoothing(smoothing)
            , m_transparency(transparency)
            , m_depthTest(depthTest)
        { }

        EventType m_type = kPrimitive;
        // The primitive kind (23 to 33, 37, 38).
        uint32_t m_kind = 0;
        // Model coordinates; an indexed primitive's vertices in index order.
        std::vector<VS_Vector> m_vertices;
        // One per vertex, or one for the whole primitive.
        std::vector<VS_RGBA> m_colours;
        // Paths: their sub-paths, as the canvas's GetRings gives them; 0
        // for other events.
        uint32_t m_path = 0;
        // The model and projection matrices the event was drawn under, as
        // the canvas's GetTransform gives their product.
        uint32_t m_matrices = 0;
        // The innermost flat object replayed when the event was drawn; 0
        // and mask 0 outside any.
        unsigned m_group = 0;
        unsigned char m_mask = 0;
        float m_lineWidth = 1.0f;
        bool m_smoothing = false;
        bool m_transparency = true;
        DepthMode m_depthTest = kLessOrEqual;
        // Stencil events: whether the mask is drawn with colour output off.
        // Depth-mode events: depth mode and depth clipping.
        bool m_flag = false;
        bool m_flag2 = false;
    };

    VS_RecordingCanvas(unsigned width = 200, unsigned height = 200);
    ~VS_RecordingCanvas() override;

    // Attaching to a window stays the base canvas's.
    using VS_Canvas::Create;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    void SetWindowPos(int x, int y, unsigned width, unsigned height) override;
    void GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const override;
    bool BeginDraw(bool toBackBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    void SetBackground(const VS_RGBA& colour) override;
    VS_RGBA GetBackground() const override { return m_background; }
    float GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    bool IsBackEqFront() override { return m_backEqFront; }
    void ClearDepthBuffer() override;
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override;
    void EndStencil() override;
    void ClearStencil() override;
    void BeginFlatten(CGraphicOps& ops, bool flag) override;
    void EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour) override;
    void CopyOverlay() override { ++m_overlayCopies; }
    bool RestoreOverlay() override { return m_overlayCopies > 0; }

    bool SupportHighLevelContour() const override { return m_highLevelContour; }
    void SetDepthMode(bool depthMode, bool depthClipping) override;
    bool IsDepthModeEnabled() const override { return m_depthMode; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    void SetArrays(const VS_Vector* vertices, const VS_RGBA* colours) override;
    void SetArray(const VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void ClearArrays() override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture) override;
    using VS_CanvasObjBuilder::RenderIndexVertices;
    void RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices) override;
    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override;
    void SetModelMatrixImpl(const VS_Matrix& matrix) override;
    void GetProjectionMatrix(VS_Matrix& matrix) const override { matrix = m_projection; }
    void GetModelMatrix(VS_Matrix& matrix) const override { matrix = m_model; }
    void SetDepthTestImpl(DepthMode mode) override;
    void SetBlendModeImpl(BlendMode mode) override { m_blendMode = mode; }
    void SetSmoothingImpl(bool on) override { m_smoothing = on; }
    void SetTransparencyImpl(bool on) override { m_transparency = on; }
    void SetLineWidthImpl(float width) override { m_lineWidth = width; }
    void SetPointSizeImpl(float size) override { m_pointSize = size; }
    DepthMode GetDepthTest() override { return m_depthTest; }
    void FillPathImpl() override;
    void StrokePathImpl() override;
    void FillAndStrokePathImpl() override;
    void SetFillColorImpl(const VS_RGBA& colour) override { m_fillColour = colour; }
    void SetStrokeColorImpl(const VS_RGBA& colour) override { m_strokeColour = colour; }
    void FlatObjectEntered(unsigned id, unsigned char mask) override;
    void FlatObjectLeft() override;

    // Test switches: a canvas that fills paths itself, one whose frames are
    // refused, one with overlays and partial redraws.
    void SetSupportHighLevelContour(bool on) { m_highLevelContour = on; }
    void SetRefuseDraw(bool on) { m_refuseDraw = on; }
    void SetOverlaySupport(bool overlay, bool partialRedraw);
    void SetBackEqFront(bool on) { m_backEqFront = on; }

    const std::vector<Event>& GetEvents() const { return m_events; }
    // The model matrix times the projection that a recorded event was drawn
    // under.
    const VS_Matrix& GetTransform(const Event& e) const;
    // A recorded path's sub-paths, one polyline each; none for other events.
    const std::vector<std::vector<VS_Vector>>& GetRings(const Event& e) const;
    void ClearEvents();
    // The primitives recorded, in order.
    std::vector<const Event*> GetPrimitives() const;
    int GetEndDrawCount() const { return m_endDraws; }
    float GetLineWidth() const { return m_lineWidth; }
    // The record painted into a buffer of the window's size.
    const QImage& GetImage();
    // The wide strokes' outlines kept from the last paint.
    std::size_t GetKeptOutlineCount() const;

protected:
    void PushState(bool matrixOnly) override;
    void PopState() override;

private:
    // The matrices of the events: a model matrix and the index of its
    // projection, appended when an event is recorded after either changed.
    // The products are worked out when the record is read.
    struct Matrices
    {
        // Built in place where it is appended (compilers without
        // parenthesised aggregate initialisation need the constructor).
        Matrices(const VS_Matrix& model, uint32_t projection)
            : m_model(model)
            , m_projection(projection)
        { }
        VS_Matrix m_model;
        uint32_t m_projection;
    };

    // What every event takes from the canvas besides its own state: the
    // matrices it is drawn under and the flat object being replayed.
    struct Stamp
    {
        uint32_t m_matrices;
        unsigned m_group;
        unsigned char m_mask;
    };

    Stamp CurrentStamp();
    Event& Push(EventType type);
    Event& Push(EventType type, const Stamp& stamp);
    // A primitive event whose arrays are taken from the spares.
    Event& PushPrimitive(unsigned kind);
    // Copies the matrix into the saved states that still share it, before it
    // changes.
    void KeepSavedModel();
    void KeepSavedProjection();
    // Sets the matrices of the state at the depth given back where they
    // changed since it was saved.
    void RestoreSavedMatrices(const GraphicState& state, size_t depth);
    uint32_t CurrentMatrices();
    void AppendMatrices();
    // Moves the path being built to the record; its number, from 1.
    uint32_t KeepPath();
    void RecordPath(EventType type, uint32_t path, const VS_RGBA& colour);
    // The model matrix times the projection, kept until either changes.
    const VS_Matrix& Transform();
    // Whether the image shows the record as it is now, painted from an equal
    // record kept when the canvas was last cleared.
    bool ShowsRecord() const;
    void Rasterise();

    unsigned m_width;
    unsigned m_height;
    VS_RGBA m_background {0, 0, 0, 255};
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_transform = VS_Matrix::CreateIdentity();
    bool m_transformStale = false;
    std::vector<Matrices> m_matrices;
    std::vector<VS_Matrix> m_projections;
    // The index of the matrices appended last, which the events take
    // until either matrix changes.
    uint32_t m_lastMatrices = 0;
    // The number of matrices appended, and the index of the last projection.
    uint32_t m_matricesCount = 0;
    uint32_t m_lastProjection = 0;
    bool m_matricesStale = true;
    bool m_projectionStale = true;
    // The saved states from these depths of the stack up have not been
    // given their model matrix or projection: it is the one the canvas has
    // now, which restoring them leaves as it is. Those below hold their own.
    size_t m_modelKeptFrom = 0;
    size_t m_projectionKeptFrom = 0;
    // Whether there are such states, that is, whether the depths above are
    // below the stack's size.
    bool m_modelShared = false;
    bool m_projectionShared = false;
    // The products of m_matrices, as far as they were read.
    mutable std::vector<VS_Matrix> m_products;
    bool m_depthMode = false;
    bool m_depthClipping = false;
    float m_lineWidth = 1.0f;
    VS_RGBA m_fillColour {0, 0, 0, 255};
    VS_RGBA m_strokeColour {0, 0, 0, 255};
    const VS_Vector* m_arrayVertices = nullptr;
    const VS_RGBA* m_arrayColours = nullptr;
    VS_RGBA m_arrayColour {0, 0, 0, 255};
    bool m_colourPerVertex = false;
    std::vector<std::vector<VS_Vector>> m_path;
    // The sub-paths of the recorded paths.
    std::vector<std::vector<std::vector<VS_Vector>>> m_paths;
    std::vector<std::pair<unsigned, unsigned char>> m_groups;
    std::vector<Event> m_events;
    // Emptied arrays of events let go, for the next primitives to fill.
    std::vector<std::vector<VS_Vector>> m_spareVertices;
    std::vector<std::vector<VS_RGBA>> m_spareColours;
    bool m_highLevelContour = false;
    bool m_refuseDraw = false;
    bool m_backEqFront = false;
    int m_overlayCopies = 0;
    int m_endDraws = 0;
    // The painted record, the premultiplied buffer it is painted into and
    // the points of the event being painted, kept between frames.
    struct Painting;
    std::unique_ptr<Painting> m_painting;
    bool m_imageValid = false;
};
