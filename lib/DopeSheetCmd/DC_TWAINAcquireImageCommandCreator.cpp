/*
 * Imports received pages one at a time and groups their undo steps under one mark. Start opens the
 * mark, each AddImage runs an import command and adds its inverse, and End closes or cancels the
 * mark depending on m_imported, so the calls have to come in that order.
 */
#include "DC_TWAINAcquireImageCommandCreator.h"

#include "AS_CellIterator.h"
#include "BM_PixelMap.h"
#include "BM_QYRBitmap.h"
#include "BM_System.h"
#include "BM_UncompressedBitmap.h"
#include "BM_Util.h"
#include "CAnimationSetObj.h"
#include "DC_ImportImageCommand.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <memory>

DC_TWAINAcquireImageCommandCreator::DC_TWAINAcquireImageCommandCreator(
    CAnimationSetObj* set, bool notify, AS_CellIterator& iterator, DD_DropMode mode, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_notify(notify)
    , m_iterator(iterator)
    , m_mode(mode)
    , m_scene(scene)
{ }

void DC_TWAINAcquireImageCommandCreator::Start()
{
    if (m_animationSet)
        m_animationSet->GetUndoRedoManager()->OpenUndoMark();
}

void DC_TWAINAcquireImageCommandCreator::AddImage(BM_UncompressedBitmap* received)
{
    // Ownership is taken at once, so a page that is refused below is freed on return.
    std::unique_ptr<BM_Bitmap> bitmap(received);
    if (!bitmap || !m_animationSet)
        return;
    if (bitmap->GetDepth() != 24) {
        // The limit is checked for the 24-bit size, before the copy is allocated.
        if (!BM_System::FitsSizeLimit(bitmap->GetWidth(), bitmap->GetHeight(), 24))
            return;
        auto rgb = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(bitmap->GetWidth(), bitmap->GetHeight());
        if (!BM_Util::Convert(*rgb, *bitmap))
            return;
        bitmap = std::move(rgb);
    }
    DC_ImportImageCommand command(
        m_animationSet, m_notify, m_iterator, new BM_QYRBitmap(bitmap.release()), m_mode, m_scene);
    UT_Command* inverse = command.Execute();
    // An import without an inverse leaves the iterator in place, so the next page takes the same
    // frame.
    if (!inverse)
        return;
    m_imported = true;
    m_animationSet->GetUndoRedoManager()->AddUndo(inverse, UT_LoadString(UT_String("IDS_IMPORT_IMAGE"), "DS_Strings"));
    m_iterator.NextFrameUnbounded();
}

void DC_TWAINAcquireImageCommandCreator::End()
{
    if (!m_animationSet)
        return;
    UT_UndoRedoManager* undo = m_animationSet->GetUndoRedoManager();
    if (m_imported)
        undo->CloseUndoMark(UT_LoadString(UT_String("IDS_IMPORT_IMAGE"), "DS_Strings"));
    else
        undo->CancelUndoMark();
}
