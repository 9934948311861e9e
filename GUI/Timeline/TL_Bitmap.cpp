/*
 * Holds one platform image, deletes it with the handle, and reports a size of 0 by 0 while there
 * is none.
 */
#include "TL_Bitmap.h"

TL_Bitmap::TL_Bitmap(TL_BitmapImplementation* implementation)
    : m_implementation(implementation)
{ }

TL_Bitmap::~TL_Bitmap() = default;

TL_BitmapImplementation* TL_Bitmap::GetImplementation() const
{
    return m_implementation.get();
}

void TL_Bitmap::SetImplementation(TL_BitmapImplementation* implementation)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and leave it
    // dangling.
    if (implementation != m_implementation.get())
        m_implementation.reset(implementation);
}

int TL_Bitmap::GetWidth() const
{
    return m_implementation ? m_implementation->GetWidth() : 0;
}

int TL_Bitmap::GetHeight() const
{
    return m_implementation ? m_implementation->GetHeight() : 0;
}
