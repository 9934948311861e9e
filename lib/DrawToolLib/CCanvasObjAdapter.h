#pragma once

#include "CCanvasObj.h"

// Draws one object on a canvas without entering the canvas's display list.
// The object is not owned; null draws nothing.
template <class T> class CCanvasObjAdapter : public CCanvasObj
{
public:
    explicit CCanvasObjAdapter(T* object)
        : m_object(object)
    { }
    void Draw(CGraphicOps& ops) override
    {
        if (m_object)
            m_object->Draw(ops);
    }

private:
    T* m_object;
};
