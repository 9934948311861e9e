#pragma once

#include "AS_DopeSheetId.h"
#include "CPenStyle.h"
#include "GUT_CommandContext.h"
#include "OB_PenStyleUpdateData.h"
#include "UT_Command.h"

class CPenStyleList;

// Renames or edits one preset of the project's pen list together with the
// current pen. Only the name (rename), or the maximum, effective minimum
// and smoothness (edit) travel: the pressure flag and the colour of the
// presets and of the current pen stay. Executing returns the command that
// takes the change back.
class PenStyleCommand : public UT_Command
{
public:
    enum enCommandPenType : int
    {
        kRename = 0,
        kEdit = 1,
    };

    // `index` -1 edits the current pen only. The list may be null (no
    // document): then only index -1 can be edited.
    PenStyleCommand(const CPenStyle& pen, CPenStyleList* list, enCommandPenType kind, int index,
        const AS_DopeSheetId& scene, OB_PenStyleUpdateData::Status status);

    // An index outside the list (it changed since the command was made)
    // changes nothing and gives no reverse.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    UT_Command* Rename();
    UT_Command* Edit();
    void Notify(int32_t kind) const;

    CPenStyle m_pen;
    CPenStyleList* m_list;
    enCommandPenType m_kind;
    int m_index;
    GUT_CommandContext m_context;
    OB_PenStyleUpdateData::Status m_status;
};
