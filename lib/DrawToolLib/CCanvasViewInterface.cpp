/*
 * Defines the interface's virtual destructor out of line, as the default.
 */
#include "CCanvasViewInterface.h"

CCanvasViewInterface::~CCanvasViewInterface() = default;
