#pragma once

#include "CPersistentObjBase.h"
#include "GR_Box2d.h"
#include "GR_DrawingObjModif.h"
#include "VS_RGBA.h"

class CGraphicOps;
class GR_BezierPath2d;

// The content of one cell of a drawing level: a vector or a bitmap drawing.
class GR_DrawingObj : public CPersistentObjBase
{
public:
    GR_DrawingObj() = default;
    GR_DrawingObj(const GR_DrawingObj&) = delete;
    GR_DrawingObj& operator=(const GR_DrawingObj&) = delete;
    ~GR_DrawingObj() override;

    virtual GR_Box2d GetWorldBBox() const = 0;
    virtual GR_Box2d GetDeviceBBox(CGraphicOps& ops) const = 0;
    // Whether a lasso or selection path touches the drawing.
    virtual bool IsIntersecting(const GR_BezierPath2d& path) const = 0;
    virtual void Draw(CGraphicOps& ops) = 0;
    virtual void DrawOutline(CGraphicOps& ops, VS_RGBA colour) = 0;

    // Marks the drawing modified and takes a fresh stamp.
    void UpdateModificationFlags();
    // The owner lowers the flag after loading the drawing from its file and
    // tests it to learn whether the file must be written again.
    bool IsDrawingModified() const { return m_drawingModified; }
    void SetDrawingModified(bool modified) { m_drawingModified = modified; }
    const GR_DrawingObjModif& GetModif() const { return m_modif; }

protected:
    GR_DrawingObjModif m_modif;
    bool m_drawingModified = false;
};
