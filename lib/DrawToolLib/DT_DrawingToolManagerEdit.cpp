/*
 * Carries out the edit, selection and option commands of the drawing tools and sets the enabled
 * state, check mark and caption of their menu entries. Edit commands ask GetToolForFeature for a
 * tool that can do the job, test for a locked drawing where they would change it, and pass the
 * work on to that tool. Commands on the painted-zone selection go through RunSelectionOperation to
 * the selection helpers instead. Both paths share m_selection, which an edit may put aside as a
 * backup, so RestoreSelection has to run before code reads or changes it. Option commands only
 * flip values in m_settings or the current pen.
 */
#include "DT_DrawingToolManager.h"
#include "DT_DrawingToolManagerGuarded.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CDrawTool.h"
#include "CGraphicOps.h"
#include "CPenStyle.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_CenterLineExtractor.h"
#include "DT_EditTransformTool.h"
#include "DT_PencilToBrush.h"
#include "DT_Selection.h"
#include "DT_SelectionUtil.h"
#include "DT_TextAccess.h"
#include "DT_TextBreaker.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_PenStyleObservable.h"
#include "GUT_CmdUI.h"
#include "GUT_WaitCursorInterface.h"
#include "PL_Clipboard.h"
#include "RM_CursorManagerInterface.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_Id.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

// The text access of the text tool when that tool is current and has text
// selected; none otherwise.
DT_TextAccess* SelectedText(int currentId, CDrawTool* current, DT_VectorToolContext* context)
{
    // The tests run from left to right, so current is known to be non-null before SelectionExist
    // is called on it. A null result tells cut and copy that there is no text to act on.
    if (currentId != DT_DrawingToolManager::kTextTool || !current || !context || !current->SelectionExist())
        return nullptr;
    return &context->GetCurrentTextAccess();
}

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// Captions built from a general pattern, such as turn on/off and show/hide, take that pattern from
// this table, while Text reads the tools' own strings.
UT_String Localizable(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "Localizable");
}

// The legacy clipboard format, read as records of file version 51.
const char16_t kLegacyVectorFormat[] = u"Kelvaro Vector";
constexpr int32_t kLegacyFileVersion = 51;

} // namespace

// Tool lookup and the painted-zone selection ----------------------------------

DT_VectorToolContext* DT_DrawingToolManager::GetVectorContext() const
{
    // An empty slot 1, an empty context and a context of another type all give null, so callers
    // test the result before they use it.
    return m_toolTypes[1] ? dynamic_cast<DT_VectorToolContext*>(m_toolTypes[1]->m_context.get()) : nullptr;
}

CDrawTool* DT_DrawingToolManager::GetToolForFeature(CDrawTool::Feature feature) const
{
    // The current tool wins if it supports the feature. Otherwise the select tool of the current
    // tool type stands in, and the result is null if that one lacks the feature too. The returned
    // tool can therefore differ from m_currentTool, a case DeleteSelection handles.
    if (m_currentTool && m_currentTool->IsSupportingFeature(feature))
        return m_currentTool;
    CDrawTool* select = GetTool(GetToolType(), kSelectTool);
    return select && select->IsSupportingFeature(feature) ? select : nullptr;
}

void DT_DrawingToolManager::InitSelection()
{
    // Drops a selection held by a tool other than the vector select tool, whose own selection is
    // left as it is. selectAll calls this first so that a selection left in another tool does not
    // stay beside the new one.
    if (m_currentTool && m_currentTool != GetTool(1, kSelectTool) && m_currentTool->SelectionExist()) {
        m_currentTool->SetEmptySelection();
        InvalidateView();
    }
}

void DT_DrawingToolManager::RestoreSelection()
{
    // A live selection is never overwritten by the backup, so commands and update handlers can
    // call this as often as they like; only an empty selection is filled.
    if (!m_selection.Empty())
        return;
    if (DT_VectorToolContext* context = GetVectorContext())
        m_selection.Restore(*context);
}

void DT_DrawingToolManager::ClearSelection(bool backup)
{
    // Returning early also protects the backup: clearing an already empty selection with backup
    // set would otherwise replace the strokes put aside with nothing.
    if (m_selection.Empty())
        return;
    if (backup)
        if (DT_VectorToolContext* context = GetVectorContext())
            m_selection.Backup(*context);
    // The backup has to be taken before this, because it reads the live selection.
    m_selection.Clear();
}

