#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

class CAnimationSetObj;
class QWidget;
class VL_View;

// The user's exports: the export chosen in the export dialog, the drawing
// PDF and printing the current frame, each of the animation set seen through
// a copy of the drawing view's model.
// TODO(Export): the exporters and their dialogs are not built; each export
// reports that it exported nothing.
class EX_Export
{
public:
    // Fills the written file, whether it should be played now and a message
    // for the player. False when nothing was exported.
    static bool DoUserExport(
        CAnimationSetObj* set, const VL_View& view, PL_FileSpec& file, bool& play, UT_String& message, QWidget* parent);
    static bool DoPdfExport(
        CAnimationSetObj* set, const VL_View& view, PL_FileSpec& file, bool ask, UT_String& message, QWidget* parent);
    static bool DoPrinterExport(CAnimationSetObj* set, const VL_View& view, UT_String& message, QWidget* parent);
};
