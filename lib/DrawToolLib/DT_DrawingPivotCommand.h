#pragma once

#include "AS_DrawingKey.h"
#include "GR_Point2d.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"
#include "UT_String.h"

// Sets or clears the pivot point of one vector drawing.
class DT_DrawingPivotCommand : public UT_Command
{
public:
    DT_DrawingPivotCommand(const AS_DopeSheetId& scene, AS_DrawingKey& key, bool hasPivot, GR_Point2d pivot);

    // The reverse command; when the drawing is gone, nothing is changed and
    // null is returned as a change that changed nothing.
    UT_Command* Execute() override;
    // The pivot point, two doubles.
    uint32_t GetSize() override { return 16; }
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const;

private:
    GUT_CommandContext m_context;
    AS_DrawingKey m_key;
    bool m_hasPivot;
    GR_Point2d m_pivot;
};
