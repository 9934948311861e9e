/*
 * Turns the choices held by an export dialog into what the export needs. A derived dialog sets the
 * protected members, and the getters then translate them: the settings number becomes an enum
 * value, and the two range modes become an initialised frame iterator. The constructor gathers
 * each exporter's formats and sets the start frame.
 */
#include "EX_ExportDialogInterface.h"

#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "DS_BkgAutoExtention.h"
#include "SPO_SettingsMgr.h"

EX_ExportDialogInterface::EX_ExportDialogInterface(
    const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project)
    : m_project(project)
{
    for (EX_ExporterBase* exporter : exporters) {
        std::vector<EX_ExporterBase::FormatInfo> formats;
        if (exporter)
            exporter->GetFormatsInfo(formats);
        m_exporters.emplace_back(exporter, std::move(formats));
    }
    initRange();
}

EX_ExporterBase::Settings EX_ExportDialogInterface::GetExporterSettings() const
{
    switch (m_settingsMode) {
    case 1:
        return EX_ExporterBase::kStoredSettings;
    case 2:
        return EX_ExporterBase::kEditedSettings;
    default:
        return EX_ExporterBase::kDefaultSettings;
    }
}

void EX_ExportDialogInterface::initRange()
{
    // The scene-planning settings live in the project, so a manager of our
    // own reads the same playback range as the document's.
    m_startFrame = m_project ? SPO_SettingsMgr(m_project).GetPlaybackStartFrame() + 1 : 1;
    // A playback start of -1 gives 0 after the + 1 and is raised to 1, so the start frame is at
    // least 1.
    if (m_startFrame <= 0)
        m_startFrame = 1;
}

void EX_ExportDialogInterface::GetIterator(AS_SceneExportIterator& frames) const
{
    // Without a project, or with sub mode 1 outside mode 0, the iterator stays as the caller
    // passed it. Callers should therefore pass a fresh one.
    if (!m_project || (m_rangeSubMode == 1 && m_rangeMode != 0))
        return;
    if (m_rangeMode == 0) {
        CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
        const int last = DS_BkgAutoExtention::GetInstance()->GetMaxFrame(scene) + 1;
        frames.InitIterator(m_project, true, m_startFrame, last);
    } else if (m_rangeMode == 1) {
        if (m_rangeSubMode == 0) {
            frames.InitIterator(m_project, true, -1, -1);
        } else {
            const SPO_SettingsMgr settings(m_project);
            frames.InitIterator(
                m_project, true, settings.GetPlaybackStartFrame() + 1, settings.GetPlaybackEndFrame() + 1);
        }
    } else if (m_rangeSubMode == 0) {
        frames.InitIterator(m_project, false, -1, -1);
    } else {
        frames.InitIterator(m_project, false, 0, -1);
    }
}
