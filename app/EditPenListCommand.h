#pragma once

#include "AS_DopeSheetId.h"
#include "CPenStyle.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

class CPenStyleEditorIntr;
class CPenStyleList;

// Adds a preset to the project's pen list or removes one, telling the
// pen-style editor where the change happened. Executing returns the
// command that takes the change back.
class EditPenListCommand : public UT_Command
{
public:
    enum enCommandListType : int
    {
        kAdd = 0,
        kRemove = 1,
    };

    // Adding: `index` -1 appends. Removing: the preset equal to `pen` goes;
    // `index` is not used.
    EditPenListCommand(const CPenStyle& pen, CPenStyleList* list, CPenStyleEditorIntr* editor, enCommandListType kind,
        int index, const AS_DopeSheetId& scene);

    // A pen the list no longer holds, or an add position outside the list,
    // changes nothing and gives no reverse.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    UT_Command* Add();
    UT_Command* Remove();

    CPenStyle m_pen;
    CPenStyleList* m_list;
    CPenStyleEditorIntr* m_editor;
    enCommandListType m_kind;
    int m_index;
    GUT_CommandContext m_context;
};
