/*
 * Defines the destructor for deleting platform buttons through this class.
 */
#include "TL_ButtonImplementation.h"

TL_ButtonImplementation::~TL_ButtonImplementation() = default;
