/*
 * Converts the chosen scenes into one SWF movie with FL_FlashExport. PrepareExport settles the
 * settings, from defaults, preferences or a dialog, and keeps the file, frames and view for
 * DoExport, which refuses to run without it. DoExport walks the scenes twice, once to prepare them
 * and once to export them, and then finishes the file. Warnings and the size report are dealt with
 * after that.
 */
#include "EX_FlashExporter.h"
#include "AS_CellIterator.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "FL_FlashExport.h"
#include "FL_SizeReporter.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QString>

#include <algorithm>
#include <string>

namespace {
const UT_String& exflSection()
{
    static const UT_String section(u"Export");
    return section;
}
} // namespace

void EX_FlashExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    FormatInfo info;
    info.id = 0;
    info.name = UT_LoadString(UT_String(u"Flash Movie"));
    info.extension = UT_String(u"swf");
    formats.push_back(info);
}

void EX_FlashExporter::LoadSettings()
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    // A stored value outside the range is pulled in on loading: 150 becomes 100 and -5 becomes 0.
    m_settings.jpegQuality
        = std::clamp(prefs.LoadUserPref(exflSection(), UT_String(u"FlashJpegQuality"), 80), int32_t(0), int32_t(100));
    m_settings.exportClip = prefs.LoadUserPref(exflSection(), UT_String(u"FlashClip"), 0) != 0;
    m_settings.exportPalette = prefs.LoadUserPref(exflSection(), UT_String(u"FlashPalette"), 0) != 0;
    m_settings.compress = prefs.LoadUserPref(exflSection(), UT_String(u"FlashCompression"), 0) != 0;
}

void EX_FlashExporter::SaveSettings() const
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(exflSection(), UT_String(u"FlashJpegQuality"), m_settings.jpegQuality);
    prefs.StoreUserPref(exflSection(), UT_String(u"FlashClip"), m_settings.exportClip ? 1 : 0);
    prefs.StoreUserPref(exflSection(), UT_String(u"FlashPalette"), m_settings.exportPalette ? 1 : 0);
    prefs.StoreUserPref(exflSection(), UT_String(u"FlashCompression"), m_settings.compress ? 1 : 0);
}

bool EX_FlashExporter::RunCustomizationDialog(UT_Dialog* dialog)
{
    // With no dialog, or one of another type, there is nothing to edit. This counts as accepted,
    // and the loaded settings stay in force.
    auto* settings = dynamic_cast<EX_FlashSettingsDialogIntrf*>(dialog);
    if (!settings)
        return true;
    settings->SetJpegQuality(m_settings.jpegQuality);
    settings->SetExportClip(m_settings.exportClip);
    settings->SetExportPalette(m_settings.exportPalette);
    settings->SetKompress(m_settings.compress);
    if (settings->Exec() != 1)
        return false;
    m_settings.jpegQuality = std::clamp(settings->GetJpegQuality(), 0, 100);
    m_settings.exportClip = settings->GetExportClip();
    m_settings.exportPalette = settings->GetExportPalette();
    m_settings.compress = settings->GetKompress();
    return true;
}

bool EX_FlashExporter::PrepareExport(uint32_t, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
    VL_DrawingView* view, Settings settings, UT_Dialog* dialog)
{
    // Cleared first, so that after a cancelled settings dialog DoExport refuses instead of running
    // with the file and frames of an earlier call.
    m_prepared = false;
    LoadSettings();
    if (settings == kDefaultSettings)
        m_settings = FlashSettings();
    else if (settings == kEditedSettings && !RunCustomizationDialog(dialog))
        return false;
    m_file = file;
    m_frames = frames;
    m_view = view;
    // Defaults and edited values are written back and become the stored settings of the next
    // export. Stored settings are used as loaded, so they need no saving.
    if (settings != kStoredSettings)
        SaveSettings();
    m_prepared = true;
    return true;
}

