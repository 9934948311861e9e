#pragma once

class CAnimationSetObj;
class PL_FileSpec;
class QWidget;
class UT_String;
class VL_DrawingView;

// The export entry points of the file menu.
// TODO(Export): the exporters; until they exist every entry point exports
// nothing, answers false and gives the "not built yet" text as its message.
class EX_Export
{
public:
    // The user's choice of format and file; `playAfterwards` asks for the
    // movie to be played once written.
    static bool DoUserExport(CAnimationSetObj* set, VL_DrawingView* view, PL_FileSpec& file, bool& playAfterwards,
        UT_String& message, QWidget* parent);
    static bool DoPdfExport(CAnimationSetObj* set, VL_DrawingView* view, PL_FileSpec& file, bool& playAfterwards,
        UT_String& message, QWidget* parent);
    static bool DoPrinterExport(CAnimationSetObj* set, VL_DrawingView* view, UT_String& message, QWidget* parent);

    // The text every entry point gives while the exporters are not built.
    static UT_String NotBuiltMessage();
};
