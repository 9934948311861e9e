#pragma once

class GR_VectorDrawingObj;

// The editing model of the text layers of the current drawing.
// TODO(DrawToolLib): the text editing model (caret, selection, typing and
// the clipboard); for now it only follows the drawing it is bound to.
class DT_TextAccess
{
public:
    void SetCurrentDrawing(GR_VectorDrawingObj* drawing) { m_drawing = drawing; }
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_drawing; }

private:
    GR_VectorDrawingObj* m_drawing = nullptr;
};
