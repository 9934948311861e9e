#pragma once

#include "DC_InteractiveCommand.h"

class AS_EffectLevel;
class FX_DropShadow;
struct GR_Point2d;
struct GR_Vector2d;

// The drop-shadow tool's drag: the shadow's two axes and origin set live,
// recorded at button up as one change of all the shadow's values.
class DC_InteractiveShadowCommand : public DC_InteractiveCommand
{
public:
    DC_InteractiveShadowCommand(SPO_SettingsMgr* settings, AS_EffectLevel* level);
    // A drag still running puts the shadow back as it was at button down.
    ~DC_InteractiveShadowCommand() override;

    AS_EffectLevel* GetLevelObj() const { return m_level; }
    void SetSelectedHandle(int handle) override { m_selectedHandle = handle; }
    int GetSelectedHandle() const { return m_selectedHandle; }
    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    // Absolute values, which the tool computes from the pointer.
    void Transform(const GR_Vector2d& firstAxis, const GR_Vector2d& secondAxis, const GR_Point2d& origin);
    void Finalize(SP_ToolContext& context) override;

private:
    FX_DropShadow* Shadow() const;
    void PutBack(FX_DropShadow& shadow) const;

    int32_t m_selectedHandle = -1;
    AS_EffectLevel* m_level;
    // First axis x, y, second axis x, y, origin x, y.
    double m_start[6] = {};
};