// Drops the backup along with the live selection, so that a later RestoreSelection does not bring
// the old strokes back. ClearSelection leaves the backup in place.
void DT_DrawingToolManager::FlushSelection()
{
    m_selection.Clear();
    m_selection.FlushBackup();
}

bool DT_DrawingToolManager::IsSelectionEmpty()
{
    // The question itself can change state: a selection put aside is made live first, so that it
    // counts as not empty. With no tool that supports selections the answer is that it is empty.
    RestoreSelection();
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    return !(tool && tool->SelectionExist());
}

bool DT_DrawingToolManager::IsClipboardDataAvailable() const
{
    // The legacy format counts even when no tool is found, so a true result does not promise a
    // tool to paste with. updatePaste therefore tests the tool separately.
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    return (tool && PL_Clipboard::IsDataAvailable(tool->GetClipboardFormat()))
        || PL_Clipboard::IsDataAvailable(UT_String(kLegacyVectorFormat));
}

bool DT_DrawingToolManager::StoreSelection(CPersistentStore& store)
{
    RestoreSelection();
    if (DT_VectorToolContext* context = GetVectorContext())
        m_selection.Store(*context, store);
    // The chosen tool, never a temporary one.
    CDrawTool* chosen = GetTool(GetToolType(), m_currentToolId);
    // The tool part starts with a flag and, only if that is true, goes on with the tool id as a
    // 32-bit integer and the tool's own data. The loading overload of RestoreSelection reads these
    // fields in the same order, so the two must change together.
    store << (chosen != nullptr);
    if (chosen) {
        store << int32_t(m_currentToolId);
        chosen->StoreSelection(store);
    }
    return true;
}

bool DT_DrawingToolManager::RestoreSelection(CPersistentStore& store)
{
    DT_VectorToolContext* context = GetVectorContext();
    // The stored selection replaces the live one, whose strokes the change
    // may have taken away.
    m_selection.Clear();
    // Without a vector drawing the record is still read through, so that
    // the tool's part after it is read where it was written.
    if (!context || !m_selection.Restore(*context, store))
        DT_DrawingSelection::SkipRecord(store);
    // Without a stored tool part there is nothing more to match, and the result stays true.
    bool hasTool = false;
    store >> hasTool;
    bool read = true;
    if (hasTool) {
        int32_t id = 0;
        store >> id;
        CDrawTool* chosen = GetTool(GetToolType(), m_currentToolId);
        // The tool data is read only by the tool that wrote it. If the record holds id 3 and the
        // chosen tool is 5, the first test fails, RestoreSelection is not called on the tool, the
        // rest of the record stays unread and the method returns false.
        read = id == int32_t(m_currentToolId) && chosen && chosen->RestoreSelection(store);
    }
    // The backup is renewed from what was just read, even if the tool part failed. Otherwise a
    // later RestoreSelection could bring back the selection from before this load.
    if (context)
        m_selection.Backup(*context);
    return read;
}

// Does nothing without a tool that can delete, without a selection or on a locked drawing. The
// label is handed on to the tool along with the request to delete.
void DT_DrawingToolManager::DeleteSelection(const UT_String& label)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureDelete);
    if (!tool || !tool->SelectionExist() || CheckForLockedDrawing(false))
        return;
    tool->DeleteSelection(label);
    // The tools differ when the select tool stood in for the current one. The current tool took no
    // part in the deletion, so it is reset rather than left working from the drawing as it was
    // before.
    if (tool != m_currentTool)
        ResetCurrentTool();
    if (GR_DrawingObj* drawing = GetDrawingObj())
        drawing->UpdateModificationFlags();
    InvalidateView();
}

// Edit commands -----------------------------------------------------------------

void DT_DrawingToolManager::cut()
{
    // Objects are tried first; text is cut only if that branch does not apply. Both ways end in a
    // redraw.
    Guarded(
        [&]() -> bool {
            CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
            if (tool && tool->IsSupportingFeature(CDrawTool::FeatureClipboard) && tool->SelectionExist()
                && !CheckForLockedDrawing(false)) {
                // The copy must come first, since it serializes the selection that the next
                // statement deletes.
                copy();
                DeleteSelection(Text(u"IDS_DT_CUT_OBJECT"));
                // A default-constructed id replaces the context's paste id once the cut is done.
                if (DT_VectorToolContext* context = GetVectorContext())
                    context->SetPasteID(UT_Id());
            } else if (DT_TextAccess* text = SelectedText(m_currentToolId, m_currentTool, GetVectorContext()))
                text->Cut();
            InvalidateView();
            return true;
        },
        false);
}

