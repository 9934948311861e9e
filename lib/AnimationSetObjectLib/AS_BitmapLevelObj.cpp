/*
 * Implements a drawing level whose common data is of the bitmap kind. Building and duplicating
 * create new common data, while cloning hands the existing data to the new level; both copies
 * start from this level's element peg animation. Drawing measures the content box at the frame,
 * may shrink the model matrix to suit the window, and leaves the rest to the base class.
 */
#include "AS_BitmapLevelObj.h"

#include "AS_DrawingLevelCopies.h"
#include "CGraphicOps.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

template <> const uint16_t CPersistentType<AS_BitmapLevelObj>::s_id = DB_ClassId::AS_BitmapLevelObj;
static CPersistentType<AS_BitmapLevelObj> s_bitmapLevelType(DB_ClassName::AS_BitmapLevelObj);

AS_BitmapLevelObj::AS_BitmapLevelObj()
    : AS_DrawingLevelObj(nullptr, DopeSheetLevelId(), kBitmapDrawingLevel)
{ }

AS_BitmapLevelObj::AS_BitmapLevelObj(
    DopeSheetLevelId id, AS_CommonBitmapDrawingLevel* common, const AS_CommonPegLevel* source)
    : AS_DrawingLevelObj(common, id, kBitmapDrawingLevel, source)
{ }

AS_BitmapLevelObj* AS_BitmapLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_BitmapLevelObj(id, new AS_CommonBitmapDrawingLevel(name, AS_CommonLevelId(id)));
}

AS_ClonableLevel* AS_BitmapLevelObj::Clone(const DopeSheetLevelId& id, bool withCells)
{
    // The cast is unchecked, so the common level must be of the kind IsOwnCommonKind accepts.
    auto* common = static_cast<AS_CommonBitmapDrawingLevel*>(GetCommonDrawingLevel());
    return AS_FinishClone(*this, new AS_BitmapLevelObj(id, common, GetCommonPegLevel()), withCells);
}

AS_ClonableLevel* AS_BitmapLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    auto* common = new AS_CommonBitmapDrawingLevel(name, AS_CommonLevelId(id));
    return AS_FinishDuplicate(*this, new AS_BitmapLevelObj(id, common, GetCommonPegLevel()), withContent);
}

GR_Box2d AS_BitmapLevelObj::GetBBox(int frame) const
{
    return AS_ShownContentBox(*this, frame);
}

double AS_BitmapLevelObj::FitToViewScale(double boxWidth, double boxHeight, double windowWidth, double windowHeight)
{
    // Also keeps the divisions below from a zero divisor.
    if (boxWidth <= 0.0 || boxHeight <= 0.0 || windowWidth <= 0.0 || windowHeight <= 0.0)
        return 1.0;
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration object the scaling stays on.
    if (config && !config->GetConfig(UT_ConfigKey::kScaleBitmapLevelsToView))
        return 1.0;
    if (windowWidth / windowHeight <= boxWidth / boxHeight)
        return 1.0;
    // The box's aspect ratio over the window's, so below 1 here: a 400 by 300 box in a 1600 by 900
    // window gives 0.75.
    return windowHeight * boxWidth / (windowWidth * boxHeight);
}

void AS_BitmapLevelObj::Draw(CGraphicOps& ops, int frame)
{
    // A copy, put back at the end so that the scale does not reach whatever is drawn next.
    const VS_Matrix saved = ops.GetModelMatrix();
    const GR_Box2d box = GetBBox(frame);
    const UT_Rect& window = ops.GetWindowCoord();
    const double scale = FitToViewScale(
        box.GetWidth(), box.GetHeight(), double(window.right) - window.left, double(window.bottom) - window.top);
    if (scale != 1.0)
        ops.TransformModel(GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale)));
    AS_DrawingLevelObj::Draw(ops, frame);
    ops.SetModelMatrix(saved);
}

bool AS_BitmapLevelObj::IsOwnCommonKind(const AS_CommonLevel* common) const
{
    return dynamic_cast<const AS_CommonBitmapDrawingLevel*>(common) != nullptr;
}
