#pragma once

#include "AS_DrawingLevelObj.h"

struct GR_Box2d;

// What clones and duplicates of both drawing-level kinds share.

// Copies the core settings and, with cells, the element's points and the
// cells into the new clone.
AS_DrawingLevelObj* AS_FinishClone(AS_DrawingLevelObj& source, AS_DrawingLevelObj* clone, bool withCells);
// As a clone, and with content every drawing as a deep copy that the next
// save writes into the duplicate's own files.
AS_DrawingLevelObj* AS_FinishDuplicate(AS_DrawingLevelObj& source, AS_DrawingLevelObj* duplicate, bool withContent);
// The world box of the content shown at the frame, read on demand.
GR_Box2d AS_ShownContentBox(const AS_DrawingLevelObj& level, int frame);
