#pragma once

class FX_Base;

// Makes effects from their kind.
class FX_Factory
{
public:
    // The kinds the factory builds from. Not the effect types the
    // compositor switches on (FX_Base::EffectType).
    enum FXType : int
    {
        kColorTransform = 6,
        kClipMask = 7,
        kDropShadow = 8
    };

    // The one factory, made on first use and kept until the process exits.
    static FX_Factory& GetInstance();

    // A new effect of the kind, owned by the caller; null for any other kind.
    FX_Base* BuildEffect(int kind) const;

private:
    FX_Factory() = default;
};
