#pragma once

#include "AS_COVisIdx.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"

#include <memory>
#include <string>

class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragObjectDataList;
class DD_SharedCellsBankList;
class TB_Node;
class TB_TemplateNode;
class UT_Command;
class UT_ImportOptionDlg;
class UT_Progress;

// The drag object of a library item (image, sound, SWF movie, template) or
// of files from outside, and its drop into a scene.
class DD_FileDragAdapter : public DD_DragObject
{
public:
    // A library item; takes the parts over. `progress` is not owned.
    DD_FileDragAdapter(
        DD_DragFile* file, DD_DragFileDescriptor* descriptor, DD_DragBmpList* bitmaps, UT_Progress* progress);
    // Files from outside (data version 0); takes the parts over.
    DD_FileDragAdapter(DD_DragObjectDataList* data, DD_DragExternalFileDescriptor* descriptor,
        UT_ImportOptionDlg* importOptions, UT_Progress* progress);

    // The mode a drop of the dragged codes onto the target codes at the
    // position uses; a mode without copy, move or link refuses it.
    static DD_DropMode CanDrop(
        const DD_DropMode& mode, const std::string& dragged, const std::string& target, AS_COVisIdx position);

    // Drops the item into a new level (`newLevel`) or the level at `target`
    // at `frame`; the inverse (none without `notify`). An item that cannot
    // go into the level is announced ("IDS_DD_CANNOT_IMPORT_QYR") and leaves
    // no level behind.
    std::unique_ptr<UT_Command> DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame, bool asChild, CAnimationSetObj* set,
        bool notify) const;

    // Drops a template item as a sequence of levels; its inverse.
    static std::unique_ptr<UT_Command> DropTemplateNode(TB_Node* node, CDopeSheetObj& scene,
        AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame,
        bool asChild, CAnimationSetObj* set, bool notify, UT_Progress* progress);

private:
    static std::unique_ptr<UT_Command> DropTemplateSequence(TB_TemplateNode* item, CDopeSheetObj& scene,
        AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame,
        bool asChild, CAnimationSetObj* set, bool notify);

    UT_Progress* m_progress;
    UT_ImportOptionDlg* m_importOptions = nullptr;
};

// The steps that put one library item into a scene, without undo.
class DD_DropTemplateNodeUtil
{
public:
    // Drops the item as new levels (a movie, a template) or into a new level
    // of its kind placed at the target; whether something was dropped.
    static bool DropTemplateToDopeSheet(TB_TemplateNode* item, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        CAnimationSetObj* set, const DD_DragFileDescriptor* descriptor, const DD_DropMode& mode, AS_COVisIdx target,
        int frame, bool asChild);
    static bool DropTemplateSequence(TB_TemplateNode* item, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        CAnimationSetObj* set, bool newLevels, AS_COVisIdx target, int frame, bool asChild,
        DD_SharedCellsBankList& banks, const DD_DropMode& mode);
    // A new level named after the item (made unique), of the kind its
    // descriptor says (a media link with `link`), added to the scene; null
    // for a kind no level holds.
    static AS_DopeSheetLevelObj* CreateNewLevel(
        TB_TemplateNode* item, CDopeSheetObj& scene, const DD_DragFileDescriptor* descriptor, bool link);
    static bool DropTemplateToLevel(TB_TemplateNode* item, const DD_DragFileDescriptor* descriptor,
        AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count, DD_SharedCellsBankList& banks);
    // False, changing nothing, when the cell's drawing has content or the
    // bytes are no readable image.
    static bool DropBitmapSequence(TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame,
        const DD_DropMode& mode, int& count, DD_SharedCellsBankList& banks);
    static bool DropSoundSequence(
        TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count);
    static bool DropMediaLinkSequence(
        TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count);
    static bool DropMovieSequence(TB_TemplateNode* item, CDopeSheetObj& scene);
    // Places a new level at the target of the level tree (as a child of the
    // level after it with `asChild`).
    static void DropTemplateReorderLevel(
        AS_DopeSheetLevelObj* level, AS_SPCompositionOrder& order, AS_COVisIdx target, bool asChild);
};

// Installs the drop of library templates behind the art library's access
// from the scene model (media links loading a library item). The program's
// start and the test programs call it once.
void DD_InstallTemplateDrop();
