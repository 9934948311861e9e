#pragma once

#include "AS_CommonVectorDrawingLevel.h"
#include "AS_DrawingLevelObj.h"

// A level of vector drawings.
class AS_VectorGraphicLevelObj : public AS_DrawingLevelObj
{
public:
    // For loading.
    AS_VectorGraphicLevelObj();
    AS_VectorGraphicLevelObj(
        DopeSheetLevelId id, AS_CommonVectorDrawingLevel* common, const AS_CommonPegLevel* source = nullptr);

    // New shared data named `name` with the level id as its own, and the
    // first level on it.
    static AS_VectorGraphicLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    // Another level on the same drawings, with a copy of the animation.
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    bool IsClonable() const override { return true; }
    // New drawings of its own; with content, copies of every drawing, cell
    // and point.
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsDuplicatable() const override { return true; }
    // The world box of the drawing shown; empty without one.
    GR_Box2d GetBBox(int frame) const override;
    bool CanBuildDisplayList() const override { return true; }
    // Content without a pivot takes the element's.
    void CopyPivotToDrawing(GR_DrawingObj* content) override;
    // The pivot of the drawing exposed at the frame, when it has one set.
    bool GetDrawingPivotAt(int frame, C3DPoint& pivot) override;

protected:
    bool IsOwnCommonKind(const AS_CommonLevel* common) const override;
};
