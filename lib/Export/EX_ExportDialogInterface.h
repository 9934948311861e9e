#pragma once

#include "EX_ExporterBase.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <utility>
#include <vector>

class AS_SceneExportIterator;
class CAnimationSetObj;

// What the general export learns from an export dialog: the exporter, the
// format, the file, the frames and the settings the user chose.
class EX_ExportDialogInterface
{
public:
    using ExporterFormats = std::pair<EX_ExporterBase*, std::vector<EX_ExporterBase::FormatInfo>>;

    // Asks each exporter, in order, for its formats. The exporters and the
    // project are not owned.
    EX_ExportDialogInterface(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project);
    virtual ~EX_ExportDialogInterface() = default;

    // Shows the dialog modally; true when the user confirmed.
    virtual bool Execute() = 0;
    virtual UT_String GetTitle() { return UT_String(); }
    virtual UT_String GetAuthor() { return UT_String(); }

    void GetFileSpec(PL_FileSpec& file) const { file = m_file; }
    EX_ExporterBase* GetExporter() const { return m_exporter; }
    uint32_t GetFormat() const { return m_format; }
    int GetPostExportationOp() const { return m_postExportOps; }
    EX_ExporterBase::Settings GetExporterSettings() const;
    bool GetLaunchPlayer() const { return false; }
    // Fills the iterator with the frames the range modes choose.
    void GetIterator(AS_SceneExportIterator& frames) const;
    // The start frame: the first frame of the playback range, from 1.
    void initRange();

    int GetStartFrame() const { return m_startFrame; }
    void SetRange(int mode, int subMode)
    {
        m_rangeMode = mode;
        m_rangeSubMode = subMode;
    }

protected:
    PL_FileSpec m_file;
    std::vector<ExporterFormats> m_exporters;
    CAnimationSetObj* m_project = nullptr;
    int m_startFrame = 1;
    EX_ExporterBase* m_exporter = nullptr;
    uint32_t m_format = 0;
    int m_settingsMode = 0;
    int m_rangeMode = 0;
    int m_rangeSubMode = 0;
    int m_postExportOps = 0;
};
