/*
 * Builds the catalogue carousel, the item list and the preview over one shared item collection,
 * binds them to an animation set, and runs the import and export commands. Both commands look up
 * the selected id in that collection and cast its node to the type they need, so a selection of
 * another kind ends them without a change. Each executes its command object at once and hands the
 * reverse command it returns to the set's undo manager. The two panes are linked before a set is
 * connected, because filling the carousel selects a catalogue and that selection fills the list.
 */
#include "TB_ArtLibrary.h"

#include "TB_ItemCol.h"

#include "AS_CellIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DrawingLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCanvasViewInterface.h"
#include "CDopeSheetObj.h"
#include "CDrawTool.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DC_ImportAndMergeTemplateCommand.h"
#include "DC_NewTemplateFromSelectionCommand.h"
#include "DD_DragBmpList.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragSequence.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "GR_Box2d.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "PL_Window.h"
#include "TB_CatalogRootNode.h"
#include "TB_CategoriesSelector.h"
#include "TB_PreviewCtrl.h"
#include "TB_RightListCtrl.h"
#include "TB_TemplateMgr.h"
#include "TB_ZarvexTemplate.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// The first drawing of the template's first level, read as the level's
// drawings are; the template's levels keep it, so it lives as long as this.
// TODO(TemplateBrowserLib): the item list makes the template's preview
// strokes (every level, the drawing tools' preview); until then the merge
// takes this one drawing.
struct TbLibraryTemplateDrawing
{
    // Walks from the first level to its first sequence and first frame, and leaves drawing null
    // when a step is absent or of another type. Callers must test drawing before they use it.
    TbLibraryTemplateDrawing(const TB_ZarvexTemplate& item, AS_DrawingLevelObj& level, const AS_DopeSheetId& scene)
    {
        DD_DragLevelList* read = nullptr;
        DD_DragLevelDescriptorList* readDescriptors = nullptr;
        DD_DragBmpList* readBitmaps = nullptr;
        item.GetDragLevelList(read, readDescriptors, readBitmaps, 0);
        // The three lists come back through raw pointers, so the unique_ptrs take them over at
        // once and free them on each way out, the early return included.
        levels.reset(read);
        descriptors.reset(readDescriptors);
        bitmaps.reset(readBitmaps);
        const DD_DragLevel* first = levels && levels->CountLevel() ? levels->GetLevel(0) : nullptr;
        const auto* sequence = first ? dynamic_cast<DD_DragSequence*>(first->GetSequence(0)) : nullptr;
        auto* frame
            = sequence && sequence->CountFrames() ? dynamic_cast<DD_DragFrame*>(sequence->GetFrame(0)) : nullptr;
        if (!frame)
            return;
        try {
            // The cast yields null for a drawing that is not a vector drawing, which callers then
            // treat like a failed read.
            drawing = dynamic_cast<GR_VectorDrawingObj*>(
                AS_DrawingLevelObj::LoadDrawingFromDataStore(frame, registered, level.GetPalettes(), true, scene));
        } catch (const DB_Exception&) {
            // A read error counts as no drawing, so the exception does not leave the constructor
            // and the caller can revert its undo mark.
            drawing = nullptr;
        }
    }

    // The lists and the register stay members although only drawing is read outside: drawing is a
    // plain pointer that this struct does not delete, and it must not be used after them.
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    DB_RegisterObjList registered;
    GR_VectorDrawingObj* drawing = nullptr;
};

} // namespace

