#pragma once

#include "PL_Window.h"
#include "VS_CanvasObjBuilder.h"

#include <cstdint>
#include <vector>

class CGraphicOps;

// A drawing surface. Besides the builder it keeps the window, the frame
// counter, the stencil levels behind clipping masks, flatten groups and
// colour references, and the state of the colour reference being replayed.
class VS_Canvas : public VS_CanvasObjBuilder
{
public:
    // The raster operation between the fragment s and the stored colour d;
    // values above 15 switch it on without changing it.
    enum LogicOp : int32_t
    {
        kClear = 0,
        kCopy = 1,
        kNoOp = 2,
        kSet = 3,
        kCopyInverted = 4,
        kInvert = 5,
        kAndReverse = 6,
        kOrReverse = 7,
        kAnd = 8,
        kOr = 9,
        kNand = 10,
        kNor = 11,
        kXor = 12,
        kEquivalent = 13,
        kAndInverted = 14,
        kOrInverted = 15,
    };
    // The state of one stencil level.
    enum tStencilMode : int32_t
    {
        kNoStencil = 0,
        kWriteVisible = 1,
        kWriteMaskOnly = 2,
        kTest = 3,
    };

    VS_Canvas();
    ~VS_Canvas() override;

    void SetDepthMode(bool, bool) override { }
    void CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max) override;
    void Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours) override;
    void BeginClippingMaskImpl(bool maskOnly) override;
    void EndClippingMaskImpl() override;
    void ClearClippingMaskImpl() override;
    void BeginColorRefImpl(VS_ColorTransform* transform, unsigned passMask, const VS_CanvasObjId& id,
        const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max, const VS_Matrix& matrix) override;
    void EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops) override;
    bool GetSmoothing() const override { return m_smoothing; }
    bool GetTransparency() const override { return m_transparency; }

    virtual bool Create(const PL_Window& window)
    {
        m_window = window;
        return true;
    }
    virtual void SetWindowPos(int, int, unsigned, unsigned) { }
    virtual void GetWindowPos(int&, int&, unsigned&, unsigned&) const { }
    virtual bool Create(unsigned, unsigned, unsigned) { return false; }
    virtual bool BeginDraw(bool, bool, bool) { return false; }
    virtual void EndDraw(bool) { }
    virtual void SetBackground(const VS_RGBA&) { }
    virtual VS_RGBA GetBackground() const { return VS_RGBA(0, 0, 0, 255); }
    virtual void SetSmoothShading(bool) { }
    virtual float GetZProjected() = 0;
    virtual VS_RGBA GetPixel(unsigned, unsigned) { return VS_RGBA(0, 0, 0, 0); }
    virtual void ClearDepthBuffer() { }
    virtual bool IsBackEqFront() { return false; }
    virtual void BeginStencil(bool, VS_Shader*, const VS_Vector&, const VS_Vector&) { }
    virtual void EndStencil() { }
    virtual void ClearStencil() { }
    virtual void BeginFlatten(CGraphicOps& ops, bool flag);
    virtual void EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour);
    virtual void CopyOverlay() { }
    virtual bool RestoreOverlay() { return false; }
    virtual void SetLogicOp(LogicOp) { }

    void GetDimension(unsigned& width, unsigned& height) const;
    uint32_t GetStencilWriteMask() const;
    uint32_t GetStencilFunctionValue() const;
    uint32_t GetStencilFunctionMask() const { return GetStencilFunctionValue() | GetStencilWriteMask(); }
    const std::vector<tStencilMode>& GetStencilModes() const { return m_stencilModes; }
    // The number of stencil levels open; 0 when none is in use.
    size_t GetStencilCount() const { return m_stencilModes.size(); }

    uint32_t GetDrawCounter() const { return m_drawCounter; }
    bool SupportsOverlay() const { return m_supportsOverlay; }
    bool SupportsPartialRedraw() const { return m_supportsPartialRedraw; }
    const PL_Window& GetWindow() const { return m_window; }

protected:
    // A canvas whose builder stores every colour with red and blue exchanged
    // when `swapRedBlue` is set.
    explicit VS_Canvas(bool swapRedBlue);

    PL_Window m_window;
    float m_pointSize = 1.0f;
    bool m_smoothing = false;
    bool m_transparency = true;
    bool m_created = false;
    tStencilMode m_stencilMode = kNoStencil;
    uint32_t m_drawCounter = 0;
    std::vector<tStencilMode> m_stencilModes;
    bool m_supportsOverlay = false;
    bool m_supportsPartialRedraw = false;

private:
    VS_CanvasObjId m_refId = 0;
    VS_RGBA m_flatColour;
    VS_Vector m_refMin;
    VS_Vector m_refMax;
    VS_Matrix m_refMatrix = VS_Matrix::CreateIdentity();
};
