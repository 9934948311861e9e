#pragma once

#include "AS_SceneExportIterator.h"
#include "EX_ExporterBase.h"
#include "EX_FrameCapture.h"
#include "ExLayoutMgr.h"
#include "PL_FilePath.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

// Turns the frames of the current scene into strip pages: each frame is
// rendered to a PNG at the size of the layout's largest panel, and the images
// are laid out on the layout's page images with the title and author, then
// written as a PDF file, JPEG files or printed.
class EX_PagerowExporter : public EX_ExporterBase
{
public:
    // Destinations (the format id with its three low bits cleared) and
    // layouts (the three low bits).
    static constexpr uint32_t kPdf = 0x1008;
    static constexpr uint32_t kJpeg = 0x2010;
    static constexpr uint32_t kHtml = 0x3020;
    static constexpr uint32_t kPrinter = 0x40;
    static constexpr uint32_t kHorizontal = 1;
    static constexpr uint32_t kVertical = 2;
    static constexpr uint32_t kSeparate = 4;
    static constexpr uint32_t kNotPrepared = 123456;

    // The capture settings kept under "ExportQuickTime": depth and timing of
    // the rendered frames. Bytes that do not read back give the defaults.
    using CaptureSettings = EX_FrameCapture::Settings;

    EX_PagerowExporter();
    explicit EX_PagerowExporter(const UT_String& layoutFile);
    ~EX_PagerowExporter() override;

    bool ExportWillOverwriteExistingFiles() const override { return false; }
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override;
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
        VL_DrawingView* view, Settings settings, UT_Dialog* dialog) override;
    bool DoExport(UT_Progress* progress, UT_String* report, const int& postExportOps) override;
    bool DoExport(
        UT_Progress* progress, UT_String* report, const int& postExportOps, UT_String author, UT_String title) override;
    bool CanUseFileNameFor(uint32_t format, const UT_String& path) override;

    static PL_FileSpec GetUniqueFileName(const PL_FileSpec& file, int number);
    static std::vector<UT_String> BuildFileList(const UT_String& folder);
    // The panels of the format's layout over all pages; 0 when the layout
    // file lacks it.
    int GetFrameCount(uint32_t format);
    // The largest panel width and height of the format's layout.
    void GetExportResolution(uint32_t format, int& width, int& height);
    // Composes the pages and writes them; false, with a message, when
    // nothing or not everything was written.
    bool ExportFromFiles(const std::vector<UT_String>& files);
    // The HTML destination: the layout's template page filled in beside the
    // chosen file, its images folder named like it holding the frames as
    // "panel01.png" upwards, then the page opened in the browser. False,
    // with a message, when a file could not be copied or written; the files
    // copied before stay.
    bool ExportToHtml(const std::vector<UT_String>& frameFiles);
    // The folder holding the "Horizontal", "Vertical" and "Separate"
    // templates; the resources' "export/HTML" unless set.
    void SetHtmlTemplates(const UT_String& folder) { m_htmlTemplates = folder; }
    // A template page's placeholders filled in, each once, in one pass (so a
    // title never brings in another placeholder): the base name where the
    // page links to the index file and the images folder, percent-encoded;
    // the title and author as text, HTML-escaped. UTF-8 in and out.
    static QByteArray FillHtmlPlaceholders(
        const QByteArray& page, const QString& baseName, const QString& title, const QString& author);

    static int TryGetDepth(const CaptureSettings& settings, int fallback);
    static void TrySetFrameRate(CaptureSettings& settings, int framesPerSecond);
    bool LoadSettings(uint32_t subtype);
    void SaveSettings(uint32_t subtype);

    // What DoExport takes from the dialog, for composing without a capture.
    void SetTitleAndAuthor(const UT_String& title, const UT_String& author)
    {
        m_title = title;
        m_author = author;
    }
    // The composed pages of the last export, kept for inspection.
    const std::vector<QImage>& Pages() const { return m_pages; }

private:
    std::vector<QImage> ComposePages(const ExLayoutMgr::ExLayoutDef& layout, const std::vector<UT_String>& files) const;
    bool WritePdf(const ExLayoutMgr::ExLayoutDef& layout);
    bool WriteJpegs();
    bool Print(const ExLayoutMgr::ExLayoutDef& layout);

    UT_String m_author;
    UT_String m_title;
    AS_SceneExportIterator m_frames;
    VL_DrawingView* m_view = nullptr;
    uint32_t m_subtype;
    Settings m_settingsMode = kStoredSettings;
    CaptureSettings m_settings;
    PL_FileSpec m_file;
    uint32_t m_format = kNotPrepared;
    std::unique_ptr<ExLayoutMgr> m_layouts;
    int m_width = 0;
    int m_height = 0;
    std::vector<QImage> m_pages;
    UT_String m_htmlTemplates;
};
