/*
 * An undoable edit of one drawing's pivot: each run finds the drawing by its key, captures the
 * pivot it has, applies the stored one and returns a command holding the captured state, so
 * running that result swaps back.
 */
#include "DT_DrawingPivotCommand.h"

#include "AS_DopeSheetDrawingObj.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_VectorDrawingObj.h"
#include "UT_LoadString.h"

DT_DrawingPivotCommand::DT_DrawingPivotCommand(
    const AS_DopeSheetId& scene, AS_DrawingKey& key, bool hasPivot, GR_Point2d pivot)
    : m_context(scene)
    , m_key(key)
    , m_hasPivot(hasPivot)
    , m_pivot(pivot)
{ }

UT_Command* DT_DrawingPivotCommand::Execute()
{
    AS_DopeSheetDrawingObj* target = DT_FindDrawing(m_key, true);
    if (!target)
        return NothingChanged();
    GR_DrawingObj* content = target->GetDrawingObj();
    if (!content && target->GetCreator())
        content = target->CreateDrawing();
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(content);
    if (!drawing)
        return NothingChanged();
    // Built before the drawing is touched, since it must hold the old state. Without an old pivot
    // the flag is false, and the reverse clears the pivot whatever the coordinates.
    auto* reverse = new DT_DrawingPivotCommand(
        m_context.GetSceneId(), m_key, drawing->HasPivot(), GR_Point2d {drawing->GetPivotX(), drawing->GetPivotY()});
    drawing->SetDrawingModified(true);
    if (m_hasPivot)
        drawing->SetPivot(m_pivot.m_x, m_pivot.m_y);
    else
        drawing->ClearPivot();
    return reverse;
}

UT_String DT_DrawingPivotCommand::GetLabel() const
{
    return UT_LoadString(UT_String(u"IDS_DT_CHANGE_DRAWING_PIVOT"), "DT_Strings");
}
