/*
 * Imports a list of files, giving each image or sound a level of its own and leaving Flash files
 * to the importer. The work runs through the global cell iterator: adding an element makes the new
 * level current there, and the import that follows fills the cell it points to. Reverses of the
 * successful files gather in one complex command, which Execute returns. Failures do not stop the
 * loop; the importer shows its errors at the end.
 */
#include "DC_InsertFileCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetObservable.h"
#include "CDopeSheetObj.h"
#include "DC_RemoveLevelCommand.h"
#include "IM_GeneralFileImporter.h"
#include "UT_Command.h"
#include "UT_ComplexCommand.h"
#include "UT_LoadString.h"

#include <memory>

namespace {

constexpr size_t kLevelNameLength = 16;

// The global current cell on the frame in the iterator's column, selected.
void SelectFrame(AS_CellIterator& global, int32_t frame)
{
    global.SetCurrentFrame(frame);
    global.SetSelectionToCurrentPos();
}

} // namespace

// A display name of 20 characters loses its last 4, while one of 16 or fewer is kept whole.
UT_String DC_LevelNameForFile(const PL_FileSpec& file)
{
    return file.GetDisplayName().substr(0, kLevelNameLength);
}

DC_InsertFileCommand::DC_InsertFileCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files, UT_Progress* progress)
    : DC_Command(set, notify, scene)
    , m_files(files)
    , m_iterator(iterator)
    , m_progress(progress)
{ }

// Removing the level takes its contents with it, so this one command reverses both the adding of
// the level and the import into it.
UT_Command* DC_InsertFileCommand::GetReverseAddElementCommand(const DopeSheetLevelId& level)
{
    if (!m_animationSet)
        return nullptr;
    return new DC_RemoveLevelCommand(m_animationSet, true, GetSceneId(), {level});
}

UT_Command* DC_InsertFileCommand::Execute()
{
    IM_GeneralFileImporter& importer = *IM_GeneralFileImporter::GetInstance();
    CDopeSheetObj* scene = GetScene();
    if (!scene)
        return NothingChanged();
    auto result = std::make_unique<UT_ComplexCommand>();
    std::vector<DopeSheetLevelId> levelIds;
    std::vector<AS_CommonLevelId> commonIds;
    const UT_String title = UT_LoadString(UT_String("IDS_DC_INSERT_FILE"), "DC_Strings");
    const int32_t frame = m_iterator.GetCurrentFrame();
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    if (m_progress) {
        m_progress->setCaption(title);
        m_progress->SetRange(0, unsigned(m_files.size()), 1);
        m_progress->SetMsg(title);
        m_progress->PeekAndPump();
        m_progress->Show();
    }

    // Cancelling is checked between files. Those already imported stay in the scene, and their
    // reverses are still returned.
    for (const PL_FileSpec& file : m_files) {
        if (m_progress && m_progress->Cancelled())
            break;
        if (m_progress)
            m_progress->SetMsg(file.GetName(true));
        // The name is made unique after shortening, because two different long names can be equal
        // once cut.
        const UT_String name = scene->UniqLevelName(DC_LevelNameForFile(file));
        const UT_String extension = file.GetExtension();
        const std::vector<PL_FileSpec> one {file};
        auto creation = std::make_unique<UT_ComplexCommand>();
        auto import = std::make_unique<UT_ComplexCommand>();

        // Images are tested first, so an extension supported as both is imported as an image.
        const bool image = importer.IsFormatSupported(extension, IM_GeneralFileImporter::kImages);
        const bool sound = !image && importer.IsFormatSupported(extension, IM_GeneralFileImporter::kSounds);
        if (image || sound) {
            const int kind = image ? kBitmapDrawingLevel : kSoundLevel;
            if (importer.AddElement(1, name, kind, 10, false, creation.get())) {
                const DopeSheetLevelId level
                    = global.GetCurrentLevelPtr() ? global.GetCurrentLevelPtr()->GetLevelId() : DopeSheetLevelId();
                // Puts the global cell on the wanted frame in the new level's column, since the
                // import below is given the global iterator as its target.
                SelectFrame(global, frame);
                const bool imported = image ? importer.ImportImageFile(one, global, import.get(), false, nullptr)
                                            : importer.ImportSoundFile(one, global, import.get(), false, nullptr);
                if (imported) {
                    result->AddCommand(GetReverseAddElementCommand(level));
                    levelIds.push_back(level);
                    if (AS_DopeSheetLevelObj* made = scene->GetLevelPtr(level))
                        commonIds.push_back(made->GetCommonLevelId());
                } else {
                    // Takes the level made for the file away again.
                    delete import->Execute();
                    delete creation->Execute();
                }
            } else {
                importer.AddError(DC_ImportErrorText(file));
            }
        } else if (importer.IsFormatSupported(extension, IM_GeneralFileImporter::kSwf)) {
            // A Flash import supplies its own inverse, so that is filed directly instead of a
            // level removal, and nothing is added to levelIds.
            if (importer.ImportFlashFile(one, global, import.get(), true, nullptr))
                result->AddCommand(import.release());
        } else {
            // No importer reads it: it goes into the report.
            importer.AddError(DC_ImportErrorText(file));
        }
        // Returns to the starting frame whatever the import did to the global cell, so the next
        // file begins from the same frame.
        SelectFrame(global, frame);
        if (m_progress) {
            m_progress->NextStep();
            m_progress->PeekAndPump();
        }
    }

    // One notice covers the new image and sound levels together, sent after the loop rather than
    // once per file.
    if (m_notify && !levelIds.empty())
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelsAdded, scene, levelIds, commonIds);
    // Shown before the check for an empty result, so errors are reported even when no file could
    // be imported.
    importer.ShowError(UT_LoadString(UT_String("IDS_DC_FOLLOWING_ERR_DURING_INSERTION"), "DC_Strings"));
    if (result->IsEmpty())
        return NothingChanged();
    return result.release();
}

void DC_InsertFileCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}
