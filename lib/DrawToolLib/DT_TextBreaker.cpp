/*
 * Takes selected text apart: text of several characters is rebuilt as one text object per visible
 * character, and text of one character becomes strokes in a new layer. BreakTextApart copies the
 * selection, opens one undo mark and hands each text to Breaker::Break, which makes the
 * replacements first and removes the source text last. The new objects are gathered in a Result,
 * from which the selection is filled once the mark is closed. Layer pointers kept across an edit
 * are checked against the drawing before use.
 */
#include "DT_TextBreaker.h"

#include "DT_DrawingSelection.h"
#include "DT_Selection.h"
#include "DT_SelectionUtil.h"
#include "DT_SwapTextLayerCommand.h"
#include "DT_TextAccess.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Matrix2x3.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"
#include "UT_LoadString.h"
#include "UT_Node.h"
#include "UT_UndoRedoManager.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace {

constexpr char16_t kSpace = 32;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Needs text[i] to exist. The length test comes before the read of the next unit, so a high
// surrogate at the end of the text is no pair and counts alone.
bool IsPair(const UT_String& text, size_t i)
{
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

// A surrogate pair counts as one character.
size_t CountCharacters(const UT_String& text)
{
    // Counts characters, not UTF-16 units: a letter, a pair and a letter are 4 units, and i goes
    // 0, 1, 3, 4 for a count of 3.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += IsPair(text, i) ? 2 : 1)
        ++count;
    return count;
}

// Compares addresses and does not read through the wanted pointer, so it can be asked about a
// layer that an edit may have deleted.
bool HoldsLayer(const GR_VectorDrawingObj& drawing, const GR_Layer* wanted)
{
    for (const GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer == wanted)
            return true;
    return false;
}

// What the command leaves selected.
struct Result
{
    std::vector<const GR_Layer*> m_layers;
    std::vector<const GR_TextLayer*> m_texts;
};

class Breaker
{
public:
    Breaker(DT_VectorToolContext& context, GR_VectorDrawingObj& drawing)
        : m_context(context)
        , m_drawing(drawing)
    { }

    void Break(GR_TextLayer& text, Result& result);

private:
    void SplitCharacters(GR_TextLayer& text, const UT_String& characters, Result& result);
    void ConvertToStrokes(const GR_TextLayer& text, Result& result);

    DT_VectorToolContext& m_context;
    GR_VectorDrawingObj& m_drawing;
};

// Spaces and line ends count as well, so a letter followed by a space takes the split path and
// comes out as one text object, not as outlines. Text without characters is just removed.
void Breaker::Break(GR_TextLayer& text, Result& result)
{
    text.selectAll();
    const UT_String characters = text.getSelectedText();
    const size_t count = CountCharacters(characters);
    if (count > 1)
        SplitCharacters(text, characters, result);
    else if (count == 1)
        ConvertToStrokes(text, result);
    // The source goes last, because both paths above still read its characters, format and
    // transform.
    GR_TextNode* node = text.GetTextNode();
    if (!node || !m_context.m_undoRedo)
        return;
    DT_SwapTextLayerCommand remove(
        *node, UT_NodePosition(node), m_drawing, DT_SwapTextLayerCommand::kRemove, nullptr, UT_NodePosition());
    m_context.m_undoRedo->ExecuteCommand(&remove, UT_LoadString(UT_String(u"Delete Text")));
}

// One text object a character. A character outside the basic plane (a
// surrogate pair) stays whole in one object.
void Breaker::SplitCharacters(GR_TextLayer& text, const UT_String& characters, Result& result)
{
    // Indexed by UTF-16 unit, as characters is; a pair uses the entry of its first unit.
    std::vector<GR_Point2d> positions;
    text.compCharPos(&positions);
    const GR_Matrix2x3 transform = text.getTransform();
    DT_TextAccess& textAccess = m_context.GetCurrentTextAccess();
    // The caret has to keep step with i: one move for each unit, two for a pair, made before the
    // test that may skip the character.
    text.goToFirstChar();
    for (size_t i = 0; i < characters.size(); ++i) {
        // The caret past the character gives the character's format.
        text.goToNextChar();
        const GR_TextLayer::TextCursor::TextCursorState format = text.getState();
        UT_String piece(1, characters[i]);
        const size_t at = i;
        if (IsPair(characters, i)) {
            piece += characters[++i];
            text.goToNextChar();
        }
        // No object is made for a space, a line end or a unit that compCharPos gave no position.
        if (piece[0] == kSpace || piece[0] == GR_TextLayer::usEol || at >= positions.size())
            continue;
        GR_TextNode* node = textAccess.CreateNewTextObject(GR_Point2d(), GR_Point2d(), true, &text, GR_Vector2d());
        if (!node || !node->m_textLayer)
            continue;
        GR_TextLayer& layer = *node->m_textLayer;
        layer.selectAll();
        for (char16_t unit : piece)
            layer.insertCharacter(unit);
        layer.setFixedWidth(false);
        layer.setAlignment(GR_TextLayer::eLeft);
        // The character's offset inside the text is combined with the text's own transform, so the
        // pieces of rotated or scaled text stay where they stood.
        layer.setTransform(
            GR_Matrix2x3::CreateTranslate(GR_Vector2d(positions[at].m_x, positions[at].m_y)) * transform);
        layer.selectAll();
        layer.setFillColor(format.m_fillColor);
        layer.setFont(format.m_fontId);
        layer.setSize(format.m_size);
        layer.setItalic(format.m_italic);
        layer.setBold(format.m_bold);
        layer.setIndent(0);
        layer.setKerning(0);
        layer.setKerning(false);
        result.m_texts.push_back(&layer);
    }
}

// The glyph outlines in a new layer on top, then placed by the text's
// transform as a move of that layer.
void Breaker::ConvertToStrokes(const GR_TextLayer& text, Result& result)
{
    // The source layer belongs to outlines, which must therefore live until the strokes are
    // copied. Without strokes no layer is created and no bracket is opened.
    std::unique_ptr<GR_VectorDrawingObj> outlines = text.createDrawing(m_context.GetGrOps());
    const GR_Layer* source = outlines ? outlines->GetLayerAt(0) : nullptr;
    if (!source || source->GetNumStrokes() == 0)
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    GR_Layer* layer = nullptr;
    bracket->BeginUndo(UT_LoadString(UT_String(u"Convert to drawing")));
    {
        // Closes the bracket on every way out of this block, and before the transform below, so
        // the insertion is recorded ahead of the move.
        struct Close
        {
            DT_UndoRedo* bracket;
            ~Close() { bracket->EndUndo(); }
        } close {bracket};
        access.BeginOperations(GR_DrawingAccess::kTopological);
        layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        if (layer) {
            for (const GR_VectorStroke* stroke : *source) {
                GR_StrokeData data;
                stroke->GetStrokeData(data);
                access.Insert(data, layer);
            }
        }
        access.EndOperations(true);
    }
    if (!layer || !HoldsLayer(m_drawing, layer))
        return;
    DT_Selection placed;
    placed.GetPaintedZoneSelection().AddToSelection(*layer);
    DT_SelectionUtil::TransformSelection(m_context, placed, text.getTransform(), true, UT_String());
    // Takes whatever layers the selection holds after the transform, so the result does not depend
    // on the same layer object surviving the move.
    for (const auto& [moved, entry] : placed.GetPaintedZoneSelection().GetLayers())
        result.m_layers.push_back(moved);
}

} // namespace

