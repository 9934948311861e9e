/*
 * Defines the destructor of the abstract base of frame-cell symbols.
 */
#include "TL_FrameSymbol.h"

TL_FrameSymbol::~TL_FrameSymbol() = default;
