#pragma once

#include "AS_SceneExportIterator.h"
#include "EX_ExporterBase.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class FL_SizeReporter;
class VL_DrawingView;

// What the SWF exporter asks of its settings dialog.
class EX_FlashSettingsDialogIntrf : public UT_Dialog
{
public:
    virtual void SetJpegQuality(int quality) = 0;
    virtual void SetExportClip(bool on) = 0;
    virtual void SetExportPalette(bool on) = 0;
    virtual void SetKompress(bool on) = 0;
    virtual int GetJpegQuality() = 0;
    virtual bool GetExportClip() = 0;
    virtual bool GetExportPalette() = 0;
    virtual bool GetKompress() = 0;
};

// Writes the scenes of an export as one SWF movie: both passes of the
// conversion with cancel checks, its warnings shown as one message, and the
// size report of an uncompressed movie as text.
class EX_FlashExporter : public EX_ExporterBase
{
public:
    struct FlashSettings
    {
        int jpegQuality = 80;
        bool exportClip = false;
        bool exportPalette = false;
        bool compress = false;
    };

    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
        VL_DrawingView* view, Settings settings, UT_Dialog* dialog) override;
    using EX_ExporterBase::DoExport;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOps) override;

    // The preferences of section "Export"; quality kept within 0 to 100.
    void LoadSettings();
    void SaveSettings() const;
    // False when the dialog was not accepted; the settings stay as they were.
    bool RunCustomizationDialog(UT_Dialog* dialog);
    const FlashSettings& GetSettings() const { return m_settings; }

    // The report's lines for the items of a size report, in tree order.
    static UT_String FormatReport(const FL_SizeReporter& reporter);
    // One line: four spaces a level below the first, the name (cut after 32
    // characters with "..."), a tab, then the byte count right-aligned by
    // two spaces for each character short of 10.
    static UT_String ReportLine(const UT_String& name, int level, uint32_t bytes);

private:
    FlashSettings m_settings;
    PL_FileSpec m_file;
    AS_SceneExportIterator m_frames;
    VL_DrawingView* m_view = nullptr;
    bool m_prepared = false;
};