void DT_DrawingToolManager::updateCut(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    const bool text = m_currentToolId == kTextTool && tool && tool->SelectionExist();
    // The locked test belongs to the object case because cutting objects changes the drawing.
    // updateCopy leaves it out, so objects in a locked drawing can still be copied. Cutting is
    // also off during playback and in the texture tool.
    const bool vector = tool && tool->IsSupportingFeature(CDrawTool::FeatureClipboard) && tool->SelectionExist()
        && !CheckForLockedDrawing(false);
    const bool enabled = !m_playing && m_currentToolId != kEditTextureTool && (vector || text);
    i_cmdUI->SetEnabled(enabled);
    i_cmdUI->SetText(
        Text(enabled && m_currentToolId != kTextTool ? u"IDS_DT_CUT_DRAWING_OBJECT" : u"IDS_DT_CUT_NOTHING"));
}

void DT_DrawingToolManager::copy()
{
    Guarded(
        [&]() -> bool {
            CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
            // With nothing to copy the clipboard keeps its old content, because SetData is reached
            // only after this test.
            if (!tool || !tool->IsSupportingFeature(CDrawTool::FeatureClipboard) || !tool->SelectionExist()) {
                if (DT_TextAccess* text = SelectedText(m_currentToolId, m_currentTool, GetVectorContext()))
                    text->Copy();
                return true;
            }
            DB_MemFile file;
            {
                // The inner block ends the store's life before the file is reset and passed to the
                // clipboard, so the store is finished with the file by then.
                CPersistentStore store(file, true);
                // The palette list and scene are set before the tool writes, so that colours are
                // stored in their context. PasteFormat sets the same two before it reads. The cast
                // is needed because the tool's graphic ops are reached through a const pointer.
                if (const CGraphicOps* ops = tool->GetCurrentGrOps())
                    store.SetColorContext(const_cast<CM_PaletteList*>(ops->GetPaletteList()), ops->GetScene());
                tool->SerializeToStore(store);
            }
            file.Reset();
            PL_Clipboard::SetData(file, tool->GetClipboardFormat());
            return true;
        },
        false);
}

void DT_DrawingToolManager::updateCopy(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    const bool text = m_currentToolId == kTextTool && tool && tool->SelectionExist();
    const bool vector = tool && tool->IsSupportingFeature(CDrawTool::FeatureClipboard) && tool->SelectionExist();
    const bool enabled = !m_playing && (vector || text);
    i_cmdUI->SetEnabled(enabled);
    // Tested in order: a disabled entry or the text tool gets the neutral caption, the texture
    // tool gets its own, and the other tools get the one for drawing objects.
    const char16_t* id = !enabled || m_currentToolId == kTextTool ? u"IDS_DT_COPY_NOTHING"
        : m_currentToolId == kEditTextureTool                     ? u"IDS_DT_COPY_TEXTURE_MAPPING"
                                                                  : u"IDS_DT_COPY_DRAWING_OBJECT";
    i_cmdUI->SetText(Text(id));
}

bool DT_DrawingToolManager::PasteFormat(CDrawTool& tool, const UT_String& format, bool legacy)
{
    DB_MemFile file;
    // Returns false if the clipboard cannot deliver the format or if the tool takes nothing from
    // the store. In both cases the modification flags and the view are left alone.
    if (!PL_Clipboard::GetData(file, format))
        return false;
    file.Reset();
    CPersistentStore store(file, true);
    // The version has to be set before AddFromStore, which reads the records through this store.
    if (legacy)
        store.SetFileVersion(kLegacyFileVersion);
    if (const CGraphicOps* ops = tool.GetCurrentGrOps())
        store.SetColorContext(const_cast<CM_PaletteList*>(ops->GetPaletteList()), ops->GetScene());
    if (!tool.AddFromStore(store))
        return false;
    if (GR_DrawingObj* drawing = GetDrawingObj())
        drawing->UpdateModificationFlags();
    InvalidateView();
    return true;
}

