#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "UT_Rect.h"
#include "UT_String.h"

class CGraphicOps;
class DT_Selection;
class TB_CatalogNode;
class TB_LeftTreeCtrlIntr;
class TB_RightListCtrlIntr;

// Makes a new template item in a catalogue from the strokes selected in the
// current drawing, centred on the view; the scene is not changed. Its
// reverse deletes the item again.
class DC_NewTemplateFromSelectionCommand : public DC_Command
{
public:
    // The selection, graphic context, catalogue and views are the caller's
    // and must outlive the command; the view rectangle is in device
    // coordinates.
    DC_NewTemplateFromSelectionCommand(CAnimationSetObj* set, const AS_DopeSheetId& scene, bool notify,
        TB_CatalogNode* catalogue, const DT_Selection& selection, CGraphicOps* ops, const AS_CellIterator& iterator,
        const UT_String& name, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, const UT_Rect& viewRect);

    // Null without selected strokes or a vector drawing at the current cell.
    UT_Command* Execute() override;

private:
    AS_CellIterator m_iterator;
    const DT_Selection* m_selection;
    CGraphicOps* m_ops;
    TB_CatalogNode* m_catalogue;
    UT_String m_name;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
    UT_Rect m_viewRect;
};