void DT_TextBreaker::BreakTextApart(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !context.m_undoRedo || context.IsLocked())
        return;
    GR_VectorDrawingObj* drawing = vector->GetCurrentDrawingAccess().GetCurrentDrawing();
    if (!drawing || (!drawing->GetLayerAt(0) && !drawing->GetBottomTextNode()))
        return;
    DT_Selection& selection = vector->GetSelection();
    // A copy: the live selection is cleared at the drawing's first change.
    const DT_DrawingSelection selected = selection.GetPaintedZoneSelection();
    if (!selected.HasText())
        return;

    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();

    Result result;
    for (const auto& [layer, entry] : selected.GetLayers())
        result.m_layers.push_back(layer);
    UT_UndoRedoManager& undo = *context.m_undoRedo;
    undo.OpenUndoMark();
    {
        // Whatever was done before a failure stays one undo step.
        struct Close
        {
            UT_UndoRedoManager& undo;
            ~Close() { undo.CloseUndoMark(UT_LoadString(UT_String(u"Break Text Apart"))); }
        } close {undo};
        Breaker breaker(*vector, *drawing);
        // The cast is needed because Break moves the caret and the selection of the source text.
        for (const GR_TextLayer* text : selected.GetTextLayers())
            breaker.Break(const_cast<GR_TextLayer&>(*text), result);
    }

    // Built after all edits, so that layers which were selected at the start but are gone now are
    // left out by address alone.
    std::unordered_set<const GR_Layer*> present;
    for (const GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        present.insert(node->m_layer);
    DT_DrawingSelection& live = selection.GetPaintedZoneSelection();
    live.Clear();
    for (const GR_Layer* layer : result.m_layers)
        if (present.count(layer))
            live.AddToSelection(*layer);
    for (const GR_TextLayer* text : result.m_texts)
        live.AddToSelection(*text);
    selection.Backup(context);
    vector->GetCurrentTextAccess().SetCurrentTextLayer(nullptr);
}
