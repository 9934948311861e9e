#pragma once

#include "CM_Rgba.h"

// One favourite-colour slot (colour pot) of the colour editor; the colour
// panels implement it.
class CM_FavoriteColorBase
{
public:
    virtual ~CM_FavoriteColorBase() = default;
    virtual void InitColor(const CM_Rgba& colour) = 0;
    virtual CM_Rgba GetColor() const = 0;
    virtual void Activated() = 0;
};
