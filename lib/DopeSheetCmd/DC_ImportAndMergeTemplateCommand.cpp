/*
 * Merges a template's drawings into the scene at the iterator's cell, moving repeated imports
 * apart. Execute first has CalcOffset choose an offset, hands it to the current drawing level,
 * then drops the template as a copy and returns the inverse of the drop. The offsets live in a
 * static map shared by the commands of this class, so a later command for the same template and
 * frame continues from where an earlier one stopped.
 */
#include "DC_ImportAndMergeTemplateCommand.h"

#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DC_ToolsLink.h"
#include "DD_DropMode.h"
#include "DD_FileDragAdapter.h"
#include "GR_Box2d.h"
#include "TB_ZarvexTemplate.h"

std::map<std::pair<UT_Id, int>, GR_Vector2d> DC_ImportAndMergeTemplateCommand::m_offsetMap;

// A node that is not a TB_ZarvexTemplate makes the cast give null; CalcOffset then returns early
// and Execute reports that nothing changed.
DC_ImportAndMergeTemplateCommand::DC_ImportAndMergeTemplateCommand(TB_TemplateNode* node, CAnimationSetObj* set,
    const AS_DopeSheetId& scene, const AS_CellIterator& iterator, bool notify, const UT_Rect& viewRect,
    const GR_Box2d& contentBox, CGraphicOps* ops)
    : DC_Command(set, notify, scene)
    , m_offset {0.0, 0.0}
    , m_template(dynamic_cast<TB_ZarvexTemplate*>(node))
    , m_iterator(iterator)
    , m_viewRect(&viewRect)
    , m_contentBox(&contentBox)
    , m_ops(ops)
{ }

void DC_ImportAndMergeTemplateCommand::CalcOffset()
{
    if (!m_template)
        return;
    const std::pair<UT_Id, int> key {m_template->GetGuid(), m_iterator.GetCurrentFrame()};
    const auto found = m_offsetMap.find(key);
    // The first import at this template and frame stays at {0, 0}, but it is still recorded, so
    // the second import finds an entry to step from.
    if (found == m_offsetMap.end()) {
        m_offset = GR_Vector2d {0.0, 0.0};
        m_offsetMap.emplace(key, m_offset);
        return;
    }
    // Without the tools link no new position can be worked out, so the last offset is used again
    // and the map stays unchanged.
    const DC_ToolsLink* tools = DC_ToolsLink::Get();
    if (!tools) {
        m_offset = found->second;
        return;
    }
    const GR_Point2d centre {(m_contentBox->m_min.m_x + m_contentBox->m_max.m_x) / 2,
        (m_contentBox->m_min.m_y + m_contentBox->m_max.m_y) / 2};
    GR_Vector2d offset {0.0, 0.0};
    const bool centred
        = tools->CalculateFinalPastePos(m_ops, centre, *m_viewRect, found->second, GR_Vector2d {0.0, 0.0}, offset);
    m_offset = offset;
    // A centred fallback does not become the base of the next step.
    if (!centred)
        found->second = offset;
}

UT_Command* DC_ImportAndMergeTemplateCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    if (!m_template || !scene || !scene->GetSPCompositionOrder())
        return NothingChanged();
    CalcOffset();
    DD_DropMode mode;
    mode.m_copy = true;
    mode.m_writeKind = DD_DropMode::kMergeDrawings;
    mode.m_eraseKind = 3;
    mode.m_link = false;
    mode.SetTemplateSource(m_template->GetGuid(), m_template->GetVersionId());
    // The cast gives null on other kinds of level, and the drop then goes ahead without an offset
    // being set.
    if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(m_iterator.GetCurrentLevelPtr()))
        level->SetDropOffset(m_offset);
    AS_SPCompositionOrder& order = *scene->GetSPCompositionOrder();
    std::unique_ptr<UT_Command> inverse = DD_FileDragAdapter::DropTemplateNode(m_template, *scene, order, mode, false,
        m_iterator.GetCurrentLevelIdx(AS_COVisIdx::kAllGroup), m_iterator.GetCurrentFrame(), false, m_animationSet,
        m_notify, nullptr);
    if (m_notify) {
        if (DC_ToolsLink* tools = DC_ToolsLink::Get())
            tools->ResetDrawingToolAndRefreshEditors();
    }
    return inverse.release();
}

void DC_ImportAndMergeTemplateCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}
