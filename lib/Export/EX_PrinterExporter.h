#pragma once

#include "AS_SceneExportIterator.h"
#include "EX_ExporterBase.h"
#include "EX_FrameCapture.h"

#include <QSize>
#include <QString>

#include <cstdint>

class PL_FileSpec;

// Prints one frame: the frame is rendered at three times the scene's size
// and printed on one landscape Letter page of the default printer.
class EX_PrinterExporter : public EX_ExporterBase
{
public:
    // The one format, and the subtype until PrepareExport gives one.
    static constexpr uint32_t kFormat = 123456;

    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
        VL_DrawingView* view, Settings settings, UT_Dialog* dialog) override;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOps) override;
    using EX_ExporterBase::DoExport;

    // Prints the PNG image of that name on one page. False, with a message,
    // when the image does not load, there is no printer or printing failed.
    bool PrintFile(const PL_FileSpec& file);

    bool LoadSettings(uint32_t subtype);
    void SaveSettings(uint32_t subtype);

    // The size the frame is rendered at, once prepared.
    QSize CaptureSize() const { return QSize(m_width, m_height); }
    // Prints into this PDF file in place of the default printer.
    void SetOutputFile(const QString& pdfFile) { m_outputFile = pdfFile; }

private:
    AS_SceneExportIterator m_frames;
    VL_DrawingView* m_view = nullptr;
    uint32_t m_subtype = kFormat;
    Settings m_settingsMode = kStoredSettings;
    EX_FrameCapture::Settings m_settings;
    int m_width = 0;
    int m_height = 0;
    QString m_outputFile;
};
