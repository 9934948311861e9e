/*
 * Defines the virtual destructor through which platform images are deleted.
 */
#include "TL_BitmapImplementation.h"

TL_BitmapImplementation::~TL_BitmapImplementation() = default;
