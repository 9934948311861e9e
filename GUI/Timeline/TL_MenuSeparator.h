#pragma once

#include "TL_MenuItem.h"

// A separator line; every menu may add the one shared instance.
class TL_MenuSeparator : public TL_MenuItem
{
public:
    ~TL_MenuSeparator() override;
    static const TL_MenuSeparator& GetGlobalInstance();
};
