#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "GR_Vector2d.h"
#include "UT_Id.h"

#include <map>
#include <utility>

class CGraphicOps;
class TB_TemplateNode;
class TB_ZarvexTemplate;
class UT_Rect;
struct GR_Box2d;

// Brings a library template into the current scene at the current cell as a
// merge into the drawings there, shifting repeated imports of one template
// at one frame so that they do not land on top of each other.
class DC_ImportAndMergeTemplateCommand : public DC_Command
{
public:
    // The view rectangle (device coordinates), the content's box (model
    // coordinates) and the graphic context are the caller's and must outlive
    // the command.
    DC_ImportAndMergeTemplateCommand(TB_TemplateNode* node, CAnimationSetObj* set, const AS_DopeSheetId& scene,
        const AS_CellIterator& iterator, bool notify, const UT_Rect& viewRect, const GR_Box2d& contentBox,
        CGraphicOps* ops);

    // The offset of this import: none for the first import of the template
    // at the frame, else stepped on from the last one.
    void CalcOffset();
    const GR_Vector2d& GetOffset() const { return m_offset; }
    // The inverse of the drop, or null.
    UT_Command* Execute() override;
    void RestoreContext() override;

    // The last offset used, by template and frame, for the whole run.
    static std::map<std::pair<UT_Id, int>, GR_Vector2d> m_offsetMap;

private:
    GR_Vector2d m_offset;
    TB_ZarvexTemplate* m_template;
    AS_CellIterator m_iterator;
    const UT_Rect* m_viewRect;
    const GR_Box2d* m_contentBox;
    CGraphicOps* m_ops;
};
