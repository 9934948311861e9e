/*
 * Brings image and sound files into a scene and creates new levels, with undo for each step. Each
 * import runs a command and passes its inverse to File, which puts it into the caller's group or
 * the project's undo manager. Files that fail do not stop the rest: their messages gather in
 * m_errors of the one shared importer until ShowError displays and clears them. AddElement works
 * at the global current cell, while the file imports start from the iterator they are given.
 */
#include "IM_GeneralFileImporter.h"

#include "AS_CellIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "BM_System.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_CreateLevelCommand.h"
#include "DC_ImportImageCommand.h"
#include "DC_ImportSoundCommand.h"
#include "DD_DropMode.h"
#include "MMX_Util.h"
#include "PL_FilePath.h"
#include "UT_ComplexCommand.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Files the inverse into the group, or with the project's undo manager.
void File(UT_Command* inverse, UT_ComplexCommand* group, CAnimationSetObj* set, const char* label)
{
    // Takes ownership of the inverse: exactly one branch hands it on or deletes it. With neither
    // group nor set the change stays but cannot be undone.
    if (group)
        group->AddCommand(inverse);
    else if (set)
        set->GetUndoRedoManager()->AddUndo(inverse, UT_LoadString(UT_String(label), "DC_Strings"));
    else
        delete inverse;
}

} // namespace

UT_String DC_ImportErrorText(const PL_FileSpec& file)
{
    return UT_FormatMessage(UT_LoadString(UT_String("IDS_DC_ERROR_IMPORT_IMAGE"), "DC_Strings"), file.GetName(true));
}

IM_GeneralFileImporter* IM_GeneralFileImporter::GetInstance()
{
    static IM_GeneralFileImporter importer;
    return &importer;
}

// The categories are bits and may be combined; support in one chosen category is enough. The swf
// comparison ignores case.
bool IM_GeneralFileImporter::IsFormatSupported(const UT_String& extension, int categories) const
{
    if (extension.empty())
        return false;
    if ((categories & kImages) && BM_System::IsFormatSupported(extension))
        return true;
    if ((categories & kSounds) && MMX_Util::IsFormatSupported(extension))
        return true;
    return (categories & kSwf) && UT_CompareNoCase(extension, UT_String("swf")) == 0;
}

UT_String IM_GeneralFileImporter::GetFileFilter(int categories) const
{
    static const char* const kCandidates[] = {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "tga", "psd", "pict",
        "wav", "aif", "aiff", "mp3", "m4a", "swf"};
    std::string patterns;
    // Goes through the candidates in order and keeps the supported ones, so wav and mp3 alone give
    // "(*.wav *.mp3)". No match gives an empty string instead of empty brackets.
    for (const char* extension : kCandidates) {
        if (!IsFormatSupported(UT_String(extension), categories))
            continue;
        patterns += patterns.empty() ? "*." : " *.";
        patterns += extension;
    }
    return patterns.empty() ? UT_String() : UT_String(("(" + patterns + ")").c_str());
}

