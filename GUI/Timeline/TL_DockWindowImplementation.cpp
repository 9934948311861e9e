/*
 * Gives the abstract dock interface its out-of-line virtual destructor.
 */
#include "TL_DockWindowImplementation.h"

TL_DockWindowImplementation::~TL_DockWindowImplementation() = default;
