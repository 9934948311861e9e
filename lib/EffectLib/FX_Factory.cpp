/*
 * Maps kind numbers to newly allocated effects and holds no state of its own, so one shared
 * instance can serve every caller.
 */
#include "FX_Factory.h"

#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"

FX_Factory& FX_Factory::GetInstance()
{
    static FX_Factory factory;
    return factory;
}

FX_Base* FX_Factory::BuildEffect(int kind) const
{
    switch (kind) {
    case kColorTransform:
        return new FX_ColorTransform;
    case kClipMask:
        return new FX_ClipEffect;
    case kDropShadow:
        return new FX_DropShadow;
    default:
        return nullptr;
    }
}
