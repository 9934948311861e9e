#include "CM_PaletteFileWriter.h"

#include "CM_Palette.h"
#include "CM_PaletteFileReader.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "DB_SaveLog.h"
#include "DB_SaveLogFileOps.h"
#include "PR_Preferences.h"
#include "UT_FormatMessage.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Appends the system's text for an errno value; zero or less leaves the message bare, for failures
// that brought no code.
UT_String WithReason(UT_String text, int error)
{
    if (error > 0)
        text += u" (" + UT_String(std::strerror(error)) + u")";
    return text;
}

} // namespace

CM_PaletteFileWriter::CM_PaletteFileWriter(
    CM_PaletteList* list, const std::vector<CM_ColorId_t>& paletteIds, const PL_FileSpec& file)
    : m_paletteList(list)
    , m_paletteIds(paletteIds)
    , m_file(file)
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    m_copyright = preferences.m_copyright;
    m_name = preferences.m_templateName;
}

CM_PaletteFileWriter::~CM_PaletteFileWriter() = default;

bool CM_PaletteFileWriter::ExportInFile()
{
    m_errorText.clear();
    DB_SaveLogFileOps& ops = DB_SaveLogFileOps::Current();
    // Stands as the reason when the target has no valid name, since CreateUniqueFile is then not
    // called to set one.
    int error = EINVAL;
    // No name means no temporary name beside it either.
    const PL_FileSpec temporary = m_file.IsValid()
        ? DB_SaveLog::Entries::Entry::CreateUniqueFile(m_file, UT_String(u"new"), error)
        : PL_FileSpec();
    try {
        if (!temporary.IsValid())
            throw DB_Exception(WithReason(
                UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), m_file.GetName(true)), error));
        Write(temporary);
        if (const int moved = ops.MoveDurably(temporary, m_file))
            throw DB_Exception(WithReason(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_RENAME").c_str(),
                                              temporary.GetName(true), m_file.GetName(true)),
                moved));
        return true;
    } catch (const DB_Exception& e) {
        // Reached with a valid temporary only when the write or the move failed, so no partial
        // file stays beside the target.
        if (temporary.IsValid())
            ops.Delete(temporary);
        m_errorText = e.GetMessage();
        return false;
    }
}

void CM_PaletteFileWriter::Write(const PL_FileSpec& temporary)
{
    DB_File file;
    // The message names the target, the file the caller asked for, rather than the temporary.
    if (!file.CreateForOutput(temporary))
        throw DB_Exception(WithReason(
            UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), m_file.GetName(true)), file.Error()));
    // Self-contained: the file must carry everything its palettes need.
    CPersistentStore store(file, true);
    store.SetFileVersion(CM_PaletteFileReader::kVersionCurrent());
    if (!m_paletteIds.empty()) {
        store.WriteStringNull(CM_PaletteFileReader::kSignature());
        store << CM_PaletteFileReader::kVersionCurrent() << m_copyright << m_name;
        store << static_cast<uint32_t>(m_paletteIds.size());
        for (const CM_ColorId_t& id : m_paletteIds) {
            const CM_Palette* palette = m_paletteList ? m_paletteList->GetPalette(id) : nullptr;
            // A palette that is gone would leave the count wrong.
            if (!palette)
                store.ThrowUnexpectedData();
            store.StoreObject(palette);
        }
    }
    // Must come before ExportInFile moves the file, so that no data is still buffered here at that
    // point.
    file.Flush();
    file.Close();
}
