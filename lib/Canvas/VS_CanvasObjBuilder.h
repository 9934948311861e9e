#pragma once

#include "SmPtr.h"
#include "VS_ArrayType.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"
#include "VS_Shader.h"

#include <cstdint>
#include <vector>

class BM_Bitmap;
class CGraphicOps;
class VS_CanvasObj;
class VS_ColorTransform;
struct VS_ColorRef;

// Texture coordinates of one vertex.
struct VS_TextureCoord
{
    float m_u = 0.0f;
    float m_v = 0.0f;
};

// A back-end texture, owned through counted handles.
class VS_CanvasTextureObj
{
public:
    virtual ~VS_CanvasTextureObj() = default;
    virtual void MakeCurrent() const = 0;
    virtual int size() const = 0;
};

// The one interface all drawing code emits geometry through. Between Begin
// and End every operation appends a record to a display list (VS_CanvasObj)
// that is replayed later; otherwise the operations act on the canvas at once
// through the virtual hooks, which each back end implements.
class VS_CanvasObjBuilder
{
public:
    // Primitive kinds: also the record types of display lists.
    enum PrimitiveKind : uint32_t
    {
        kIndexedTriangleSet = 23,
        kIndexedTriangleFan = 24,
        kIndexedTriangleStrip = 25,
        kIndexedLineSet = 26,
        kIndexedPolylineSet = 27,
        kTriangleList = 28,
        kTriangleFan = 29,
        kTriangleStrip = 30,
        kLineList = 31,
        kPolyline = 32,
        kPointList = 33,
        kPoints2Colors = 34,
        kPath = 37,
        kSubPath = 38,
    };
    enum DepthMode : int32_t
    {
        kLess = 0,
        kLessOrEqual = 1,
        kEqual = 2,
        kGreater = 3,
        kAlways = 4,
        kNever = 5,
    };
    enum BlendMode : int32_t
    {
        kSourceOver = 0,
        kReplaceAlpha = 1,
        kBlendByDestinationAlpha = 2,
        kMultiplyAlpha = 3,
    };

    struct GraphicState
    {
        // The matrices are left unset: a push writes them, or the canvas
        // does before they can be read.
        GraphicState() { }

        DepthMode m_depthTest = kLessOrEqual;
        bool m_matrixOnly = false;
        bool m_depthMode = false;
        bool m_depthClipping = false;
        bool m_transparency = true;
        bool m_smoothing = false;
        VS_Matrix m_model;
        VS_Matrix m_projection;
    };

    VS_CanvasObjBuilder();
    VS_CanvasObjBuilder(const VS_CanvasObjBuilder&) = delete;
    VS_CanvasObjBuilder& operator=(const VS_CanvasObjBuilder&) = delete;
    virtual ~VS_CanvasObjBuilder();

