#pragma once

class CDopeSheetObj;
class DD_DragObject;
class DD_DropMode;

// Drops the dragged levels of a drag object from outside (a clipboard body)
// into scratch levels of a scratch scene, away from the project, and tells
// whether every level's properties and cells read whole. A body that fails
// here is refused before the real drop touches anything. True for a drag
// without cells. Drawing content is left out: a drawing level takes content
// it cannot read as absent, so content never stops a drop halfway.
bool DC_DropReadsWhole(const DD_DragObject& drag, const CDopeSheetObj& scene, const DD_DropMode& mode);