void DT_DrawingToolManager::paste()
{
    Guarded(
        [&]() -> bool {
            CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
            if (tool && tool->IsSupportingFeature(CDrawTool::FeatureClipboard) && !CheckForLockedDrawing(false)) {
                // The legacy format is only a fallback: content offered in
                // both formats is pasted once.
                const UT_String format = tool->GetClipboardFormat();
                if (PL_Clipboard::IsDataAvailable(format))
                    PasteFormat(*tool, format, false);
                else if (PL_Clipboard::IsDataAvailable(UT_String(kLegacyVectorFormat)))
                    PasteFormat(*tool, UT_String(kLegacyVectorFormat), true);
                // A tool that takes clipboard content ends the command here, even if neither
                // format was on the clipboard; the text case below is then not tried.
                return true;
            }
            if (DT_VectorToolContext* context = GetVectorContext(); context && m_currentToolId == kTextTool) {
                // Text goes to the text access instead of through PasteFormat, so the modification
                // flags and the view are updated here.
                context->GetCurrentTextAccess().Paste();
                if (GR_DrawingObj* drawing = GetDrawingObj())
                    drawing->UpdateModificationFlags();
                InvalidateView();
            }
            return true;
        },
        false);
}

void DT_DrawingToolManager::updatePaste(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    // This is the answer for drawing objects. The text and texture tools below replace it with a
    // test for their own clipboard format, so for them the last assignment decides.
    bool enabled = tool && tool->IsSupportingFeature(CDrawTool::FeatureClipboard) && !CheckForLockedDrawing(false)
        && IsClipboardDataAvailable();
    i_cmdUI->SetText(Text(enabled ? u"IDS_DT_PASTE_DRAWING_OBJECT" : u"IDS_DT_PASTE_NOTHING"));
    if (m_currentToolId == kTextTool) {
        enabled = PL_Clipboard::IsDataAvailable(UT_String(u"text/plain"));
        if (enabled)
            i_cmdUI->SetText(Text(u"IDS_DT_PASTE_NOTHING"));
    }
    if (m_currentToolId == kEditTextureTool) {
        enabled = PL_Clipboard::IsDataAvailable(DT_EditTransformTool::GetTextureClipboardFormat());
        if (enabled)
            i_cmdUI->SetText(Text(u"IDS_DT_PASTE_TEXTURE_MAPPING"));
    }
    i_cmdUI->SetEnabled(enabled);
}

void DT_DrawingToolManager::OnClear()
{
    Guarded(
        [&]() -> bool {
            CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureDelete);
            if (tool && tool->SelectionExist() && !CheckForLockedDrawing(false)) {
                DeleteSelection(Text(u"IDS_DT_DELETE_OBJECT"));
                // The selection is cleared without a backup, because its strokes have just been
                // deleted and a backup would let RestoreSelection bring them back.
                ClearSelection(false);
            }
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdateClear(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureDelete);
    // Besides a selection, the tool's context must have a drawing, and deleting is not offered
    // during playback.
    const bool enabled = tool && tool->SelectionExist() && tool->GetCurrentToolContext().GetDrawingObj() && !m_playing;
    i_cmdUI->SetEnabled(enabled);
    i_cmdUI->SetText(Text(enabled ? u"IDS_DT_DELETE_DRAWING_OBJECT" : u"IDS_DT_DELETE_NOTHING"));
}

void DT_DrawingToolManager::selectAll()
{
    Guarded(
        [&]() -> bool {
            if (!m_drawingView || !GetDrawingObj())
                return true;
            // The binding is declared out here so that it lasts until the lambda returns and still
            // covers SelectAll. It stays empty if the view has no graphic ops or no canvas.
            std::optional<GR_GraphicOpsCanvas> binding;
            CCanvas* canvas = m_drawingView->GetCanvas();
            if (CGraphicOps* ops = m_drawingView->GetGrOps(); ops && canvas)
                binding.emplace(*ops, canvas->GetSurface());
            InitSelection();
            if (CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection)) {
                // A tool in temporary use is put back before everything is selected.
                ResetOverridedToolIfNeeded();
                tool->SelectAll();
            }
            InvalidateView();
            return true;
        },
        false);
}

void DT_DrawingToolManager::updateSelectAll(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    i_cmdUI->SetEnabled(tool && tool->GetCurrentToolContext().GetDrawingObj());
}

