/*
 * Creates the shared separator on the first call and returns that same object afterwards.
 */
#include "TL_MenuSeparator.h"

TL_MenuSeparator::~TL_MenuSeparator() = default;

const TL_MenuSeparator& TL_MenuSeparator::GetGlobalInstance()
{
    static const TL_MenuSeparator s_separator;
    return s_separator;
}
