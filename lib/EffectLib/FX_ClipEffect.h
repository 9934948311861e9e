#pragma once

#include "FX_Base.h"

// Clips the levels below it to a mask: the first shown vector drawing of the
// parameter group below the effect level. It has no fields of its own.
class FX_ClipEffect : public FX_Base
{
public:
    FX_ClipEffect() = default;

    void Load(CPersistentStore&) override { }
    void Store(CPersistentStore&) const override { }

    // The one parameter level: the mask group.
    std::vector<UT_String> GetParamList() override;
    void Draw(CGraphicOps&, int) override { }
    void Apply(CGraphicOps&, int) override { }
    bool IsComposite() override { return true; }
    UT_String GetEffectName() override { return GetStaticEffectName(); }
    bool IsEffectDynamic() override { return false; }
    int32_t GetEffectType() override { return kClipMaskEffect; }
    bool IsClonable() const override { return false; }

    // The effect's name without an effect at hand.
    static UT_String GetStaticEffectName();
};
