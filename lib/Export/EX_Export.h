#pragma once

#include <functional>
#include <memory>
#include <vector>

class CAnimationSetObj;
class EX_ExportDialogInterface;
class EX_ExporterBase;
class PL_FileSpec;
class QWidget;
class UT_Progress;
class UT_String;
class VL_DrawingView;

// The export entry points of the file menu.
class EX_Export
{
public:
    // What the export asks of the user-interface layer, which installs it.
    struct Services
    {
        std::function<EX_ExportDialogInterface*(
            const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, QWidget* parent)>
            createDialog;
        // A modal progress window with that caption, shown.
        std::function<std::unique_ptr<UT_Progress>(QWidget* parent, const UT_String& caption)> createProgress;
        std::function<void(const UT_String& url)> showUrl;
    };
    static void SetServices(Services services);
    static const Services& GetServices();

    // A dialog chooses exporter, format and file, then the export runs behind
    // a progress window. On return `file` holds the exported file and
    // `launchPlayer` asks the caller to open it with `report`. False when
    // nothing was exported.
    static bool DoUserExport(CAnimationSetObj* project, VL_DrawingView* view, PL_FileSpec& file, bool& launchPlayer,
        UT_String& report, QWidget* parent);
    static bool DoPdfExport(CAnimationSetObj* project, VL_DrawingView* view, PL_FileSpec& file, bool& launchPlayer,
        UT_String& report, QWidget* parent);
    // Prepares the PDF writer; false, saying why on the standard output,
    // when it cannot be used.
    static bool openFrameWork();
    static bool DoPrinterExport(CAnimationSetObj* project, VL_DrawingView* view, UT_String& report, QWidget* parent);

    // The text the entry points not yet built give.
    static UT_String NotBuiltMessage();
};