void DT_DrawingToolManager::deselect()
{
    Guarded(
        [&]() -> bool {
            if (CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection)) {
                // A selection put aside is made live first, so that the tool empties that one
                // instead of finding nothing to deselect.
                RestoreSelection();
                tool->SetEmptySelection();
                InvalidateView();
            }
            return true;
        },
        false);
}

void DT_DrawingToolManager::updateDeselect(GUT_CmdUI* i_cmdUI)
{
    // IsSelectionEmpty restores a selection put aside, so updating this entry can make that
    // selection live again.
    i_cmdUI->SetEnabled(!IsSelectionEmpty());
}

// Selection commands ------------------------------------------------------------
//
// Ordering, grouping, merging, the rotations and flips work on the
// painted-zone selection of the vector context through DT_SelectionUtil.

namespace {

// The product's reduced set of drawing tools has no centre-line command.
bool ReducedToolSet()
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration the full tool set is assumed and the centre-line command stays
    // available.
    return config && config->GetConfig(UT_ConfigKey::kReducedDrawingTools);
}

// Holds the wait cursor for the time of a long command.
std::unique_ptr<GUT_WaitCursorInterface> WaitCursor()
{
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    // The result may be null, which callers need not test: they just keep it in a local variable,
    // and the cursor is held until that variable goes out of scope.
    return cursors ? cursors->SetWaitCursor() : nullptr;
}

} // namespace

// The common frame for commands on the painted-zone selection. The operation runs only if the
// current context is a vector one; a missing context fails the cast too and the command does
// nothing.
void DT_DrawingToolManager::RunSelectionOperation(
    const std::function<void(DT_VectorToolContext&, DT_Selection&)>& operation)
{
    Guarded(
        [&]() -> bool {
            auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext());
            if (!context)
                return true;
            // Must come before GetSelection is handed over, or the operation would work on an
            // empty selection after an edit had put the strokes aside.
            RestoreSelection();
            operation(*context, context->GetSelection());
            return true;
        },
        false);
}

void DT_DrawingToolManager::TransformSelection(const GR_Matrix2x3& matrix, const char16_t* label)
{
    RunSelectionOperation([&](DT_VectorToolContext& context, DT_Selection& selection) {
        // The plain matrix from the caller is turned into one suited to this selection, so
        // rotations and flips need not know where the selection lies.
        const GR_Matrix2x3 about = DT_SelectionUtil::BuildSelectionTransformationMatrix(selection, matrix);
        // Text layers are recorded apart from the strokes: one mark makes
        // them one step.
        UT_UndoRedoManager* undo = context.m_undoRedo;
        // Loaded before the mark is opened, so an exception while loading the string cannot leave
        // a mark open.
        const UT_String text = Text(label);
        if (undo)
            undo->OpenUndoMark();
        // Each opened mark must be closed. If the transformation throws, the handler closes the
        // mark and passes the exception on; otherwise later edits would be gathered into the same
        // undo step.
        try {
            DT_SelectionUtil::TransformSelection(context, selection, about, true, text);
        } catch (...) {
            if (undo)
                undo->CloseUndoMark(text);
            throw;
        }
        if (undo)
            undo->CloseUndoMark(text);
    });
}

