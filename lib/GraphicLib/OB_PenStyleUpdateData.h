#pragma once

#include "CM_Types.h"

#include <cstdint>

// The notice every pen-style observer hears when the current pen changes:
// the one shape shared by the pen-style manager, the drawing tools, the
// selection tool, the pen-style editor and the colour panels.
struct OB_PenStyleUpdateData
{
    // What changed.
    enum Kind : int32_t
    {
        kPenEdited = 0, // a pen was edited or chosen
        kSelectionChanged = 1, // sent by the selection tool
        kColorChanged = 2, // the current pen's colour
        kBrushEraserSwitched = 3,
        kSelectionOrPressure = 4, // the selection tool, or the tablet-pressure setting
        kPenRenamed = 5,
    };

    // Where the change stands in an interaction: a single change, or the
    // start, course and end of a continuous one (a slider drag), so that
    // listeners make one undo step of it.
    enum Status : int32_t
    {
        kSingle = 0,
        kStart = 1,
        kCourse = 2,
        kEnd = 3,
    };

    OB_PenStyleUpdateData() = default;
    OB_PenStyleUpdateData(int32_t kind, bool applyToSelection, bool applyToText, Status status, int32_t value,
        CM_ColorId_t colorId = CM_ColorId_t(-1))
        : m_kind(kind)
        , m_applyToSelection(applyToSelection)
        , m_applyToText(applyToText)
        , m_status(status)
        , m_value(value)
        , m_colorId(colorId)
    { }

    int32_t m_kind = kPenEdited;
    // The change also applies to the current tool's selection.
    bool m_applyToSelection = false;
    // The change also applies to the text tool.
    bool m_applyToText = false;
    Status m_status = kSingle;
    // A value chosen by the sender (the editor's lock: 0 locks, 1 does not).
    int32_t m_value = 0;
    // The colour a colour notice is about; -1 for none.
    CM_ColorId_t m_colorId = CM_ColorId_t(-1);
};