bool EX_FlashExporter::DoExport(UT_Progress* progress, UT_String* report, const int&)
{
    CAnimationSetObj* project = m_frames.GetAnimationSet();
    if (!m_prepared || !project || !project->GetCurrentDopeSheet())
        return false;
    // A full animation export uses the project's main palette list, any other export the current
    // one. The converter takes the list by reference, so null has to be ruled out first.
    const CM_PaletteList* palettes
        = m_frames.ExportFullAnimation() ? project->GetMainPaletteList() : project->GetCurrentPaletteList();
    if (!palettes)
        return false;
    // Rate and size are raised to at least 1 before the cast, because a negative number would turn
    // into a huge unsigned one.
    FL_FlashExport exporter(m_frames.InScenePlanning(), unsigned(std::max(1, project->GetFrameRate())),
        unsigned(std::max(1, project->GetSceneWidth())), unsigned(std::max(1, project->GetSceneHeight())),
        m_settings.exportClip, m_settings.exportPalette, unsigned(m_settings.jpegQuality), m_settings.compress,
        *palettes, project->GetCurrentDopeSheet()->GetId(), m_view, progress);
    const int64_t total = m_frames.GetTotalNbOfFrames();
    auto cancelled = [progress]() { return progress && progress->Cancelled(); };

    // A walk's cell iterator lasts until the walk gives the next one, so
    // each pass walks the scenes on its own copy.
    AS_SceneExportIterator first = m_frames;
    AS_CellIterator scene;
    // Every scene goes through PrepareScene before BeginExport, and only then does the second walk
    // export them. Cancelling is checked before each scene and after each walk.
    while (first.GetNextIterator(scene)) {
        if (cancelled())
            return false;
        exporter.PrepareScene(scene);
    }
    if (cancelled())
        return false;
    exporter.BeginExport(int(total));
    AS_SceneExportIterator second = m_frames;
    while (second.GetNextIterator(scene)) {
        if (cancelled())
            return false;
        exporter.ExportScene(scene);
    }
    if (cancelled())
        return false;
    // The target file is first handed over here, so a cancel noticed earlier returns before the
    // converter has been given its name.
    exporter.EndExport(m_file);

    const std::list<UT_String>& warnings = *exporter.GetWarnings();
    if (!warnings.empty()) {
        UT_String text;
        for (const UT_String& warning : warnings)
            text = text + warning + UT_String(u"\n");
        UT_WarningMessage(text);
    }
    // The report is added to the caller's text only if it was asked for, there were no warnings
    // and the movie is not compressed.
    if (report && warnings.empty() && !exporter.IsCompressed()) {
        FL_SizeReporter sizes(*exporter.GetSizeReporter());
        *report = *report + sizes.GetHeader();
        *report = *report + UT_LoadString(UT_String(u"IDS_KVO_FLASH_REPORT_HEADER"));
        *report = *report + FormatReport(sizes);
    }
    return true;
}

UT_String EX_FlashExporter::ReportLine(const UT_String& name, int level, uint32_t bytes)
{
    std::u16string line;
    // The first level gets no indent. Level 3 runs the loop twice and gives eight spaces.
    for (int i = 1; i < level; ++i)
        line += u"    ";
    const std::u16string whole = name.ToQString().toStdU16String();
    line += whole.size() > 32 ? whole.substr(0, 32) + u"..." : whole;
    line += u'\t';
    // The line break is part of the text being measured. For 1234 bytes it has 5 characters, so
    // five pairs of spaces go in front.
    const std::string size = std::to_string(bytes) + "\n";
    for (size_t i = size.size(); i < 10; ++i)
        line += u"  ";
    line += std::u16string(size.begin(), size.end());
    return UT_String(QString::fromStdU16String(line));
}

UT_String EX_FlashExporter::FormatReport(const FL_SizeReporter& reporter)
{
    // Sorting changes the reporter, so it is done on a copy and the caller's stays as it was.
    FL_SizeReporter sorted(reporter);
    sorted.SortItems();
    UT_String text;
    // Sizes are kept in bits and divided down to whole bytes: 15 bits show as 1.
    for (auto it = sorted.BeginItems(); it != sorted.EndItems(); ++it)
        text = text + ReportLine(it->GetName(), sorted.GetItemLevel(*it), it->GetBitCount() / 8);
    return text;
}
