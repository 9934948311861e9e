#pragma once

#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class CGraphicOps;

// The effect of an effect level: data only. The frame compositor and the
// scene renderer carry effects out by switching on GetEffectType(); the
// effect's own Draw and Apply do nothing.
class FX_Base : public CPersistentObjBase
{
public:
    // What the compositor and renderer switch on. Not the factory's kinds
    // (FX_Factory::FXType): the two numberings must not be mixed.
    enum EffectType : int32_t
    {
        kColorTransformEffect = 0,
        kClipMaskEffect = 2,
        kDropShadowEffect = 5
    };

    ~FX_Base() override = default;

    // The names of the effect's parameter levels.
    virtual std::vector<UT_String> GetParamList() = 0;
    virtual void Draw(CGraphicOps& ops, int frame) = 0;
    virtual void Apply(CGraphicOps& ops, int frame) = 0;
    virtual bool IsComposite() = 0;
    // Localised.
    virtual UT_String GetEffectName() = 0;
    // Whether the effect is animated over frames.
    virtual bool IsEffectDynamic() = 0;
    virtual void SetAllFunctionDuration(int) { }
    virtual int32_t GetEffectType() = 0;
    virtual int32_t Range() { return 0; }
    virtual bool IsKeyFrame(int) { return false; }
    virtual bool IsClonable() const = 0;
};

// The table of the effects' own texts.
inline constexpr const char* kEffectStringTable = "DC_Effect_Strings";
