#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <optional>
#include <vector>

class CLipSyncProgressCallBack;

// The lip-sync commands on the clip of the sound level at a cell iterator's
// current cell. Each tells the views (lip-sync changed) only when its notify
// flag is set and reports "nothing changed" without a sound level or a clip
// at the current frame.

// Shows a clip's lip-sync (with a progress callback; the shapes are
// computed when the clip has none yet) or hides it (without one). The
// reverse puts the display back as it was, so undoing a hide shows again.
class DC_ShowHideLipSyncCommand : public DC_Command
{
public:
    DC_ShowHideLipSyncCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        CLipSyncProgressCallBack* progress, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override { return 96; }
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    CLipSyncProgressCallBack* m_progress;
    // Set on a reverse: the display mode to put back, without computing.
    std::optional<bool> m_restoreShown;
};

// Names one lip-sync frame; the reverse gives back the old name.
class DC_SetLipSyncNameCommand : public DC_Command
{
public:
    DC_SetLipSyncNameCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const UT_String& oldName, const UT_String& newName, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    UT_String m_oldName;
    UT_String m_newName;
};

// Sets the mouth shape of one lip-sync frame, optionally marking the clip's
// lip-sync valid; the reverse gives back the shape and validity recorded at
// construction.
class DC_SetLipSyncUserInfoCommand : public DC_Command
{
public:
    DC_SetLipSyncUserInfoCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, int shape,
        bool validate, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override { return 4; }
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    int m_oldShape;
    int m_shape;
    bool m_wasValid;
    bool m_validate;
};

// Runs the lip-sync recogniser over a clip; its reverse puts back every
// frame's shape and name and the clip's validity recorded before.
class DC_RecomputeLipSyncCommand : public DC_Command
{
public:
    DC_RecomputeLipSyncCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene, CLipSyncProgressCallBack* progress);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    bool m_compute = true;
    CLipSyncProgressCallBack* m_progress;
    std::vector<uint8_t> m_shapes;
    std::vector<UT_String> m_names;
    bool m_valid = false;
};