bool IM_GeneralFileImporter::AddElement(
    unsigned count, const UT_String& name, int kind, int range, bool notify, UT_ComplexCommand* group)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    CDopeSheetObj* scene = global.GetDopeSheet();
    // The range test must precede the cast of kind to a level type further down.
    if (!set || !scene || kind < kVectorDrawingLevel || kind > kMediaLinkLevel)
        return false;
    // Without a selection or a valid column, the first column of the same group serves as the
    // reference.
    AS_COVisIdx at = global.GetCurrentVisIdx();
    if (global.IsEmptySelection() || at.GetIndex() < 0)
        at = AS_COVisIdx(at.GetGroup(), 0);
    // A current cell left past the last column (its level went) counts as
    // the last column.
    const int columns
        = scene->GetSPCompositionOrder() ? scene->GetSPCompositionOrder()->GetVisibleSize(at.GetGroup()) : 0;
    // With 3 columns an index of 5 becomes 2; with none, the max holds it at 0 instead of -1.
    if (at.GetIndex() >= columns)
        at = AS_COVisIdx(at.GetGroup(), std::max(columns - 1, 0));
    DC_CreateLevelCommand create(
        set, notify, count, name, AS_DopeSheetLevelType(kind), at, range, AS_DopeSheetId(scene->GetId()));
    // A null inverse is taken as failure, and the current cell has not been moved yet at that
    // point.
    UT_Command* inverse = create.Execute();
    if (!inverse)
        return false;
    // The new level stands where the reference column stood: it becomes the
    // current cell's column.
    const int32_t frame = std::max(global.GetCurrentFrame(), 0);
    // The frame was held at 0 or above, so a current cell without a valid frame ends up on the
    // first one.
    global.SetSelection(frame, at, frame, at);
    global.SetCurrentPos(frame, at);
    File(inverse, group, set, "IDS_DC_INSERT_FILE");
    return true;
}

bool IM_GeneralFileImporter::ImportImageFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at,
    UT_ComplexCommand* group, bool notify, UT_Progress*)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = at.GetDopeSheet();
    if (!scene)
        return false;
    // A copy, so the caller's iterator does not move as the images advance.
    AS_CellIterator cells(at);
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        // Each image goes into a cell of its own, inserted.
        DD_DropMode insert;
        insert.m_copy = true;
        DC_ImportImageCommand command(set, notify, cells, file, insert, AS_DopeSheetId(scene->GetId()));
        UT_Command* inverse = command.Execute();
        // The position moves on only after a success. Three files from frame 4 with the second one
        // failing put the first at 4 and the third at 5, without a gap.
        if (!inverse) {
            AddError(DC_ImportErrorText(file));
            continue;
        }
        // Without a group each file becomes an undo step of its own.
        File(inverse, group, set, "IDS_DC_INSERT_FILE");
        imported = true;
        cells.NextFrameUnbounded();
    }
    // True as soon as one file came in, so a true result can still leave messages for ShowError.
    return imported;
}

bool IM_GeneralFileImporter::ImportSoundFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at,
    UT_ComplexCommand* group, bool notify, UT_Progress*)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = at.GetDopeSheet();
    if (!scene)
        return false;
    bool imported = false;
    for (const PL_FileSpec& file : files) {
        UT_Command* inverse = nullptr;
        try {
            // Every sound is imported at the same starting cell, unlike images, which advance. An
            // exception is turned into a null inverse, so it is reported like any other failure
            // and the next file is still tried.
            inverse = DC_ImportSoundFile(set, notify, at, file, AS_DopeSheetId(scene->GetId()));
        } catch (...) {
            inverse = nullptr;
        }
        if (!inverse) {
            AddError(DC_ImportErrorText(file));
            continue;
        }
        File(inverse, group, set, "IDS_DC_INSERT_FILE");
        imported = true;
    }
    return imported;
}

bool IM_GeneralFileImporter::ImportFlashFile(
    const std::vector<PL_FileSpec>& files, const AS_CellIterator&, UT_ComplexCommand*, bool, UT_Progress*)
{
    // TODO(FlashSrv): SWF files are not imported yet; each is reported.
    for (const PL_FileSpec& file : files)
        AddError(DC_ImportErrorText(file));
    return false;
}

void IM_GeneralFileImporter::ShowError(const UT_String& header)
{
    if (m_errors.empty())
        return;
    UT_String text(header);
    for (size_t i = 0; i < m_errors.size(); ++i) {
        // Messages are numbered from 1, each on its own line below the header, as in "1- " and "2-
        // ".
        const std::string number = "\n" + std::to_string(i + 1) + "- ";
        text.append(UT_String(number.c_str()));
        text.append(m_errors[i]);
    }
    // The text already holds copies of the messages; emptying the list here makes the next batch
    // start again at 1.
    m_errors.clear();
    UT_WarningMessage(text);
}
