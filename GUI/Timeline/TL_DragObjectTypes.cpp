/*
 * Defines the virtual destructor, so that lists can be deleted through this base.
 */
#include "TL_DragObjectTypes.h"

TL_DragObjectTypes::~TL_DragObjectTypes() = default;
