#pragma once

#include "GR_DrawingObj.h"

class BM_QYRBitmap;

// The content of a cell of a bitmap level: one bitmap record, or none,
// centred on the origin and scaled so that its width spans the world.
class GR_BitmapDrawingObj : public GR_DrawingObj
{
public:
    GR_BitmapDrawingObj();
    // Takes ownership of the bitmap (may be null).
    explicit GR_BitmapDrawingObj(BM_QYRBitmap* bitmap);
    ~GR_BitmapDrawingObj() override;

    // Reading a record replaces the bitmap held, which is released; a
    // malformed record leaves the drawing as it was.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The box the bitmap covers, both corners closed; empty without bitmap.
    GR_Box2d GetWorldBBox() const override;
    GR_Box2d GetDeviceBBox(CGraphicOps& ops) const override;
    bool IsIntersecting(const GR_BezierPath2d& path) const override;
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override;

    BM_QYRBitmap* GetBitmap() const { return m_bitmap; }
    // Takes ownership of `bitmap` and releases the one held.
    void SetBitmap(BM_QYRBitmap* bitmap);

private:
    BM_QYRBitmap* m_bitmap = nullptr;
};
