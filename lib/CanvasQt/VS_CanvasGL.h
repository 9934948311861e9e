#pragma once

#include "VS_Canvas.h"

#include <cstdint>
#include <memory>
#include <vector>

class BM_Bitmap;
class PL_DeviceContext;
class QOpenGLFramebufferObject;
class QOpenGLFunctions_2_1;
class QOpenGLWidget;

// A texture of the OpenGL back end: owns one texture name of the shared
// context.
class VS_CanvasTextureObjGL : public VS_CanvasTextureObj
{
public:
    explicit VS_CanvasTextureObjGL(unsigned name);
    // A texture whose storage, width x height of that internal format, is
    // kept for reuse when it is released (see VS_CanvasGL::TakeTexture).
    VS_CanvasTextureObjGL(unsigned name, int width, int height, int internalFormat);
    ~VS_CanvasTextureObjGL() override;
    void MakeCurrent() const override;
    // Level 0's bytes, measured once.
    int size() const override;
    // Level 0's width and height.
    void GetTextureSize(int& width, int& height) const;

private:
    unsigned m_name;
    mutable int m_size = -1;
    int m_width = 0;
    int m_height = 0;
    int m_internalFormat = 0;
};

// The OpenGL back end: the canvas interface through fixed-function GL with a
// mirror of the state it sets. Setters between frames only record; a frame
// applies them. Each stencil level owns one stencil bit; colour writes are
// switched off with the colour mask.
class VS_CanvasGL : public VS_Canvas
{
public:
    VS_CanvasGL();
    ~VS_CanvasGL() override;

    static VS_Canvas* CreateCanvas();
    static VS_Canvas* CreateBitmapCanvas() { return nullptr; }

