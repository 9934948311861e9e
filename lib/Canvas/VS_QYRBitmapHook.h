#pragma once

#include "BM_QYRBitmap.h"
#include "VS_Shader.h"

// The canvas side of a bitmap record: the id under which the record's
// texture is cached. A change of the pixels drops the texture.
class VS_QYRBitmapHook : public BM_QYRBitmapHook
{
public:
    VS_QYRBitmapHook();
    ~VS_QYRBitmapHook() override;
    void NotifyChange() override;

    VS_CanvasObjId GetCanvasObjId() const { return m_canvasObjId; }

private:
    VS_CanvasObjId m_canvasObjId;
};
