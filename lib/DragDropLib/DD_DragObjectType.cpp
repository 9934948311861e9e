/*
 * Anchors the type tag's virtual destructor in one source file.
 */
#include "DD_DragObjectType.h"

DD_DragObjectType::~DD_DragObjectType() = default;
