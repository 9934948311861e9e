#pragma once

class AS_COVisIdx;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DropMode;
class TB_TemplateNode;

// Installs the art library behind the scene model's access to it (its
// nodes, template items and template manager) and registers the library's
// persistent classes. The program's start and the test programs call it
// once; calling it again changes nothing.
void TB_InstallSceneModelAccess();

// The drop of a template item's levels into a scene, which the exposure-sheet
// drops above this library provide (they install it once at start-up);
// without it no template loads into a scene.
using TB_TemplateDropFunction = bool (*)(TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    CAnimationSetObj* set, const DD_DropMode& mode, const AS_COVisIdx& position, int frame, bool asChild, bool notify);
// Null uninstalls.
void TB_InstallTemplateDrop(TB_TemplateDropFunction drop);