void DT_DrawingToolManager::OnSendToFront()
{
    RunSelectionOperation(&DT_SelectionUtil::SendToFront);
}
void DT_DrawingToolManager::OnSendToBack()
{
    RunSelectionOperation(&DT_SelectionUtil::SendToBack);
}
void DT_DrawingToolManager::OnSendUpOneLayer()
{
    RunSelectionOperation(&DT_SelectionUtil::UpOneLayer);
}
void DT_DrawingToolManager::OnSendDownOneLayer()
{
    RunSelectionOperation(&DT_SelectionUtil::DownOneLayer);
}
void DT_DrawingToolManager::OnGroupSelection()
{
    RunSelectionOperation(
        [](DT_VectorToolContext& context, DT_Selection& selection) { DT_SelectionUtil::Group(context, selection); });
}
void DT_DrawingToolManager::OnUnGroupSelection()
{
    RunSelectionOperation(
        [](DT_VectorToolContext& context, DT_Selection& selection) { DT_SelectionUtil::Ungroup(context, selection); });
}
void DT_DrawingToolManager::OnMergeXLayersTo1()
{
    RunSelectionOperation([this](DT_VectorToolContext& context, DT_Selection& selection) {
        // The cursor is a local of the lambda, so it stays up through the merge and the redraw
        // request and is released even if the merge throws.
        const auto cursor = WaitCursor();
        DT_SelectionUtil::MergeSelectionIntoOneLayer(context, selection);
        InvalidateView();
    });
}
void DT_DrawingToolManager::OnMergeXLayersToN()
{
    RunSelectionOperation([this](DT_VectorToolContext& context, DT_Selection& selection) {
        const auto cursor = WaitCursor();
        DT_SelectionUtil::MergeSelectionIntoNLayer(context, selection);
        InvalidateView();
    });
}
void DT_DrawingToolManager::OnRotate90Clockwise()
{
    // Angles are in radians and positive ones turn counter-clockwise, as the labels show. 4.712 is
    // three quarters of a full turn, 270 degrees counter-clockwise, which ends in the same place
    // as 90 degrees clockwise.
    TransformSelection(GR_Matrix2x3::CreateRotate(4.71238898038469), u"IDS_DT_ROT_90_CW");
}
void DT_DrawingToolManager::OnRotate180()
{
    TransformSelection(GR_Matrix2x3::CreateRotate(3.141592653589793), u"IDS_DT_ROT_180");
}
void DT_DrawingToolManager::OnRotate90CounterClockwise()
{
    TransformSelection(GR_Matrix2x3::CreateRotate(1.5707963267948966), u"IDS_DT_ROT_90_CCW");
}
void DT_DrawingToolManager::OnFlipVertical()
{
    // Only y changes sign: an offset of (3, 2) becomes (3, -2). The horizontal flip negates x
    // instead and gives (-3, 2).
    TransformSelection(GR_Matrix2x3::CreateScale({1.0, -1.0}), u"IDS_DT_FLIP_VERTICAL");
}
void DT_DrawingToolManager::OnFlipHorizontal()
{
    TransformSelection(GR_Matrix2x3::CreateScale({-1.0, 1.0}), u"IDS_DT_FLIP_HORIZONTAL");
}
void DT_DrawingToolManager::OnCommandPencilToBrush()
{
    Guarded(
        [&]() -> bool {
            // Any kind of tool context will do here, not just a vector one, so this does not go
            // through RunSelectionOperation.
            DT_ToolContext* context = GetCurrentToolContext();
            if (!context)
                return true;
            RestoreSelection();
            DT_PencilToBrush::ConvertPencilToBrush(*context, context->m_penStyle);
            return true;
        },
        false);
}
void DT_DrawingToolManager::OnCommandExtractCenterline()
{
    Guarded(
        [&]() -> bool {
            // The command tests the reduced tool set itself as well as its update handler, so it
            // has no effect there even if it is called by another route than the menu.
            if (ReducedToolSet())
                return true;
            if (DT_ToolContext* context = GetCurrentToolContext(); context && GetToolType() == 1) {
                // The painted shapes to replace are the selected ones, also
                // after an edit put the selection aside.
                RestoreSelection();
                DT_CenterLineExtractor::ExtractCenterLine(*context);
            }
            return true;
        },
        false);
}
void DT_DrawingToolManager::OnBreakTextApart()
{
    Guarded(
        [&]() -> bool {
            if (DT_ToolContext* context = GetCurrentToolContext()) {
                // The text to break apart is taken from the context, so a selection put aside has
                // to be live again first.
                RestoreSelection();
                DT_TextBreaker::BreakTextApart(*context);
            }
            return true;
        },
        false);
}

void DT_DrawingToolManager::DisableSelectionCommand(GUT_CmdUI* i_cmdUI) const
{
    i_cmdUI->SetEnabled(false);
}

// The shared condition for most selection commands: a vector context, a non-empty selection, an
// unlocked drawing and a tool that can transform. It is not const, because it may restore the
// selection.
bool DT_DrawingToolManager::CanTransformSelection()
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext());
    if (!context)
        return false;
    // Without this, the entries would be greyed out after an edit that put the selection aside,
    // although the commands themselves would restore it and work.
    RestoreSelection();
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    return !context->GetSelection().Empty() && !CheckForLockedDrawing(false) && tool
        && tool->IsSupportingFeature(CDrawTool::FeatureTransformSelection);
}

