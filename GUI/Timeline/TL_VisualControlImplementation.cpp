/*
 * Defines the virtual destructor through which back-end widgets can be deleted.
 */
#include "TL_VisualControlImplementation.h"

TL_VisualControlImplementation::~TL_VisualControlImplementation() = default;