    void SetDepthMode(bool depthMode, bool depthClipping) override;
    void AddBitmapImpl(const BM_Bitmap& bitmap, int) override;
    void SetArrays(const VS_Vector* vertices, const VS_RGBA* colours) override;
    void SetArray(const VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void ClearArrays() override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
        const VS_CanvasTextureObj* texture) override;
    using VS_Canvas::RenderIndexVertices;
    void RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices) override;
    void Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours) override;
    void SetProjectionMatrixImpl(const VS_Matrix& matrix) override;
    void SetModelMatrixImpl(const VS_Matrix& matrix) override;
    void SetDepthTestImpl(DepthMode mode) override;
    void SetBlendModeImpl(BlendMode mode) override;
    void SetSmoothingImpl(bool on) override;
    void SetTransparencyImpl(bool on) override;
    void SetDepthImpl(bool) override { }
    void SetLineWidthImpl(float width) override;
    void SetPointSizeImpl(float size) override;
    void GetProjectionMatrix(VS_Matrix& matrix) const override { matrix = m_projection; }
    void GetModelMatrix(VS_Matrix& matrix) const override { matrix = m_model; }
    bool IsDepthModeEnabled() const override { return m_depthMode; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    DepthMode GetDepthTest() override;
    void BeginClippingMaskImpl(bool maskOnly) override;
    void EndClippingMaskImpl() override;
    void ClearClippingMaskImpl() override;
    void SetWindowPos(int x, int y, unsigned width, unsigned height) override;
    void GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const override;
    bool BeginDraw(bool toBackBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() const override { return m_background; }
    void SetSmoothShading(bool on) override;
    float GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override;
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override;
    void EndStencil() override;
    void ClearStencil() override;
    void CopyOverlay() override;
    bool RestoreOverlay() override;
    void SetLogicOp(LogicOp op) override;
    // Makes the canvas's GL context current; false when it cannot be.
    virtual bool Current() = 0;

    // Pixels of the window rectangle, rows bottom up, RGBA or RGB bytes.
    void GetBuffer(int x, int y, unsigned width, unsigned height, bool withAlpha, unsigned char* out);
    void PutBuffer(int x, int y, unsigned width, unsigned height, bool withAlpha, const unsigned char* data);
    // Textures: a new name bound while it is filled, then owned by the object
    // EndTexture gives.
    bool BeginTexture();
    VS_CanvasTextureObj* EndTexture();
    // Binds a texture of that size and internal format whose storage a
    // released texture left, for TexSubImage uploads, and true; false when
    // none is kept (BeginTexture then). Storage released during a frame is
    // reused after it, so that no upload waits for a pending draw.
    bool TakeTexture(int width, int height, int internalFormat);
    // The texture bound by BeginTexture or TakeTexture, its storage kept for
    // reuse when it is released.
    VS_CanvasTextureObj* EndReusableTexture(int width, int height, int internalFormat);
    void RenderOneTile(
        VS_CanvasTextureObj* texture, float s0, float t0, float s1, float t1, float x0, float y0, float x1, float y1);
    // The context's calls; primitives still held in the batch are drawn
    // first, so what is done through them comes after.
    QOpenGLFunctions_2_1* GL()
    {
        Flush();
        return m_gl;
    }
    // Draws the primitives held in the batch.
    void Flush();
    bool IsDrawing() const { return m_drawing; }

    // The canvas whose context was made current last; null after EndDraw.
    static VS_CanvasGL* m_pCurrentCanvas;
    // Colour writes are switched with the colour mask: the widget draws into
    // a framebuffer object, which has no front and back buffers to choose.
    static bool s_alternateDisableBackBuffer;

protected:
    // The frame's framebuffer object (0 for the window's own buffers).
    virtual unsigned FrameBuffer() const { return 0; }
    QOpenGLFunctions_2_1* m_gl = nullptr;

private:
    void ApplyDepth();
    void ApplyStencilFunction();
    void ColourWrites(bool on);
    void MakeCurrentForPixels();
    // Copies the window rectangle's pixels between two framebuffers.
    void Blit(unsigned from, int fromX, int fromY, unsigned to, int toX, int toY);
    unsigned Primitive(unsigned kind) const;
    // Adds an untextured primitive to the batch: vertex i of it is
    // vertex index(i) of the arrays set. False for kinds drawn by
    // themselves.
    template <class Index> bool Batch(unsigned kind, unsigned count, Index index);

    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_RGBA m_background {0, 0, 0, 0};
    bool m_depthMode = false;
    bool m_depthClipping = true;
    bool m_drawing = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::unique_ptr<QOpenGLFramebufferObject> m_overlay;
    unsigned m_textureName = 0;
    double m_zProjected;
    const VS_Vector* m_vertexArray = nullptr;
    const VS_RGBA* m_colourArray = nullptr;
    bool m_vertexArrayOn = false;
    bool m_colourArrayOn = false;
    // Stencil levels opened beyond the buffer's bits: nothing is drawn
    // under them.
    unsigned m_overflowLevels = 0;
    bool m_colourWrites = true;
    std::vector<bool> m_colourWriteStack;
    // The context's current colour, put back after a batch is drawn.
    VS_RGBA m_flatColour {255, 255, 255, 255};
    // Consecutive triangles (or lines) of one state, drawn as one array
    // when the state changes, pixels are read or the frame ends.
    unsigned m_batchPrimitive = ~0u;
    std::vector<VS_Vector> m_batchVertices;
    std::vector<VS_RGBA> m_batchColours;
};

// The OpenGL canvas of a view: draws into the view's GL widget, whose
// framebuffer object keeps the last finished frame (the "front").
class VS_CanvasGLQt : public VS_CanvasGL
{
public:
    VS_CanvasGLQt();
    ~VS_CanvasGLQt() override;

    using VS_CanvasGL::Create;
    bool Create(const PL_Window& window) override;
    bool Create(unsigned, unsigned, unsigned) override { return false; }
    bool BeginDraw(bool toBackBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    bool IsBackEqFront() override { return m_backEqFront; }
    bool Current() override;
    bool GetDC(PL_DeviceContext& dc) const;
    void ReleaseDC(PL_DeviceContext&) { }

protected:
    unsigned FrameBuffer() const override;

private:
    QOpenGLWidget* m_widget = nullptr;
    bool m_backEqFront = false;
    bool m_drawingToFront = false;
};
