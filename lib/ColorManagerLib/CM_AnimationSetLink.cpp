/*
 * Holds one provider callback for the whole program and asks it afresh at every lookup, so no
 * animation set pointer is cached here.
 */
#include "CM_AnimationSetLink.h"

namespace {
CM_AnimationSetProvider s_provider = nullptr;
}

CM_AnimationSetProvider CM_SetAnimationSetProvider(CM_AnimationSetProvider provider)
{
    const CM_AnimationSetProvider previous = s_provider;
    s_provider = provider;
    return previous;
}

CM_AnimationSetLink* CM_CurrentAnimationSet()
{
    return s_provider ? s_provider() : nullptr;
}
