/*
 * Defines the virtual destructor, so that drags can be deleted through this base.
 */
#include "TL_DragObject.h"

TL_DragObject::~TL_DragObject() = default;
