#pragma once

#include "DT_SwapTextLayerCommand.h"
#include "GR_Point2d.h"
#include "GR_Rect2d.h"
#include "GR_Vector2d.h"
#include "OB_FontProperties.h"
#include "PL_Keyboard.h"
#include "UT_Node.h"
#include "UT_String.h"

#include <memory>
#include <vector>

class CGraphicOps;
class DT_ToolContext;
class GR_BezierPath2d;
class GR_TextLayer;
class GR_TextNode;
class GR_VectorDrawingObj;
struct OB_FontPropUpdateData;

// The editing model of the text layers of the current drawing: one current
// text layer, found again through the node position of its text node (undo
// and redo replace the node objects), and every change made to a text layer
// on the user's behalf, each recorded as a text-layer swap command.
//
// Typing runs: the changes from the first key until a caret key, the end of
// a mouse selection, a property change, a new text object or the end of
// editing make one undo step.
class DT_TextAccess
{
public:
    explicit DT_TextAccess(DT_ToolContext& context);
    DT_TextAccess(const DT_TextAccess&) = delete;
    DT_TextAccess& operator=(const DT_TextAccess&) = delete;
    virtual ~DT_TextAccess();

    // The most text one key or one paste inserts, in UTF-16 units.
    static constexpr size_t kMaxInsertUnits = 1u << 16;

    // Binding.
    // Another drawing than the bound one leaves no layer current.
    void SetCurrentDrawing(GR_VectorDrawingObj* drawing);
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_drawing; }
    void SetCurrentTextLayer(const GR_TextLayer* layer);
    void SetCurrentPosition(const UT_NodePosition& position);
    // Looks the current layer up again at the position; without `force`
    // only when a layer is current. A position without a text node leaves
    // no layer current.
    void UpdateCurrentTextLayer(bool force);
    GR_TextLayer* GetCurrentTextLayer() const { return m_layer; }
    const UT_NodePosition& GetCurrentPosition() const { return m_position; }
    DT_ToolContext& GetToolContext() const { return m_context; }

    // Queries.
    void GetCurrentBox(GR_Point2d corners[4]) const;
    // Spanned by corners 3 and 1; needs a current layer.
    GR_Rect2d GetCurrentBox() const;
    bool GetTextCursorWPos(GR_Point2d& top, GR_Point2d& bottom) const;
    bool IsCurrentInFixedWidthMode() const;
    bool HasSelection() const;
    bool IsTypingRunOpen() const { return m_typingRun; }
    const OB_FontProperties& GetFormat() const { return m_format; }
    bool PointIsOnText(const GR_Point2d& p, bool select);
    static bool pointIsInsideBox(GR_Point2d p, const GR_Point2d corners[4]);
    void GetIntersectingTextLayers(const GR_BezierPath2d& path, std::vector<const GR_TextLayer*>& out) const;

    // Objects. `other` has no effect.
    GR_TextNode* CreateNewTextObject(const GR_Point2d& at, const GR_Point2d& other, bool record,
        const GR_TextLayer* model, const GR_Vector2d& offset);
    void StopEditing();
    void BeginMove();
    void MoveTextObject(const GR_Vector2d& v);
    void EndMove();

    // Editing.
    void ManageKeyboardInput(PL_Keyboard::Key key, const UT_String& text);
    void SelectAll();
    void StartHighlighting(const GR_Point2d& p);
    void ContinueHighlighting(const GR_Point2d& p);
    void StopHighlighting(const GR_Point2d& p);
    // The bool has no effect.
    GR_TextLayer* SetFontProperties(const OB_FontPropUpdateData& update, bool);
    void SetFixedWidthMode(bool on);
    void SetCurrentTextBlockWidth(double width);
    void updateFontTab();

    // Plain text of the system clipboard; these record no undo step.
    void Cut();
    void Copy();
    void Paste();
    void CopyText(GR_TextLayer* layer);
    bool PasteText(GR_TextLayer* layer);

    // Typed or pasted text as a text layer takes it: line ends (LF, CR LF)
    // become the end-of-line character, other controls than Tab and Return
    // are dropped. False, `out` empty, for text with an unpaired surrogate
    // or longer than kMaxInsertUnits.
    static bool CleanText(const UT_String& text, UT_String& out);

    // Undo brackets: the edit is made on the copy BeginUndo returns (the
    // caller owns it); EndUndo records the change, takes the copy over as
    // the current layer's content and deletes it.
    GR_TextLayer* BeginUndo() const;
    void EndUndo(GR_TextLayer* edited, const UT_String& label, DT_SwapTextLayerCommand::Type kind);

    void DrawCurrentWithSelection(CGraphicOps& ops);

private:
    // The layer at the current position as the drawing holds it now: an
    // undo or redo since the last edit may have replaced or deleted the
    // layer this access last looked at.
    GR_TextLayer* LiveLayer() const;

    enum class KeyKind
    {
        kNone,
        kCaret,
        kSelect,
        kChange,
        kPaste,
    };

    KeyKind ApplyKey(GR_TextLayer& copy, PL_Keyboard::Key key, const UT_String& text);
    // Applies one property code from the shared font properties; true when
    // a character property was applied.
    bool ApplyProperty(GR_TextLayer& copy, int code);
    // The copy becomes the current layer's content without a record.
    void Assign(GR_TextLayer* edited);
    void UpdateModificationFlags();
    void Record(std::unique_ptr<DT_SwapTextLayerCommand> command, const UT_String& label);

    DT_ToolContext& m_context;
    GR_VectorDrawingObj* m_drawing = nullptr;
    GR_TextLayer* m_layer = nullptr;
    UT_NodePosition m_position;
    std::unique_ptr<GR_TextLayer> m_moveSnapshot;
    bool m_typingRun = false;
    OB_FontProperties m_format;
    bool m_shift = false;
    bool m_command = false;
    bool m_alternate = false;
};
