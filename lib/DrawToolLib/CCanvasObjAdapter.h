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

// Draws by calling a member function of a tool that takes the graphic
// context; a null tool draws nothing.
template <class T> class CCanvasObjFunctionAdapter : public CCanvasObj
{
public:
    using Function = void (T::*)(CGraphicOps&);
    CCanvasObjFunctionAdapter(T* object, Function function)
        : m_object(object)
        , m_function(function)
    { }
    void Draw(CGraphicOps& ops) override
    {
        if (m_object && m_function)
            (m_object->*m_function)(ops);
    }

private:
    T* m_object;
    Function m_function;
};
