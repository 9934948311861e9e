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
    const size_t sourceCount = source->GetColorCount();
    const size_t count = GetColorCount();
    if (sourceCount == count) {
        for (size_t i = 0; i < count; ++i)
            (*function)(CM_StylizedColor {source->GetColorAt(i), style}, CM_StylizedColor {GetColorAt(i), style});
        return;
    }
    // The copy and the palette went apart (a snapshot that kept fewer
    // colours, a colour added meanwhile): pair the entries by colour id, and
    // leave alone what only one of them holds.
    if (sourceCount < count) {
        for (size_t i = 0; i < sourceCount; ++i) {
            const CM_BaseColorObj* from = source->GetColorAt(i);
            if (const CM_BaseColorObj* to = GetColor(from->GetColorId()))
                (*function)(CM_StylizedColor {from, style}, CM_StylizedColor {to, style});
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const CM_BaseColorObj* to = GetColorAt(i);
            if (const CM_BaseColorObj* from = source->GetColor(to->GetColorId()))
                (*function)(CM_StylizedColor {from, style}, CM_StylizedColor {to, style});
        }
    }
}

template void CM_Palette::Tint<CM_TintBlendFunc>(const CM_Palette*, CM_TintBlendFunc*);
template void CM_Palette::Tint<CM_TintOffsetFunc>(const CM_Palette*, CM_TintOffsetFunc*);