TB_ArtLibrary::TB_ArtLibrary(DT_DrawingToolManager* tools, QWidget* parent)
    : QWidget(parent)
    , m_tools(tools)
    , m_items(std::make_unique<TB_ItemCol>())
{
    setObjectName(QStringLiteral("TB_ArtLibrary"));
    auto* layout = new QVBoxLayout(this);
    // The preview comes before the list, whose constructor takes it.
    m_preview = new TB_PreviewCtrl(*m_items, this);
    m_preview->hide();
    m_selector = new TB_CategoriesSelector(*m_items, this);
    // The same object as m_selector, seen through the pane interface. This pointer is raw and does
    // not turn null when the carousel is deleted elsewhere, so the code tests m_selector before it
    // uses m_leftPane.
    m_leftPane = m_selector;
    m_list = new TB_RightListCtrl(*m_items, m_preview, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->SetLeftPane(m_leftPane);
    // Until this link exists the carousel can neither announce a selection nor get template
    // pictures for its covers.
    m_leftPane->SetRightPane(m_list);
    GUT_ActionTargetList::RegisterTarget(this);
}

TB_ArtLibrary::~TB_ArtLibrary()
{
    // The carousel may sit under another parent, so it is deleted by hand. If that parent has
    // already deleted it, the QPointer is null and the delete does nothing.
    delete m_selector.data();
    GUT_ActionTargetList::UnregisterTarget(this);
    // The views read the collection: they go before it.
    delete m_list.data();
    // Left to QWidget, the list and the preview would be deleted only after the members, and so
    // after m_items, which they hold by reference.
    delete m_preview.data();
}

void TB_ArtLibrary::ConnectToAnimationSet(CAnimationSetObj* set)
{
    m_set = set;
    // The list gets the set before the carousel is filled, because filling it selects a catalogue
    // and makes the list update.
    m_list->ConnectToAnimationSet(set);
    if (m_selector)
        m_leftPane->ConnectToAnimationSet(set);
    m_preview->SetAnimationSet(set);
    m_list->setMode(0);
    if (set && m_selector)
        m_leftPane->CrtlSyncToRootNodes();
}

void TB_ArtLibrary::SaveTemplates()
{
    TB_TemplateMgr::SaveTemplates(false, false);
    TB_TemplateMgr::GetInstance()->SaveWasSuccessfull(false);
}

QLabel* TB_ArtLibrary::SelectionLabel() const
{
    return m_selector ? m_selector->GetSelectionLabel() : nullptr;
}

QWidget* TB_ArtLibrary::GetLeftPaneWidget() const
{
    return m_selector;
}

void TB_ArtLibrary::UpdateImportTemplate(GUT_CmdUI* cmdUI)
{
    // Only templates can be merged into a drawing: images, movies and
    // sounds have nothing to merge.
    const TB_Node* node = m_list ? m_items->At(m_list->GetSelectedItemId()).GetNode() : nullptr;
    // The cast of a null node is null too, so no list, no selected node and a node of another kind
    // all disable the command.
    if (cmdUI)
        cmdUI->SetEnabled(dynamic_cast<const TB_ZarvexTemplate*>(node) && isVisible());
}

void TB_ArtLibrary::ImportTemplate()
{
    auto* item
        = m_list ? dynamic_cast<TB_ZarvexTemplate*>(m_items->At(m_list->GetSelectedItemId()).GetNode()) : nullptr;
    UT_UndoRedoManager* undo = m_set ? m_set->GetUndoRedoManager() : nullptr;
    if (!item || !undo)
        return;
    const AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    UT_Rect view;
    const DT_ToolManager* scenePlanning = m_tools ? m_tools->GetTwinToolManager() : nullptr;
    // The client rectangle comes from the twin tool manager's focused view. Without such a view
    // the rectangle keeps its default value and the import still goes on.
    if (CCanvasViewInterface* canvas = scenePlanning ? scenePlanning->GetCanvasViewWithFocus() : nullptr)
        canvas->GetWindow().GetClientRect(view);
    CCanvasViewInterface* drawingView = m_tools ? m_tools->GetDrawingView() : nullptr;
    CGraphicOps* ops = drawingView ? drawingView->GetGrOps() : nullptr;
    // The merge brings the template's drawing into the level at the cell.
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(cells.GetCurrentLevelPtr());
    const CDopeSheetObj* scene = cells.GetDopeSheet();
    if (!level || !scene)
        return;
    // Reading the drawing may add the template's colours to the palettes:
    // that belongs to the same step.
    undo->OpenUndoMark();
    // From here on each early exit has to revert the mark opened above, or the undo step would
    // stay open. The object must also outlive Execute, since the level is lent its drawing.
    const TbLibraryTemplateDrawing dropped(*item, *level, scene->GetId());
    if (!dropped.drawing) {
        undo->RevertUndoMark();
        return;
    }
    const GR_Box2d box = dropped.drawing->GetBox();
    level->SetDroppedSelection({});
    // The level receives a pointer it has to give up again before dropped goes out of scope, hence
    // the reset to null right after Execute, ahead of the failure test.
    level->SetDroppedVectorDrObj(dropped.drawing);
    DC_ImportAndMergeTemplateCommand command(item, m_set, scene->GetId(), cells, true, view, box, ops);
    std::unique_ptr<UT_Command> reverse(command.Execute());
    level->SetDroppedVectorDrObj(nullptr);
    if (!reverse) {
        undo->RevertUndoMark();
        return;
    }
    const UT_String label = UT_LoadString(UT_String(u"IDS_TEMPLATE_IMPORT"), "Localizable");
    // The reverse command is added while the mark is open, so one undo takes back the merge
    // together with any palette change made by the read.
    undo->AddUndo(std::move(reverse), label);
    undo->CloseUndoMark(label);
}

void TB_ArtLibrary::UpdateExportTemplate(GUT_CmdUI* cmdUI)
{
    const auto* root = m_selector
        ? dynamic_cast<const TB_CatalogRootNode*>(m_items->At(m_leftPane->GetSelectedItemId()).GetNode())
        : nullptr;
    // The limit is compared with the items now shown in the list: at 95 the command is still
    // enabled, at 96 it is not.
    const bool enabled = root && !root->IsLocked() && m_tools && !m_tools->IsSelectionEmpty() && isVisible() && m_list
        && m_list->count() < kMaxArtPerCollection;
    if (cmdUI)
        cmdUI->SetEnabled(enabled);
}

void TB_ArtLibrary::ExportTemplate()
{
    // A non-null root also proves that the carousel exists, so m_leftPane can be used further down
    // without another test.
    auto* root = m_selector ? dynamic_cast<TB_CatalogRootNode*>(m_items->At(m_leftPane->GetSelectedItemId()).GetNode())
                            : nullptr;
    UT_UndoRedoManager* undo = m_set ? m_set->GetUndoRedoManager() : nullptr;
    if (!root || root->IsLocked() || !m_tools || m_tools->IsSelectionEmpty() || !undo)
        return;
    CDrawTool* selectionTool = m_tools->GetCurrentSelectionTool();
    if (!selectionTool)
        return;
    DB_MemFile memory;
    DT_Selection selection;
    {
        // The selection is copied by writing it to memory and restoring it into a separate
        // DT_Selection. The inner scope ends the writing store before the memory is reset and read
        // by a second one.
        CPersistentStore store(&memory, true);
        m_tools->StoreSelection(store);
    }
    memory.Reset();
    {
        CPersistentStore store(&memory, true);
        selection.Restore(selectionTool->GetCurrentToolContext(), store);
    }
    const AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    CGraphicOps* ops = selectionTool->GetCurrentGrOps();
    const UT_String name = cells.GetCurrentLevelName();
    const CDopeSheetObj* scene = cells.GetDopeSheet();
    UT_Rect view;
    if (CCanvasViewInterface* drawingView = m_tools->GetDrawingView())
        drawingView->GetWindow().GetClientRect(view);
    DC_NewTemplateFromSelectionCommand command(m_set, scene ? scene->GetId() : AS_DopeSheetId(), true, root, selection,
        ops, cells, name, nullptr, m_leftPane, view);
    // No undo mark is needed: the export is a single command, and a null reverse leaves before
    // anything is added or refreshed.
    std::unique_ptr<UT_Command> reverse(command.Execute());
    if (!reverse)
        return;
    undo->AddUndo(std::move(reverse), UT_LoadString(UT_String(u"IDS_TEMPLATE_EXPORT"), "Localizable"));
    // The catalogue's cover is rebuilt and the list reloaded first; only then can the new item be
    // found by the level name it was given.
    m_leftPane->RefreshForAdd(root->GetGuid(), nullptr);
    m_list->Update(m_list->GetShownId());
    if (m_list->SelectItemNamed(name))
        m_list->activateWindow();
    // The export that brings the list from 95 to 96 items succeeds and then shows this message.
    if (m_list->count() >= kMaxArtPerCollection)
        UT_MessageBox(UT_MessageHandler::kInformation,
            UT_LoadString(UT_String(u"IDS_REACH_MAX_ART_PER_COLLECTION_CAPTION"), "Localizable"),
            UT_LoadString(UT_String(u"IDS_REACH_MAX_ART_PER_COLLECTION_MSG"), "Localizable"), UT_String(), UT_String(),
            UT_String());
}
