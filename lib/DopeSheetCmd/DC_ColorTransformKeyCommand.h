#pragma once

#include "DC_ColorTransformFunctions.h"
#include "DopeSheetLevelId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;
class FX_ColorTransform;
class SPO_SettingsMgr;

// What adding and removing a key of an effect level's colour transform
// share: the level is looked up by id in the current scene each time, and
// the undo puts the eight functions back exactly as they were, so keys that
// were there before stay and removed keys come back with their own values.
class DC_ColorTransformKeyCommand : public UT_Command
{
public:
    ~DC_ColorTransformKeyCommand() override;
    DC_ColorTransformKeyCommand(const DC_ColorTransformKeyCommand&) = delete;
    DC_ColorTransformKeyCommand& operator=(const DC_ColorTransformKeyCommand&) = delete;

    // Makes the change, tells the settings' observers and sends an effect
    // notice naming the level. Returns the command that undoes it; null,
    // changing nothing, when the current scene has no colour-transform
    // effect level of that id.
    UT_Command* Execute() override;
    void RestoreContext() override;

    int GetFrame() const { return m_frame; }
    bool RestoresFunctions() const { return m_restoresFunctions; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

protected:
    // `frame` is a frame of the effect's animation: the scene frame minus
    // the effect level's start frame.
    DC_ColorTransformKeyCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame,
        const AS_DopeSheetId& scene);
    // Executing gives the colour transform copies of `functions` (its
    // functions from before the change this undoes) instead.
    DC_ColorTransformKeyCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame,
        const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions);

    // The undo, holding the colour transform's functions as they are now;
    // null when the current scene has no such transform.
    std::unique_ptr<DC_ColorTransformKeyCommand> BuildReverse() const;

private:
    virtual void ChangeKey(FX_ColorTransform& transform, int frame) const = 0;
    virtual std::unique_ptr<DC_ColorTransformKeyCommand> MakeReverse(CAnimationSetObj* set, SPO_SettingsMgr* settings,
        DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
        DC_ColorTransformFunctions functions) const = 0;

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    GUT_CommandContext m_context;
    int32_t m_frame;
    SPO_SettingsMgr* m_settings;
    DC_ColorTransformFunctions m_functions;
    bool m_restoresFunctions = false;
};
