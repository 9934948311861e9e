#pragma once

class CGraphicOps;

// One display object of a view's picture.
class CCanvasObj
{
public:
    virtual ~CCanvasObj() = default;
    virtual void Draw(CGraphicOps& ops) = 0;
};
