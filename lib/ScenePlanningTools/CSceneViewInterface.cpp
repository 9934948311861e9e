/*
 * Defines the scene view interface's destructor out of line, as defaulted.
 */
#include "CSceneViewInterface.h"

CSceneViewInterface::~CSceneViewInterface() = default;