    // Hooks, in the order of the interface.
    virtual bool SupportHighLevelContour() const { return false; }
    virtual void SetDepthMode(bool depthMode, bool depthClipping) = 0;
    virtual void CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max) = 0;
    virtual void AddBitmapImpl(const BM_Bitmap&, int) { }
    virtual void SetArrays(const VS_Vector*, const VS_RGBA*) { }
    virtual void SetArray(const VS_Vector*, unsigned long, VS_RGBA) { }
    virtual void SetColor(VS_RGBA) { }
    virtual void ClearArrays() { }
    virtual void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture);
    virtual void RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices);
    // The same with indices counted in unsigned long: by default they are
    // handed on as 32-bit indices; a list holding an index no vertex array
    // can reach draws nothing.
    virtual void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices);
    virtual void Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours) = 0;
    virtual void Points(unsigned, unsigned, const VS_Vector*, const VS_RGBA*) { }
    virtual void SetProjectionMatrixImpl(const VS_Matrix& matrix) = 0;
    virtual void SetModelMatrixImpl(const VS_Matrix& matrix) = 0;
    virtual void SetDepthTestImpl(DepthMode) { }
    virtual void SetBlendModeImpl(BlendMode) { }
    virtual void SetSmoothingImpl(bool) { }
    virtual void SetTransparencyImpl(bool) { }
    virtual void SetDepthImpl(bool) { }
    virtual void SetLineWidthImpl(float) { }
    virtual void SetPointSizeImpl(float) { }
    virtual void GetProjectionMatrix(VS_Matrix&) const { }
    virtual void GetModelMatrix(VS_Matrix&) const { }
    virtual bool IsDepthModeEnabled() const { return false; }
    virtual bool IsDepthClippingEnabled() const { return false; }
    virtual bool GetSmoothing() const { return false; }
    virtual bool GetTransparency() const { return true; }
    virtual DepthMode GetDepthTest() { return kNever; }
    virtual void BeginClippingMaskImpl(bool) { }
    virtual void EndClippingMaskImpl() { }
    virtual void ClearClippingMaskImpl() { }
    virtual void BeginColorRefImpl(VS_ColorTransform*, unsigned, const VS_CanvasObjId&, const VS_RGBA*,
        const VS_Vector&, const VS_Vector&, const VS_Matrix&)
    { }
    virtual void EndColorRefImpl(VS_ColorTransform*, unsigned, CGraphicOps&) { }
    virtual void FillPathImpl() { }
    virtual void StrokePathImpl() { }
    virtual void SetClippingPathImpl() { }
    virtual void ClearClippingPathImpl() { }
    virtual void FillAndStrokePathImpl() { }
    virtual void SetFillColorImpl(const VS_RGBA&) { }
    virtual void SetStrokeColorImpl(const VS_RGBA&) { }
    virtual void AddEllipseImpl(const VS_Vector&, const VS_Vector&) { }
    // Told when replay enters and leaves a visible flat object, so that a
    // canvas can tell which object it is drawing; nothing here.
    virtual void FlatObjectEntered(unsigned, unsigned char) { }
    virtual void FlatObjectLeft() { }

    // Recording.
    bool Begin(bool colourPerVertex);
    VS_CanvasObj* End();
    bool IsRecording() const { return m_target != nullptr; }

    // Primitives.
    void BeginIndexedTriangleSet() { BeginPrimitive(kIndexedTriangleSet); }
    void BeginTriangleList() { BeginPrimitive(kTriangleList); }
    void BeginTriangleFan() { BeginPrimitive(kTriangleFan); }
    void BeginTriangleStrip() { BeginPrimitive(kTriangleStrip); }
    void BeginLineList() { BeginPrimitive(kLineList); }
    void BeginPolyline() { BeginPrimitive(kPolyline); }
    void BeginPointList() { BeginPrimitive(kPointList); }
    void BeginPath() { BeginPrimitive(kPath); }
    void BeginSubPath() { BeginPrimitive(kSubPath); }
    void AddVertice(const VS_Vector& v) { m_vertices.push_back(v); }
    // Points of the drawing model (doubles m_x, m_y) as vertices (x, y, 0).
    template <class Point> void AddVertices(const Point* points, int count)
    {
        for (int i = 0; i < count; ++i)
            m_vertices.push_back(VS_Vector(float(points[i].m_x), float(points[i].m_y), 0.0f));
    }
    void AddColor(const VS_RGBA& colour);
    void AddTextureCoord(const VS_TextureCoord& c) { m_texCoords.push_back(c); }
    void AddIndex(int index)
    {
        m_indices.push_back(uint32_t(int64_t(index) + int64_t(m_vertexStart) + int64_t(m_groupBase)));
    }
    void AddTexture(const VS_CanvasTextureObj* texture);
    void BeginGroupOfIndexedPrimitives();
    void EndGroupOfIndexedPrimitives();
    void EndObject();
    void ReserveVerticeSpace(int) { }

    // State.
    void PushMatrix();
    void PopMatrix();
    void SaveGraphicState()
    {
        if (m_target)
            RecordSaveGraphicState();
        else
            PushState(false);
    }
    void RestoreGraphicState()
    {
        if (m_target)
            RecordRestoreGraphicState();
        else
            PopState();
    }
    void AddModelMatrix(const VS_Matrix& m);
    // The setters a restore goes through are inline: in immediate mode they
    // are one call of the back end's hook.
    void SetModelMatrix(const VS_Matrix& m)
    {
        if (m_target)
            RecordModelMatrix(m);
        else
            SetModelMatrixImpl(m);
    }
    void AddPostProjectionMatrix(const VS_Matrix& m);
    void SetProjectionMatrix(const VS_Matrix& m)
    {
        if (m_target)
            RecordProjectionMatrix(m);
        else
            SetProjectionMatrixImpl(m);
    }
    void SetDepthTest(DepthMode mode)
    {
        if (m_target)
            RecordDepthTest(mode);
        else
            SetDepthTestImpl(mode);
    }
    void SetTransparency(bool on)
    {
        if (m_target)
            RecordTransparency(on);
        else
            SetTransparencyImpl(on);
    }
    void SetDepth(bool on);
    void SetLineWidth(float width);
    void SetPointSize(float size);
    void SetSmoothing(bool on)
    {
        if (m_target)
            RecordSmoothing(on);
        else
            SetSmoothingImpl(on);
    }
    void SetBlendMode(BlendMode mode);
    void BeginClippingMask(bool maskOnly);
    void ClearClippingMask(const VS_Vector& min, const VS_Vector& max);
    void EndClippingMask();
    bool BeginFlatObject(const VS_Vector& min, const VS_Vector& max, unsigned id, unsigned char mask);
    void EndFlatObject();
    void BeginColorRef(
        const VS_Vector& min, const VS_Vector& max, const VS_CanvasObjId& id, VS_RGBA colour, const VS_Matrix& matrix);
    void EndColorRef();
    void FillPath();
    void StrokePath();
    void FillAndStrokePath();
    void SetFillColor(const VS_RGBA& colour);
    void SetStrokeColor(const VS_RGBA& colour);
    void AddEllipse(const VS_Vector& min, const VS_Vector& max);
    void AddBitmap(const BM_Bitmap& bitmap);
    bool ChangeColors(VS_CanvasObj* object, VS_ArrayType<VS_ColorRef>& refs);
    const VS_Matrix& GetWorld2NormalizedDeviceMatrix();

    VS_RGBA GetCurrentColor() const { return m_currentColour; }
    bool GetRedBlueSwap() const { return m_swapRedBlue; }
    DepthMode GetStoredDepthTest() const { return m_depthTest; }
    BlendMode GetBlendMode() const { return m_blendMode; }

