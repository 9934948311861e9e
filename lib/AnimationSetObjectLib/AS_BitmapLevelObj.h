#pragma once

#include "AS_CommonBitmapDrawingLevel.h"
#include "AS_DrawingLevelObj.h"

// A level of bitmap drawings.
class AS_BitmapLevelObj : public AS_DrawingLevelObj
{
public:
    // For loading.
    AS_BitmapLevelObj();
    AS_BitmapLevelObj(
        DopeSheetLevelId id, AS_CommonBitmapDrawingLevel* common, const AS_CommonPegLevel* source = nullptr);

    static AS_BitmapLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    bool IsClonable() const override { return true; }
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsDuplicatable() const override { return true; }
    GR_Box2d GetBBox(int frame) const override;
    // A view relatively wider than the image shows it at the view's height.
    void Draw(CGraphicOps& ops, int frame) override;

    // The uniform scale that fits a box into the height of a window, or 1
    // when the window is not relatively wider than the box.
    static double FitToViewScale(double boxWidth, double boxHeight, double windowWidth, double windowHeight);

protected:
    bool IsOwnCommonKind(const AS_CommonLevel* common) const override;
};
