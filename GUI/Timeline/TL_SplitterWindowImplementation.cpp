/*
 * Defines the destructor of the abstract platform interface out of line.
 */
#include "TL_SplitterWindowImplementation.h"

TL_SplitterWindowImplementation::~TL_SplitterWindowImplementation() = default;
