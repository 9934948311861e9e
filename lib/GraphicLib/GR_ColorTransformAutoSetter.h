#pragma once

class CGraphicOps;
class GR_GraphicOpsColorTransform;

// Installs a colour transform in a graphic context for the length of a
// scope and puts back, at its end, the one that was current before the last
// Set.
class GR_ColorTransformAutoSetter
{
public:
    explicit GR_ColorTransformAutoSetter(CGraphicOps& ops)
        : m_grOps(ops)
    { }
    GR_ColorTransformAutoSetter(const GR_ColorTransformAutoSetter&) = delete;
    GR_ColorTransformAutoSetter& operator=(const GR_ColorTransformAutoSetter&) = delete;
    ~GR_ColorTransformAutoSetter();

    // Installs `transform`; returns the transform it replaced.
    GR_GraphicOpsColorTransform* Set(GR_GraphicOpsColorTransform* transform);

private:
    CGraphicOps& m_grOps;
    GR_GraphicOpsColorTransform* m_previous = nullptr;
    // A context that had no transform gets none back, rather than keep one
    // that ends with the scope.
    bool m_set = false;
};
