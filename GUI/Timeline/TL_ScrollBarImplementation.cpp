/*
 * Holds only the destructor of the abstract scroll bar interface.
 */
#include "TL_ScrollBarImplementation.h"

TL_ScrollBarImplementation::~TL_ScrollBarImplementation() = default;
