/*
 * Implements drawing levels whose content is vector drawings, held in an
 * AS_CommonVectorDrawingLevel that several levels can share. Clone passes the existing shared
 * object to the new level, while BuildLevel and Duplicate create a fresh one. The two pivot
 * methods work on single drawings: one writes the level's pivot into a drawing that has none, the
 * other reads a drawing's own.
 */
#include "AS_VectorGraphicLevelObj.h"

#include "AS_DrawingLevelCopies.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "GR_Box2d.h"
#include "GR_VectorDrawingObj.h"

template <> const uint16_t CPersistentType<AS_VectorGraphicLevelObj>::s_id = DB_ClassId::AS_VectorGraphicLevelObj;
static CPersistentType<AS_VectorGraphicLevelObj> s_vectorLevelType(DB_ClassName::AS_VectorGraphicLevelObj);

AS_VectorGraphicLevelObj::AS_VectorGraphicLevelObj()
    : AS_DrawingLevelObj(nullptr, DopeSheetLevelId(), kVectorDrawingLevel)
{ }

AS_VectorGraphicLevelObj::AS_VectorGraphicLevelObj(
    DopeSheetLevelId id, AS_CommonVectorDrawingLevel* common, const AS_CommonPegLevel* source)
    : AS_DrawingLevelObj(common, id, kVectorDrawingLevel, source)
{ }

AS_VectorGraphicLevelObj* AS_VectorGraphicLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_VectorGraphicLevelObj(id, new AS_CommonVectorDrawingLevel(name, AS_CommonLevelId(id)));
}

AS_ClonableLevel* AS_VectorGraphicLevelObj::Clone(const DopeSheetLevelId& id, bool withCells)
{
    // The unchecked cast relies on this level's shared data being of the kind IsOwnCommonKind
    // accepts.
    auto* common = static_cast<AS_CommonVectorDrawingLevel*>(GetCommonDrawingLevel());
    return AS_FinishClone(*this, new AS_VectorGraphicLevelObj(id, common, GetCommonPegLevel()), withCells);
}

AS_ClonableLevel* AS_VectorGraphicLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    auto* common = new AS_CommonVectorDrawingLevel(name, AS_CommonLevelId(id));
    return AS_FinishDuplicate(*this, new AS_VectorGraphicLevelObj(id, common, GetCommonPegLevel()), withContent);
}

GR_Box2d AS_VectorGraphicLevelObj::GetBBox(int frame) const
{
    return AS_ShownContentBox(*this, frame);
}

void AS_VectorGraphicLevelObj::CopyPivotToDrawing(GR_DrawingObj* content)
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(content);
    // Null or non-vector content ends here, and a pivot the drawing already has is kept.
    if (!drawing || drawing->HasPivot())
        return;
    drawing->SetPivot(GetPivotPoint().GetX(), GetPivotPoint().GetY());
}

bool AS_VectorGraphicLevelObj::GetDrawingPivotAt(int frame, C3DPoint& pivot)
{
    // Must precede the unsigned cast, which would turn frame -1 into 4294967295.
    if (frame < 0)
        return false;
    AS_DopeSheetDrawingObj* cell = GetDrawing(static_cast<unsigned>(frame));
    if (!cell)
        return false;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    if (!drawing || !drawing->HasPivot())
        return false;
    // Reached only on success, so a false return leaves the caller's pivot untouched.
    pivot = C3DPoint(drawing->GetPivotX(), drawing->GetPivotY(), 0.0);
    return true;
}

bool AS_VectorGraphicLevelObj::IsOwnCommonKind(const AS_CommonLevel* common) const
{
    // A null pointer also yields false.
    return dynamic_cast<const AS_CommonVectorDrawingLevel*>(common) != nullptr;
}
