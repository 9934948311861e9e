#pragma once

#include "DC_ColorTransformFunctions.h"
#include "DopeSheetLevelId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;
class DC_DeleteColorTransformPointCommand;
class SPO_SettingsMgr;

// Adds a key at one frame of the effect's animation to each of the eight
// functions of an effect level's colour transform that has none there,
// holding the function's value at that frame.
class DC_AddColorTransformPointCommand : public UT_Command
{
public:
    // `frame` is a frame of the effect's animation: the scene frame minus
    // the effect level's start frame.
    DC_AddColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene);
    // The undo of deleting a key: executing gives the colour transform copies
    // of `functions` (its functions from before that change) instead.
    DC_AddColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions);
    ~DC_AddColorTransformPointCommand() override;
    DC_AddColorTransformPointCommand(const DC_AddColorTransformPointCommand&) = delete;
    DC_AddColorTransformPointCommand& operator=(const DC_AddColorTransformPointCommand&) = delete;

    // Makes the change, tells the settings' observers and sends an effect
    // notice naming the level. Returns the command that undoes it; null,
    // changing nothing, when the current scene has no colour-transform
    // effect level of that id.
    UT_Command* Execute() override;
    void RestoreContext() override;

    // The undo, built from the colour transform as it is now: it puts these
    // eight functions back exactly, so keys that were there before stay and
    // removed keys come back with their own values.
    std::unique_ptr<DC_DeleteColorTransformPointCommand> GetReverseCommand() const;

    int GetFrame() const { return m_frame; }
    bool RestoresFunctions() const { return m_restoresFunctions; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    GUT_CommandContext m_context;
    int32_t m_frame;
    SPO_SettingsMgr* m_settings;
    DC_ColorTransformFunctions m_functions;
    bool m_restoresFunctions = false;
};
