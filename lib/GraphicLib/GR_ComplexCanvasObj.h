#pragma once

#include "CCanvasObj.h"

#include <vector>

// Several display objects drawn as one, in order; it owns them.
class GR_ComplexCanvasObj : public CCanvasObj
{
public:
    GR_ComplexCanvasObj() = default;
    GR_ComplexCanvasObj(const GR_ComplexCanvasObj&) = delete;
    GR_ComplexCanvasObj& operator=(const GR_ComplexCanvasObj&) = delete;
    ~GR_ComplexCanvasObj() override { Clear(); }

    void Append(CCanvasObj* child) { m_children.push_back(child); }
    void Draw(CGraphicOps& ops) override;
    void Clear();

private:
    std::vector<CCanvasObj*> m_children;
};
