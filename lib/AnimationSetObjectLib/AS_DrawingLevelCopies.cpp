/*
 * Completes clones and duplicates that the caller has already constructed, and finds the box of
 * what a frame shows. A duplicate is a completed clone that then gets the source's root folder
 * and, with content, its own copies of the drawings.
 */
#include "AS_DrawingLevelCopies.h"

#include "GR_Box2d.h"
#include "GR_DrawingObj.h"

AS_DrawingLevelObj* AS_FinishClone(AS_DrawingLevelObj& source, AS_DrawingLevelObj* clone, bool withCells)
{
    clone->SetColorContext(source.GetPalettes(), source.GetDopeSheetId());
    source.CloneCore(clone);
    if (withCells)
        source.CloneData(clone);
    return clone;
}

AS_DrawingLevelObj* AS_FinishDuplicate(AS_DrawingLevelObj& source, AS_DrawingLevelObj* duplicate, bool withContent)
{
    AS_FinishClone(source, duplicate, withContent);
    duplicate->SetRootDir(source.GetRootDir());
    if (withContent)
        duplicate->GetCommonDrawingLevel()->CloneDrawings(source.GetCommonDrawingLevel());
    return duplicate;
}

GR_Box2d AS_ShownContentBox(const AS_DrawingLevelObj& level, int frame)
{
    // Tested before the cast to unsigned, which would turn -1 into a huge frame number.
    if (frame < 0)
        return GR_Box2d();
    // An empty cell shows nothing: no drawing to look up.
    const DopeSheetDrawingId id = level.GetCellDrawingId(unsigned(frame));
    if (id == -1)
        return GR_Box2d();
    AS_CommonDrawingLevel* common = level.GetCommonDrawingLevel();
    AS_DopeSheetDrawingObj* drawing = common ? common->GetDrawing(id) : nullptr;
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    return content ? content->GetWorldBBox() : GR_Box2d();
}