protected:
    explicit VS_CanvasObjBuilder(bool swapRedBlue);
    void InvalidateWorld2NormalizedDevice() { m_world2NdcValid = false; }
    // Appends a reference to a cached shader while recording.
    void RecordCanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max);
    // The state stack outside recording. These read every field of a state
    // through the getters above and set it back through the setters, one
    // hook call each; a canvas whose getters and setters are its own to the
    // end may do the same from its fields directly.
    virtual void PushState(bool matrixOnly);
    virtual void PopState();

    DepthMode m_depthTest = kLessOrEqual;
    BlendMode m_blendMode = kSourceOver;
    std::vector<GraphicState> m_states;

private:
    void BeginPrimitive(uint32_t kind)
    {
        m_kind = kind;
        m_colourStart = m_colours.size();
        m_texCoordStart = m_texCoords.size();
        m_textureStart = m_textures.size();
        m_indexStart = m_indices.size();
        const bool indexed = kind >= kIndexedTriangleSet && kind <= kIndexedLineSet;
        m_vertexStart = indexed && m_inGroup && m_groupBase != 0 ? 0 : m_vertices.size();
    }
    void ClearCurrentArrays();
    void AppendArgumentLess(uint32_t type);
    void AppendMatrix(uint32_t type, const VS_Matrix& m);
    void AppendValue(uint32_t type, uint32_t bits);
    void RecordSaveGraphicState();
    void RecordRestoreGraphicState();
    void RecordModelMatrix(const VS_Matrix& m);
    void RecordProjectionMatrix(const VS_Matrix& m);
    void RecordDepthTest(DepthMode mode);
    void RecordTransparency(bool on);
    void RecordSmoothing(bool on);

    VS_CanvasObj* m_target = nullptr;
    VS_ArrayType<VS_Vector> m_vertices;
    VS_ArrayType<VS_RGBA> m_colours;
    VS_ArrayType<VS_TextureCoord> m_texCoords;
    VS_ArrayType<uint32_t> m_indices;
    VS_ArrayType<SmPtr<const VS_CanvasTextureObj>> m_textures;
    size_t m_vertexStart = 0;
    size_t m_colourStart = 0;
    size_t m_texCoordStart = 0;
    size_t m_indexStart = 0;
    size_t m_textureStart = 1;
    // The vertices, colours and indices of the last recording, and the bytes
    // of its records.
    size_t m_lastSizes[4] = {0, 0, 0, 0};
    bool m_inGroup = false;
    size_t m_groupBase = 0;
    VS_RGBA m_currentColour {0, 0, 0, 255};
    bool m_swapRedBlue = false;
    uint32_t m_kind = 0;
    std::vector<size_t> m_flatObjects;
    VS_Matrix m_world2Ndc;
    bool m_world2NdcValid = false;
};
