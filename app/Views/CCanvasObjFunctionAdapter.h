#pragma once

#include "CCanvasObj.h"

class CGraphicOps;

// A display object that draws through one member function of an object of
// the view (an underlay or an overlay of it, for instance).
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