void DT_DrawingToolManager::OnUpdateTransformSelectionCmd(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateFlipHorizontal(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateFlipVertical(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateRotate90CounterClockwise(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateRotate180(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateRotate90Clockwise(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateSendUpOneLayer(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateSendDownOneLayer(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateMergeXLayersTo1(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateMergeXLayersToN(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateSendToFront(GUT_CmdUI* i_cmdUI)
{
    // Moving to the front or back is also refused during playback, unlike the one-layer moves
    // above.
    i_cmdUI->SetEnabled(!m_playing && CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateSendToBack(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(!m_playing && CanTransformSelection());
}
void DT_DrawingToolManager::OnUpdateGroupSelection(GUT_CmdUI* i_cmdUI)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext());
    if (!context) {
        i_cmdUI->SetEnabled(false);
        return;
    }
    RestoreSelection();
    const DT_DrawingSelection& selection = context->GetSelection().GetPaintedZoneSelection();
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    // Text and strokes never share a group.
    const bool strokes = selection.HasContour() || selection.HasLineStyle();
    // At least two strokes or two texts are needed, and only one of the kinds may be present. Two
    // texts alone give true != false and enable the entry; two texts with one contour give true !=
    // true and disable it; a single contour fails the counts.
    i_cmdUI->SetEnabled((selection.CountPrimaryObjects() > 1 || selection.CountPrimaryTextObjects() > 1) && tool
        && tool->IsSupportingFeature(CDrawTool::FeatureTransformSelection) && selection.HasText() != strokes);
}
void DT_DrawingToolManager::OnUpdateUnGroupSelection(GUT_CmdUI* i_cmdUI)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext());
    if (context)
        RestoreSelection();
    // The context is tested first, so the selection is not touched without a vector context.
    i_cmdUI->SetEnabled(context && context->GetSelection().GetPaintedZoneSelection().DetermineIfHasGroups());
}
void DT_DrawingToolManager::OnUpdateCommandPencilToBrush(GUT_CmdUI* i_cmdUI)
{
    DT_ToolContext* context = GetCurrentToolContext();
    i_cmdUI->SetEnabled(context && DT_PencilToBrush::WouldPerformWork(*context));
}
void DT_DrawingToolManager::OnUpdateCommandExtractCenterline(GUT_CmdUI* i_cmdUI)
{
    // The order matters: CanTransformSelection restores m_selection before HasContour reads it.
    // The text entry below relies on the same order.
    i_cmdUI->SetEnabled(
        !ReducedToolSet() && CanTransformSelection() && m_selection.GetPaintedZoneSelection().HasContour());
}
void DT_DrawingToolManager::OnUpdateBreakTextApart(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(CanTransformSelection() && m_selection.GetPaintedZoneSelection().HasText());
}

void DT_DrawingToolManager::OnCommandSmoothSelection()
{
    Guarded(
        [&]() -> bool {
            CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
            // The selection is not tested here; only the update handler asks for one, so the tool
            // can be called with nothing selected.
            if (tool && tool->IsSupportingFeature(CDrawTool::FeatureSmooth) && !CheckForLockedDrawing(false))
                tool->SmoothSelection();
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdateCommandSmoothSelection(GUT_CmdUI* i_cmdUI)
{
    CDrawTool* tool = GetToolForFeature(CDrawTool::FeatureSelection);
    i_cmdUI->SetEnabled(tool && tool->SelectionExist() && tool->IsSupportingFeature(CDrawTool::FeatureSmooth)
        && !CheckForLockedDrawing(false));
}

// Options -------------------------------------------------------------------------

void DT_DrawingToolManager::OnCommandSnapContour()
{
    m_settings->SetSnapToContour(!m_settings->m_snapToContour);
}

void DT_DrawingToolManager::OnUpdateCommandSnapContour(GUT_CmdUI* i_cmdUI)
{
    // The mark is shown only for tool type 1, while the command flips the setting whatever the
    // type. The setting can thus be on with no mark showing.
    i_cmdUI->SetCheck(GetToolType() == 1 && m_settings->m_snapToContour, true);
}

void DT_DrawingToolManager::OnMergeToTopLayer()
{
    m_settings->SetMergeWithTopLayer(!m_settings->m_mergeWithTopLayer);
}

void DT_DrawingToolManager::OnUpdateMergeToTopLayer(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetCheck(GetToolType() == 1 && m_settings->m_mergeWithTopLayer, true);
}

void DT_DrawingToolManager::OnDrawBehindLayer()
{
    m_settings->SetDrawBehindLayer(!m_settings->m_drawBehindLayer);
}

void DT_DrawingToolManager::OnUpdateDrawBehindLayer(GUT_CmdUI* i_cmdUI)
{
    const bool checked = GetToolType() == 1 && m_settings->m_drawBehindLayer;
    i_cmdUI->SetCheck(checked, false);
    // The caption names what the next click will do, so a checked entry offers to turn the option
    // off. The option's name is inserted into the general pattern.
    i_cmdUI->SetText(UT_FormatMessage(
        Localizable(checked ? u"IDS_COMMON_TURNONOFF_OFF" : u"IDS_COMMON_TURNONOFF_ON"), Text(u"IDS_DT_DRAW_BEHIND")));
}

void DT_DrawingToolManager::OnCommandShowHideStroke()
{
    m_settings->SetShowStrokes(!m_settings->m_showStrokes);
    // This setting changes how existing strokes are shown, so the view has to be redrawn at once.
    InvalidateView();
}

void DT_DrawingToolManager::OnUpdateCommandShowHideStroke(GUT_CmdUI* i_cmdUI)
{
    const bool shown = m_settings->m_showStrokes;
    i_cmdUI->SetCheck(shown, false);
    i_cmdUI->SetText(UT_FormatMessage(Localizable(shown ? u"IDS_COMMON_SHOWHIDE_HIDE" : u"IDS_COMMON_SHOWHIDE_SHOW"),
        Localizable(u"IDS_VIEWOPTIONS_STROKES_SHOWHIDE")));
}

void DT_DrawingToolManager::OnAutoGapDisabled()
{
    m_settings->SetGapValue(DT_ToolsSettings::kGapDisabled);
}
void DT_DrawingToolManager::OnAutoGapSmall()
{
    m_settings->SetGapValue(DT_ToolsSettings::kGapSmall);
}
void DT_DrawingToolManager::OnAutoGapMedium()
{
    m_settings->SetGapValue(DT_ToolsSettings::kGapMedium);
}
void DT_DrawingToolManager::OnAutoGapLarge()
{
    m_settings->SetGapValue(DT_ToolsSettings::kGapLarge);
}

void DT_DrawingToolManager::SetGapCheck(GUT_CmdUI* i_cmdUI, int value) const
{
    // The handlers below pass 0 to 3 for disabled, small, medium and large. These numbers must
    // stay equal to the values of the kGap constants, or the mark would move to the wrong entry.
    // With a medium gap, for instance, only the call with 2 matches.
    i_cmdUI->SetCheck(int(m_settings->m_gapValue) == value, true);
}

void DT_DrawingToolManager::OnUpdateAutoGapDisabled(GUT_CmdUI* i_cmdUI)
{
    SetGapCheck(i_cmdUI, 0);
}
void DT_DrawingToolManager::OnUpdateAutoGapSmall(GUT_CmdUI* i_cmdUI)
{
    SetGapCheck(i_cmdUI, 1);
}
void DT_DrawingToolManager::OnUpdateAutoGapMedium(GUT_CmdUI* i_cmdUI)
{
    SetGapCheck(i_cmdUI, 2);
}
void DT_DrawingToolManager::OnUpdateAutoGapLarge(GUT_CmdUI* i_cmdUI)
{
    SetGapCheck(i_cmdUI, 3);
}

void DT_DrawingToolManager::OnApplyTabletPressure()
{
    CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    if (!pen)
        return;
    // The pen is changed in place, which by itself tells no one. The observers are notified
    // afterwards so that they see the new value.
    pen->m_usePressure = !pen->m_usePressure;
    GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr,
        OB_PenStyleUpdateData(
            OB_PenStyleUpdateData::kSelectionOrPressure, false, true, OB_PenStyleUpdateData::kSingle, 1));
}

void DT_DrawingToolManager::OnUpdateApplyTabletPressure(GUT_CmdUI* i_cmdUI)
{
    const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    // Without a current pen the entry is unchecked but still enabled, and choosing it does
    // nothing.
    i_cmdUI->SetCheck(pen && pen->m_usePressure, true);
    i_cmdUI->SetEnabled(true);
}
