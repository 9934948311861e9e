#include "CM_BaseColorObj.h"
#include "CM_Palette.h"
#include "CM_Tint.h"

template <class Function> void CM_Palette::Tint(const CM_Palette* source, Function* function)
{
    if (!source || !function)
        return;
    // The source's style serves both sides: the copy was taken from this
    // palette, so the styles are the same.
    const CM_StyleId style = source->GetCurrentStyleId();
    PairColorsWith(*source, [&](const CM_BaseColorObj& from, CM_BaseColorObj& to) {
        (*function)(CM_StylizedColor {&from, style}, CM_StylizedColor {&to, style});
    });
}

template void CM_Palette::Tint<CM_TintBlendFunc>(const CM_Palette*, CM_TintBlendFunc*);
template void CM_Palette::Tint<CM_TintOffsetFunc>(const CM_Palette*, CM_TintOffsetFunc*);
