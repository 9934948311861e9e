#pragma once

#include "UT_String.h"

#include <cstdint>
#include <vector>

class AS_SceneExportIterator;
class PL_FileSpec;
class UT_Dialog;
class UT_Progress;
class VL_DrawingView;

// What every exporter offers: its formats, its preparation from the user's
// choices, and the export itself. Created for one export and deleted after.
class EX_ExporterBase
{
public:
    struct FormatInfo
    {
        uint32_t id = 0;
        UT_String name;
        // Without the dot; empty for a format that writes no file.
        UT_String extension;
    };

    // Where PrepareExport takes the exporter's settings from.
    enum Settings
    {
        // The exporter's defaults, stored as the user's settings.
        kDefaultSettings = 0,
        // The settings the last export of this kind stored, as they are.
        kStoredSettings = 1,
        // The stored settings edited in the exporter's dialog.
        kEditedSettings = 2,
    };

    // Post-export operations, a bit mask exchanged with the dialog.
    static constexpr int kAddToMusicLibrary = 1;
    static constexpr int kOpenUploadPage = 2;

    virtual ~EX_ExporterBase() = default;

    virtual bool ExportWillOverwriteExistingFiles() const { return true; }
    virtual void GetFormatsInfo(std::vector<FormatInfo>& formats) const = 0;
    virtual int GetSpportedPostExportOperations() const = 0;
    // False aborts the export quietly.
    virtual bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
        VL_DrawingView* view, Settings settings, UT_Dialog* dialog)
        = 0;
    virtual bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOps) = 0;
    // False: the exporter does not take the author and title.
    virtual bool DoExport(UT_Progress*, UT_String*, const int&, UT_String /*author*/, UT_String /*title*/)
    {
        return false;
    }
    // May ask the user about files the format would overwrite.
    virtual bool CanUseFileNameFor(uint32_t /*format*/, const UT_String& /*path*/) { return true; }
};
