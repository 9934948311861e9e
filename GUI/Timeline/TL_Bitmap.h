#pragma once

#include "TL_BitmapImplementation.h"

#include <memory>

// The kit's image handle. It owns its implementation, which a window's
// implementation makes (TL_BasicWindowImplementation::CreateBitmapImplementation).
class TL_Bitmap
{
public:
    TL_Bitmap() = default;
    explicit TL_Bitmap(TL_BitmapImplementation* implementation);
    TL_Bitmap(const TL_Bitmap&) = delete;
    TL_Bitmap& operator=(const TL_Bitmap&) = delete;
    virtual ~TL_Bitmap();

    virtual TL_BitmapImplementation* GetImplementation() const;
    // Deletes the implementation it replaces (unless it is the same one).
    virtual void SetImplementation(TL_BitmapImplementation* implementation);

    // 0 without an implementation.
    int GetWidth() const;
    int GetHeight() const;

private:
    std::unique_ptr<TL_BitmapImplementation> m_implementation;
};
