#pragma once

#include <functional>

class CGraphicOps;
class CPenStyle;
class DT_ToolContext;
class DT_VectorToolContext;
class GR_DrawingAccess;
class GR_VectorDrawingObj;
class GR_VectorStroke;

// Turns pencil lines into brush ink: each line is drawn at its thickness
// into the vectorisation canvas and traced into filled outlines, which go on
// a new brush layer just above the line's layer, one layer per colour; a
// line is hidden (line type 0) once the outlines of its colour are in.
class DT_PencilToBrush
{
public:
    using StrokeFilter = std::function<bool(const GR_VectorStroke*)>;

    // Whether the selection holds a pencil line of the current drawing.
    static bool WouldPerformWork(DT_ToolContext& context);
    // The selected pencil lines, as one undo step; the pen's smoothing sets
    // the outlines' fitting tolerance.
    static void ConvertPencilToBrush(DT_ToolContext& context, const CPenStyle& pen);
    // The pencil lines of the current drawing that `chosen` accepts, as
    // ConvertPencilToBrush does for the selected ones.
    static void ConvertPencilLines(DT_VectorToolContext& context, const CPenStyle& pen, const StrokeFilter& chosen);
    // Every pencil line of a drawing, through an access bound to it, without
    // undo, selection or repaint.
    static void ConvertAllPencilsToBrushNoUndo(
        GR_VectorDrawingObj* drawing, CGraphicOps* ops, GR_DrawingAccess* access);

    static bool IsPencilLine(const GR_VectorStroke* stroke);
};
