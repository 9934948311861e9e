#include "VS_Canvas.h"

#include "VS_CanvasObj.h"
#include "VS_CanvasObjManager.h"
#include "VS_GraphicOpsLink.h"

VS_Canvas::VS_Canvas() = default;

VS_Canvas::VS_Canvas(bool swapRedBlue)
    : VS_CanvasObjBuilder(swapRedBlue)
{ }

VS_Canvas::~VS_Canvas() = default;

void VS_Canvas::CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max)
{
    RecordCanvasObjRef(id, min, max);
}

void VS_Canvas::Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours)
{
    VS_Matrix model = VS_Matrix::CreateIdentity();
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    GetModelMatrix(model);
    GetProjectionMatrix(projection);
    const VS_Matrix m = model * projection;
    const VS_Matrix identity = VS_Matrix::CreateIdentity();
    SetModelMatrixImpl(identity);
    SetProjectionMatrixImpl(identity);
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    GetWindowPos(x, y, w, h);
    const float d = m_pointSize;
    const float ox = w ? d / float(w) : 0.0f;
    const float oy = h ? d / float(h) : 0.0f;
    const float ix = d > 2.0f && w ? (d - 2.0f) / float(w) : 0.0f;
    const float iy = d > 2.0f && h ? (d - 2.0f) / float(h) : 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        // A point that is skipped still uses up its pair of colours.
        if (m.TransformVectorWouldFail(points[i]))
            continue;
        const VS_Vector q = m.TransformVector(points[i]);
        if (!(q.m_z > -1.0f && q.m_z < 1.0f))
            continue;
        const VS_Vector v[8] = {
            {q.m_x - ox, q.m_y - oy, q.m_z}, {q.m_x + ox, q.m_y - oy, q.m_z}, {q.m_x + ox, q.m_y + oy, q.m_z},
            {q.m_x - ox, q.m_y + oy, q.m_z}, {q.m_x - ix, q.m_y - iy, q.m_z}, {q.m_x + ix, q.m_y - iy, q.m_z},
            {q.m_x + ix, q.m_y + iy, q.m_z}, {q.m_x - ix, q.m_y + iy, q.m_z}};
        const VS_RGBA c[8] = {colours[2 * i], colours[2 * i], colours[2 * i], colours[2 * i], colours[2 * i + 1],
            colours[2 * i + 1], colours[2 * i + 1], colours[2 * i + 1]};
        SetArrays(v, c);
        RenderVertices(kTriangleFan, 4, 0, nullptr, nullptr);
        RenderVertices(kTriangleFan, 4, 4, nullptr, nullptr);
        ClearArrays();
    }
    SetModelMatrixImpl(model);
    SetProjectionMatrixImpl(projection);
}

void VS_Canvas::BeginClippingMaskImpl(bool maskOnly)
{
    SaveGraphicState();
    BeginStencil(maskOnly, nullptr, VS_Vector(), VS_Vector());
}

void VS_Canvas::EndClippingMaskImpl()
{
    EndStencil();
}

void VS_Canvas::ClearClippingMaskImpl()
{
    ClearStencil();
    RestoreGraphicState();
}

void VS_Canvas::BeginColorRefImpl(VS_ColorTransform*, unsigned passMask, const VS_CanvasObjId& id,
    const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max, const VS_Matrix& matrix)
{
    if (id != 0 && (passMask & 16)) {
        m_refId = id;
        m_flatColour = VS_RGBA(0, 0, 0, 255);
        m_refMin = min;
        m_refMax = max;
        m_refMatrix = matrix;
        SaveGraphicState();
        PushMatrix();
        AddModelMatrix(matrix);
        SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f);
        if (shader.Get())
            BeginStencil(true, shader.Get(), min, max);
        else
            BeginStencil(true, nullptr, VS_Vector(), VS_Vector());
        PopMatrix();
    } else if (colour) {
        m_refId = 0;
        m_flatColour = *colour;
    }
}

void VS_Canvas::EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops)
{
    if (m_refId == 0)
        return;
    EndClippingMaskImpl();
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(m_refId, 0.0f, 2.0f);
    if (shader.Get()) {
        PushMatrix();
        AddModelMatrix(m_refMatrix);
        shader->Draw(ops, transform, true, m_refMin, m_refMax, (unsigned char)passMask);
        PopMatrix();
    }
    m_refId = 0;
    ClearClippingMaskImpl();
}

void VS_Canvas::BeginFlatten(CGraphicOps& ops, bool)
{
    VS_GraphicOpsLink::Flattening(ops, true);
    BeginStencil(false, nullptr, VS_Vector(), VS_Vector());
}

void VS_Canvas::EndFlatten(CGraphicOps& ops, bool, const VS_RGBA&)
{
    VS_GraphicOpsLink::Flattening(ops, false);
    EndStencil();
    ClearStencil();
}

void VS_Canvas::GetDimension(unsigned& width, unsigned& height) const
{
    int x = 0, y = 0;
    width = height = 0;
    GetWindowPos(x, y, width, height);
}

uint32_t VS_Canvas::GetStencilWriteMask() const
{
    int highestMaskOnly = -1;
    for (size_t i = 0; i < m_stencilModes.size(); ++i)
        if (m_stencilModes[i] == kWriteMaskOnly)
            highestMaskOnly = int(i);
    uint32_t mask = 0;
    if (highestMaskOnly < 0) {
        for (size_t i = 0; i < m_stencilModes.size() && i < 32; ++i)
            if (m_stencilModes[i] == kWriteVisible)
                mask |= 1u << i;
        return mask;
    }
    mask = highestMaskOnly < 32 ? 1u << highestMaskOnly : 0;
    for (size_t i = size_t(highestMaskOnly) + 1; i < m_stencilModes.size() && i < 32; ++i)
        if (m_stencilModes[i] == kWriteVisible)
            mask |= 1u << i;
    return mask;
}

uint32_t VS_Canvas::GetStencilFunctionValue() const
{
    uint32_t value = 0;
    for (size_t i = 0; i < m_stencilModes.size() && i < 32; ++i)
        if (m_stencilModes[i] == kTest)
            value |= 1u << i;
    return value;
}
