/*
 * Places one image as a new drawing in a new cell of a bitmap level. Execute takes the bitmap it
 * was given or loads the file, makes the cell and drawing, and hands the bitmap to the drawing. It
 * records the drawing's id in a selection, from which the returned command removes cell and
 * drawing again.
 */
#include "DC_ImportImageCommand.h"

#include "AS_BitmapLevelObj.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetObservable.h"
#include "BM_QYRBitmap.h"
#include "DC_CellLevels.h"
#include "DC_CreateCellsCommand.h"
#include "DC_DrawingSelection.h"
#include "GR_BitmapDrawingObj.h"

#include <memory>

DC_ImportImageCommand::DC_ImportImageCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const PL_FileSpec& file, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_file(file)
    , m_bitmap(nullptr)
    , m_iterator(iterator)
    , m_mode(mode)
{ }

DC_ImportImageCommand::DC_ImportImageCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    BM_QYRBitmap* bitmap, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_bitmap(bitmap)
    , m_iterator(iterator)
    , m_mode(mode)
{ }

DC_ImportImageCommand::~DC_ImportImageCommand()
{
    delete m_bitmap;
}

UT_Command* DC_ImportImageCommand::Execute()
{
    // Any other kind of level is left as it is.
    auto* level = dynamic_cast<AS_BitmapLevelObj*>(m_iterator.GetCurrentLevelPtr());
    const int32_t frame = m_iterator.GetCurrentFrame();
    if (!level || frame < 0)
        return NothingChanged();
    // Ownership leaves the member here, so the destructor cannot free a bitmap that the drawing
    // has taken over. On the early return above, the member still holds it and the destructor
    // frees it.
    std::unique_ptr<BM_QYRBitmap> bitmap(m_bitmap);
    m_bitmap = nullptr;
    if (!bitmap) {
        bitmap = std::make_unique<BM_QYRBitmap>();
        bool loaded = false;
        // An exception from the loader counts as a failed load. Loading comes before the level is
        // touched, so failure leaves no empty cell behind.
        try {
            loaded = bitmap->Load(m_file, false, false, UT_String());
        } catch (...) {
            loaded = false;
        }
        if (!loaded)
            return NothingChanged();
    }

    level->CreateCells(frame, true, 1);
    const DopeSheetDrawingId id = level->CreateDrawing();
    DC_DrawingSelection drawings;
    drawings.AddDrawing(m_iterator, int32_t(id));
    level->SetCellDrawingId(id, unsigned(frame), 1);
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
    drawing->DeleteDrawing();
    drawing->SetDrawingObj(new GR_BitmapDrawingObj(bitmap.release()));

    if (m_notify)
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_iterator);
    // The reverse gets a selection of exactly the new cell, even if m_iterator's own selection
    // spans more.
    AS_CellIterator cell(m_iterator);
    cell.SetSelection(frame, m_iterator.GetCurrentVisIdx(), frame, m_iterator.GetCurrentVisIdx());
    cell.SetCurrentPos(frame, m_iterator.GetCurrentVisIdx());
    return DC_CreateRemoveCellsAndDrawingsCommand(
        m_animationSet, true, cell, DC_Reversed(m_mode), drawings, GetSceneId());
}

void DC_ImportImageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}
