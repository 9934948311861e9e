/*
 * Edits the text layer that is current in a drawing, from keys, mouse, clipboard and font panel.
 * The current layer is known by its node position, and m_layer is looked up again from it before
 * edits, since undo and redo replace the node objects. An edit works on a copy from BeginUndo,
 * which either EndUndo writes back with an undo step or Assign writes back without one.
 * m_typingRun joins consecutive typed changes into one step. Font values pass between the layer's
 * cursor, m_format and the shared font properties, with updateFontTab going outwards and
 * ApplyProperty going inwards.
 */
#include "DT_TextAccess.h"

#include "CPenStyle.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "FUI_FontPropObservable.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "GR_DrawingAccess.h"
#include "GR_PenStyleObservable.h"
#include "GR_Segment2d.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Key codes of the toolkit.
constexpr int kKeyTab = 0x01000001;
constexpr int kKeyBackspace = 0x01000003;
constexpr int kKeyReturn = 0x01000004;
constexpr int kKeyEnter = 0x01000005;
constexpr int kKeyInsert = 0x01000006;
constexpr int kKeyDelete = 0x01000007;
constexpr int kKeyHome = 0x01000010;
constexpr int kKeyEnd = 0x01000011;
constexpr int kKeyLeft = 0x01000012;
constexpr int kKeyUp = 0x01000013;
constexpr int kKeyRight = 0x01000014;
constexpr int kKeyDown = 0x01000015;
constexpr int kKeyShift = 0x01000020;
constexpr int kKeyControl = 0x01000021;
constexpr int kKeyAlt = 0x01000023;
// Letters have one code with or without Shift; ManageKeyboardInput reads the Shift state
// separately, which is how Ctrl+Z and Ctrl+Shift+Z are told apart.
constexpr int kKeyA = 0x41;
constexpr int kKeyC = 0x43;
constexpr int kKeyV = 0x56;
constexpr int kKeyX = 0x58;
constexpr int kKeyZ = 0x5a;

// Property codes of the font panel.
enum PropertyCode
{
    kAll = 0,
    kFont = 1,
    kSize = 2,
    kBold = 3,
    kItalic = 4,
    kScript = 5,
    kAlignment = 6,
    kFillColor = 8,
    kIndent = 9,
    kLineSpacing = 10,
    kLeftMargin = 11,
    kRightMargin = 12,
    kKerning = 13,
    kKerningOn = 14,
    kRefreshOnly = 15,
};

// The order in which kAll applies the single properties. kAll itself must not be listed, as
// ApplyProperty would then call itself without end.
constexpr int kAllInOrder[] = {kFont, kSize, kBold, kItalic, kScript, kKerning, kKerningOn, kAlignment, kIndent,
    kLineSpacing, kLeftMargin, kRightMargin, kFillColor};

UT_String DTString(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// Compares the stored text and the selection as well, so a change that only moves the caret or the
// selection still counts as a difference.
bool SameContent(const GR_TextLayer& a, const GR_TextLayer& b)
{
    return a.getStreamBytes() == b.getStreamBytes() && a.getSelectionAnchor() == b.getSelectionAnchor()
        && a.getSelectionCnt() == b.getSelectionCnt() && a.getSelection().getIndex() == b.getSelection().getIndex();
}

DT_DrawingToolManager& Manager(DT_ToolContext& context)
{
    return context.GetToolManager();
}

// Returns a rewound file that the caller owns; the callers hand it straight to an undo command,
// which takes it over.
DB_MemFile* SnapshotToolSelection(DT_DrawingToolManager& manager)
{
    auto file = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(file.get(), true);
        manager.StoreSelection(store);
    }
    file->Reset();
    return file.release();
}

} // namespace

DT_TextAccess::DT_TextAccess(DT_ToolContext& context)
    : m_context(context)
{ }

DT_TextAccess::~DT_TextAccess() = default;

// Setting the same drawing again keeps the current layer, a move in progress and the typing run;
// another drawing drops all three.
void DT_TextAccess::SetCurrentDrawing(GR_VectorDrawingObj* drawing)
{
    if (drawing == m_drawing)
        return;
    // A layer of another drawing is not ours to keep.
    m_drawing = drawing;
    m_layer = nullptr;
    m_position = UT_NodePosition();
    m_moveSnapshot.reset();
    m_typingRun = false;
}

// Only the layer's position is kept, and the layer is then found again in m_drawing. A null layer,
// or one without a node, leaves nothing current.
void DT_TextAccess::SetCurrentTextLayer(const GR_TextLayer* layer)
{
    m_typingRun = false;
    if (layer && layer->GetTextNode()) {
        m_position = UT_NodePosition(layer->GetTextNode());
        UpdateCurrentTextLayer(true);
    } else {
        m_layer = nullptr;
        m_position = UT_NodePosition();
    }
}

void DT_TextAccess::SetCurrentPosition(const UT_NodePosition& position)
{
    m_position = position;
    UpdateCurrentTextLayer(true);
}

// Without force, an absent layer stays absent even if the position is still set, so ordinary edits
// cannot bring one back. With force the position alone decides, as is needed after undo, redo or a
// new position.
void DT_TextAccess::UpdateCurrentTextLayer(bool force)
{
    if (!m_layer && !force)
        return;
    // The layer object itself may be gone (undo and redo replace text
    // nodes): only the position is looked at, and a position without a
    // text node leaves no layer current.
    m_layer = nullptr;
    if (!m_drawing || m_position.empty())
        return;
    if (auto* node = dynamic_cast<GR_TextNode*>(m_drawing->GetTextNodeAt(m_position)))
        m_layer = node->m_textLayer;
}

// The same lookup as UpdateCurrentTextLayer for const callers: it returns the layer found at the
// position now and never follows the stored m_layer pointer, which is only tested for null.
GR_TextLayer* DT_TextAccess::LiveLayer() const
{
    if (!m_layer || !m_drawing || m_position.empty())
        return nullptr;
    auto* node = dynamic_cast<GR_TextNode*>(m_drawing->GetTextNodeAt(m_position));
    return node ? node->m_textLayer : nullptr;
}

void DT_TextAccess::GetCurrentBox(GR_Point2d corners[4]) const
{
    const GR_TextLayer* layer = LiveLayer();
    if (!layer) {
        std::fill(corners, corners + 4, GR_Point2d());
        return;
    }
    layer->getTransfoBox(corners);
}

GR_Rect2d DT_TextAccess::GetCurrentBox() const
{
    GR_Point2d corners[4];
    GetCurrentBox(corners);
    // Neighbouring corners form the edges, so 3 and 1 are diagonally opposite and enough to span
    // the rectangle.
    return GR_Rect2d(corners[3], corners[1]);
}

// On false both output points keep the values the caller gave them.
bool DT_TextAccess::GetTextCursorWPos(GR_Point2d& top, GR_Point2d& bottom) const
{
    const GR_TextLayer* layer = LiveLayer();
    if (!layer)
        return false;
    GR_Point2d caret[2];
    if (!layer->compCursor(caret))
        return false;
    top = caret[0];
    bottom = caret[1];
    return true;
}

bool DT_TextAccess::IsCurrentInFixedWidthMode() const
{
    const GR_TextLayer* layer = LiveLayer();
    return layer && layer->isFixedWidth();
}

bool DT_TextAccess::HasSelection() const
{
    const GR_TextLayer* layer = LiveLayer();
    return layer && layer->getSelectionCnt() != 0;
}

// Tests a box that may be rotated. Points outside the upright bounds are rejected first; then a
// vertical ray as long as the bounds are high is crossed with the four edges, and exactly one
// crossing means inside.
bool DT_TextAccess::pointIsInsideBox(GR_Point2d p, const GR_Point2d corners[4])
{
    double minX = corners[0].m_x, maxX = corners[0].m_x, minY = corners[0].m_y, maxY = corners[0].m_y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].m_x);
        maxX = std::max(maxX, corners[i].m_x);
        minY = std::min(minY, corners[i].m_y);
        maxY = std::max(maxY, corners[i].m_y);
    }
    if (p.m_x < minX || p.m_x > maxX || p.m_y < minY || p.m_y > maxY)
        return false;
    // With corners (0,-2), (2,0), (0,2), (-2,0) the height is 4. From (0.5,0) the ray meets one
    // edge, at y 1.5: inside. From (1.5,-1.5) it meets two, at y -0.5 and 0.5, and from (1.5,1.5)
    // none: both outside.
    const GR_Segment2d ray(p, GR_Point2d {p.m_x, p.m_y + (maxY - minY)});
    int crossings = 0;
    for (int i = 0; i < 4; ++i) {
        GR_Segment2d::IntersectionType meeting {};
        if (ray.GetNonColinearIntersection(GR_Segment2d(corners[i], corners[(i + 1) % 4]), meeting))
            ++crossings;
    }
    return crossings == 1;
}

bool DT_TextAccess::PointIsOnText(const GR_Point2d& p, bool select)
{
    if (!m_drawing)
        return false;
    // Goes from the top node downwards, so where layers overlap the first hit is the uppermost
    // one.
    for (GR_TextNode* node = m_drawing->GetTopTextNode(); node; node = node->GetPreviousTextNode()) {
        if (!node->m_textLayer)
            continue;
        GR_Point2d corners[4];
        node->m_textLayer->getTransfoBox(corners);
        if (pointIsInsideBox(p, corners)) {
            if (select)
                SetCurrentPosition(UT_NodePosition(node));
            return true;
        }
    }
    return false;
}

void DT_TextAccess::GetIntersectingTextLayers(const GR_BezierPath2d& path, std::vector<const GR_TextLayer*>& out) const
{
    if (!m_drawing)
        return;
    // Only boxes are compared, so a layer can be reported although the path itself does not touch
    // its text. The results are appended in order from bottom to top; what the list already held
    // stays.
    const GR_Box2d pathBox = path.GetBox();
    for (GR_TextNode* node = m_drawing->GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        if (!node->m_textLayer)
            continue;
        GR_Point2d corners[4];
        node->m_textLayer->getTransfoBox(corners);
        GR_Box2d box;
        for (const GR_Point2d& corner : corners)
            box.AddClosed(corner);
        if (box.IsIntersecting(pathBox))
            out.push_back(node->m_textLayer);
    }
}

// Makes a new layer current and returns its node, or null when none could be created. With a
// model, the model's content is copied and shifted by the offset, and the point is not used;
// without one, an empty layer is placed at the point and given the font panel's values.
GR_TextNode* DT_TextAccess::CreateNewTextObject(
    const GR_Point2d& at, const GR_Point2d&, bool record, const GR_TextLayer* model, const GR_Vector2d& offset)
{
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    SetCurrentDrawing(access.GetCurrentDrawing());
    GR_TextLayer* layer = access.CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr));
    if (!layer)
        return nullptr;
    m_layer = layer;
    if (model) {
        *layer = *model;
        layer->translate(offset);
    } else {
        layer->translate(GR_Vector2d {at.m_x, at.m_y});
    }
    GR_TextNode* node = layer->GetTextNode();
    m_position = UT_NodePosition(node);
    if (record && node && m_drawing) {
        // The undo of a creation is a removal. Its kRemove command stores no text now; the text is
        // read when the undo runs, so a redo brings back what was typed in the meantime.
        auto command = std::make_unique<DT_SwapTextLayerCommand>(*node, m_position, *m_drawing,
            DT_SwapTextLayerCommand::kRemove, SnapshotToolSelection(Manager(m_context)), UT_NodePosition());
        Record(std::move(command), UT_String(u"New Text Object"));
    }
    if (!model)
        SetFontProperties(OB_FontPropUpdateData {kAll, false}, false);
    m_typingRun = false;
    UpdateModificationFlags();
    return node;
}

// Ends work on the current layer and deletes it if it holds no text, so that abandoned empty text
// objects do not stay in the drawing.
void DT_TextAccess::StopEditing()
{
    UpdateCurrentTextLayer(false);
    if (m_layer) {
        // After selecting everything, a count of zero can only mean an empty layer.
        m_layer->selectAll();
        if (m_layer->getSelectionCnt() == 0 && m_drawing && m_layer->GetTextNode()) {
            // The command stores the node as it is, so it has to be built before the node is
            // erased below.
            auto command = std::make_unique<DT_SwapTextLayerCommand>(*m_layer->GetTextNode(), m_position, *m_drawing,
                DT_SwapTextLayerCommand::kInsert, SnapshotToolSelection(Manager(m_context)), UT_NodePosition());
            Record(std::move(command), UT_String(u"Delete Text Object"));
            GR_DrawingAccess access(m_context.GetGrOps());
            access.SetCurrentDrawing(m_drawing);
            access.EraseTextNodeAt(m_position);
            UpdateModificationFlags();
        }
    }
    m_layer = nullptr;
    m_position = UT_NodePosition();
    m_typingRun = false;
}

void DT_TextAccess::BeginMove()
{
    UpdateCurrentTextLayer(false);
    // A full copy of the layer, because MoveTextObject changes the live layer directly without
    // recording. EndMove turns the copy into one undo step for the whole drag, however many moves
    // it had.
    m_moveSnapshot = m_layer ? std::make_unique<GR_TextLayer>(*m_layer) : nullptr;
}

void DT_TextAccess::MoveTextObject(const GR_Vector2d& v)
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->translate(v);
}

void DT_TextAccess::EndMove()
{
    UpdateCurrentTextLayer(false);
    if (m_moveSnapshot && m_layer && m_drawing) {
        // The node to store wraps the layer as it was before the move.
        GR_TextNode before(m_moveSnapshot.release());
        auto command = std::make_unique<DT_SwapTextLayerCommand>(before, m_position, *m_drawing,
            DT_SwapTextLayerCommand::kTransform, SnapshotToolSelection(Manager(m_context)), UT_NodePosition());
        Record(std::move(command), UT_String(u"Move Text Object"));
    }
    // Drops the snapshot also when no step was recorded, for example because the layer is gone, so
    // a later EndMove cannot use an old one.
    m_moveSnapshot.reset();
    UpdateCurrentTextLayer(true);
    UpdateModificationFlags();
}

// Makes outside text fit for a layer. It refuses text over the length limit or with half a
// surrogate pair, leaving out empty. Line ends become usEol, tabs stay and other control
// characters are dropped without failing, so true can come with an empty result.
bool DT_TextAccess::CleanText(const UT_String& text, UT_String& out)
{
    out.clear();
    if (text.size() > kMaxInsertUnits)
        return false;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                out.clear();
                return false;
            }
            out.push_back(unit);
            // Both halves are taken in one step; the loop's own increment then moves past the
            // pair.
            out.push_back(text[++i]);
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            out.clear();
            return false;
        }
        if (unit == u'\r') {
            // A carriage return and line feed count as one line end: "a\r\nb" gives a, usEol, b,
            // while a lone carriage return also gives one usEol.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.push_back(char16_t(GR_TextLayer::usEol));
        } else if (unit == u'\n' || unit == 0x2028 || unit == 0x2029) {
            out.push_back(char16_t(GR_TextLayer::usEol));
        } else if (unit == u'\t' || (unit >= 0x20 && unit != 0x7F && !(unit >= 0x80 && unit < 0xA0))) {
            out.push_back(unit);
        }
    }
    return true;
}

// Applies one key to the copy, not to the live layer, and tells ManageKeyboardInput what kind of
// edit it was. On kNone the copy is thrown away, so nothing reaches the drawing.
DT_TextAccess::KeyKind DT_TextAccess::ApplyKey(GR_TextLayer& copy, PL_Keyboard::Key key, const UT_String& text)
{
    const int code = key.GetCode();
    // With the command key held, the key's text is never inserted; combinations not listed do
    // nothing.
    if (m_command) {
        switch (code) {
        case kKeyA:
            if (m_shift)
                return KeyKind::kNone;
            copy.selectAll();
            return KeyKind::kSelect;
        case kKeyC:
            CopyText(&copy);
            return KeyKind::kNone;
        case kKeyV:
            return PasteText(&copy) ? KeyKind::kPaste : KeyKind::kNone;
        case kKeyX:
            // Without a selection deleteChar would act at the caret as the Delete key does, and
            // remove text that was never copied.
            if (copy.getSelectionCnt() == 0)
                return KeyKind::kNone;
            CopyText(&copy);
            copy.deleteChar();
            return KeyKind::kChange;
        default:
            return KeyKind::kNone;
        }
    }
    switch (code) {
    case kKeyTab:
        copy.insertCharacter(9);
        return KeyKind::kChange;
    case kKeyBackspace:
        copy.backSpace();
        return KeyKind::kChange;
    case kKeyReturn:
    case kKeyEnter:
        copy.insertCharacter(GR_TextLayer::usEol);
        return KeyKind::kChange;
    case kKeyDelete:
        copy.deleteChar();
        return KeyKind::kChange;
    case kKeyHome:
        m_shift ? copy.selectToFirstChar() : void(copy.goToFirstChar());
        return KeyKind::kCaret;
    case kKeyEnd:
        m_shift ? copy.selectToLastChar() : void(copy.goToLastChar());
        return KeyKind::kCaret;
    case kKeyLeft:
        m_shift ? copy.decrementSelection() : void(copy.goToPrevChar());
        return KeyKind::kCaret;
    case kKeyRight:
        m_shift ? copy.incrementSelection() : void(copy.goToNextChar());
        return KeyKind::kCaret;
    // These keys are listed so that they end here and do not fall through to the insertion of
    // their text.
    case kKeyInsert:
    case kKeyUp:
    case kKeyDown:
    case kKeyShift:
    case kKeyControl:
    case kKeyAlt:
        return KeyKind::kNone;
    default:
        break;
    }
    // The whole text of the key: a character beyond the first plane comes
    // as two units, composed input as several.
    UT_String clean;
    if (text.empty() || !CleanText(text, clean) || clean.empty())
        return KeyKind::kNone;
    copy.insertString(clean);
    return KeyKind::kChange;
}

// Runs a key on a copy of the current layer and decides how the result is written back and whether
// it opens an undo step. The modifier members must be set before ApplyKey, which reads them.
void DT_TextAccess::ManageKeyboardInput(PL_Keyboard::Key key, const UT_String& text)
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    const PL_Keyboard::Flags flags(true);
    m_shift = flags.IsShiftPressed();
    m_command = flags.IsCommandPressed();
    m_alternate = flags.IsAlternatePressed();
    if (m_command && key.GetCode() == kKeyZ) {
        // The undo steps replace text nodes: the current layer is found
        // again afterwards.
        if (UT_UndoRedoManager* undo = m_context.m_undoRedo)
            m_shift ? undo->Redo() : undo->Undo();
        // The run's step may be undone: the next change opens a new one.
        m_typingRun = false;
        UpdateCurrentTextLayer(true);
        UpdateModificationFlags();
        return;
    }
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    switch (ApplyKey(*copy, key, text)) {
    case KeyKind::kNone:
        break;
    case KeyKind::kCaret:
        Assign(copy.release());
        // Moving the caret ends the run, so typing at the new place becomes a step of its own.
        m_typingRun = false;
        updateFontTab();
        break;
    case KeyKind::kSelect:
        Assign(copy.release());
        updateFontTab();
        break;
    case KeyKind::kChange:
        // Only the first change of a run records. Typing "abc" stores the text before a; b and c
        // are just assigned, so one undo takes away all three. Redo restores all three as well,
        // because the command stores the present node when it runs.
        if (!m_typingRun) {
            EndUndo(copy.release(), DTString(u"IDS_DT_TEXT_TYPING"), DT_SwapTextLayerCommand::kReplace);
            m_typingRun = true;
        } else if (!SameContent(*copy, *m_layer)) {
            Assign(copy.release());
            updateFontTab();
        }
        break;
    case KeyKind::kPaste:
        // A paste always opens its own step, but leaves the run open, so typing right after it
        // belongs to the same step.
        EndUndo(copy.release(), DTString(u"IDS_DT_TEXT_TYPING"), DT_SwapTextLayerCommand::kReplace);
        m_typingRun = true;
        break;
    }
    UpdateModificationFlags();
}

void DT_TextAccess::SelectAll()
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->selectAll();
}

void DT_TextAccess::StartHighlighting(const GR_Point2d& p)
{
    PointIsOnText(p, true);
    if (m_layer)
        m_layer->setCursorUnderMouse(p, true);
}

void DT_TextAccess::ContinueHighlighting(const GR_Point2d& p)
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        m_layer->setCursorUnderMouse(p, false);
}

// The format at the final caret is published once the drag ends, and the next typed change opens a
// new undo step.
void DT_TextAccess::StopHighlighting(const GR_Point2d& p)
{
    ContinueHighlighting(p);
    updateFontTab();
    m_typingRun = false;
}

// Takes one value from the shared font properties into m_format and applies it to the copy. The
// result is true for character properties and false for paragraph properties and the fill colour;
// SetFontProperties uses it to decide whether an undo step is due.
bool DT_TextAccess::ApplyProperty(GR_TextLayer& copy, int code)
{
    OB_FontProperties& shared = FUI_GlobalFontPropObservable().GetFontProperties();
    switch (code) {
    case kFont:
        m_format.m_font = shared.m_font;
        copy.setFont(m_format.m_font);
        return true;
    case kSize:
        m_format.m_size = shared.m_size;
        // No type smaller than a point.
        if (m_format.m_size >= 1)
            copy.setSize(unsigned(m_format.m_size));
        return true;
    case kBold:
        m_format.m_bold = shared.m_bold;
        copy.setBold(m_format.m_bold);
        return true;
    case kItalic:
        m_format.m_italic = shared.m_italic;
        copy.setItalic(m_format.m_italic);
        return true;
    case kScript:
        m_format.m_script = shared.m_script;
        // Normal script has to switch both off, since either may have been on.
        if (m_format.m_script == OB_FontProperties::eSubscript) {
            copy.setSubscript(true);
        } else if (m_format.m_script == OB_FontProperties::eSuperscript) {
            copy.setSuperscript(true);
        } else {
            copy.setSubscript(false);
            copy.setSuperscript(false);
        }
        return true;
    case kKerning:
        m_format.m_kerning = shared.m_kerning;
        // The casts keep the two uses of setKerning apart: a number sets the amount here, a bool
        // switches kerning on or off below.
        copy.setKerning(int(m_format.m_kerning));
        return true;
    case kKerningOn:
        m_format.m_kerningOn = shared.m_kerningOn;
        copy.setKerning(bool(m_format.m_kerningOn));
        return true;
    case kAlignment:
        m_format.m_alignment = shared.m_alignment;
        // A value beyond the last known alignment stays in m_format but is not turned into an enum
        // value for the layer.
        if (m_format.m_alignment <= unsigned(GR_TextLayer::eJustify))
            copy.setAlignment(GR_TextLayer::BlockFormatStyle_(m_format.m_alignment));
        return false;
    case kIndent:
        m_format.m_indent = shared.m_indent;
        copy.setIndent(m_format.m_indent);
        return false;
    case kLineSpacing:
        m_format.m_lineSpacing = shared.m_lineSpacing;
        copy.setLineSpacing(m_format.m_lineSpacing);
        return false;
    case kLeftMargin:
        m_format.m_leftMargin = shared.m_leftMargin;
        copy.setLeftMargin(m_format.m_leftMargin);
        return false;
    case kRightMargin:
        m_format.m_rightMargin = shared.m_rightMargin;
        copy.setRightMargin(m_format.m_rightMargin);
        return false;
    case kFillColor: {
        const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
        // The current pen's colour wins over the shared one, and is written back so that both
        // agree afterwards.
        const int64_t colour = pen ? pen->m_colorId.GetValue() : shared.m_fillColorId;
        shared.m_fillColorId = colour;
        m_format.m_fillColorId = colour;
        copy.setFillColor(colour);
        return false;
    }
    case kAll: {
        bool character = false;
        for (int each : kAllInOrder)
            character = ApplyProperty(copy, each) || character;
        return character;
    }
    default:
        return false;
    }
}

GR_TextLayer* DT_TextAccess::SetFontProperties(const OB_FontPropUpdateData& update, bool)
{
    m_typingRun = false;
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return nullptr;
    if (update.m_property == kRefreshOnly) {
        updateFontTab();
        return m_layer;
    }
    // A code that names no property changes nothing and records nothing.
    if (update.m_property < kAll || update.m_property > kKerningOn || update.m_property == 7)
        return m_layer;
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    const bool character = ApplyProperty(*copy, update.m_property);
    // A character property without a selection is written back without an undo step. Paragraph
    // properties and the fill colour are recorded even with a bare caret.
    if (update.m_recordUndo && (!character || copy->getSelectionCnt() != 0))
        EndUndo(copy.release(), DTString(u"IDS_DT_TEXT_PROPERTY_CHANGE"), DT_SwapTextLayerCommand::kReplace);
    else
        Assign(copy.release());
    UpdateModificationFlags();
    return m_layer;
}

void DT_TextAccess::SetFixedWidthMode(bool on)
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    copy->setFixedWidth(on);
    EndUndo(copy.release(), DTString(u"IDS_DT_SET_TEXT_WIDTH_MODE"), DT_SwapTextLayerCommand::kReplace);
    UpdateModificationFlags();
}

void DT_TextAccess::SetCurrentTextBlockWidth(double width)
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    // Fixed width is switched on together with the width, so one undo takes back both.
    copy->setFixedWidth(true);
    copy->setTextWidth(width);
    EndUndo(copy.release(), DTString(u"IDS_DT_SET_TEXT_WIDTH"), DT_SwapTextLayerCommand::kReplace);
    UpdateModificationFlags();
}

// Publishes the format at the caret to the font panel and the current pen. Without a layer the
// last known m_format is sent again.
void DT_TextAccess::updateFontTab()
{
    UpdateCurrentTextLayer(false);
    if (m_layer) {
        const GR_TextLayer::TextCursor::TextCursorState& state = m_layer->getState();
        m_format.m_font = state.m_fontId;
        m_format.m_size = int32_t(state.m_size);
        m_format.m_bold = state.m_bold;
        m_format.m_italic = state.m_italic;
        m_format.m_script = state.m_subscript ? OB_FontProperties::eSubscript
            : state.m_superscript             ? OB_FontProperties::eSuperscript
                                              : OB_FontProperties::eNormal;
        m_format.m_kerningOn = state.m_kerningOn;
        m_format.m_kerning = state.m_kerning;
        m_format.m_fillColorId = state.m_fillColor;
        m_format.m_alignment = unsigned(m_layer->getAlignment());
        m_format.m_indent = m_layer->getIndent();
        m_format.m_leftMargin = m_layer->getLeftMargin();
        m_format.m_rightMargin = m_layer->getRightMargin();
        m_format.m_lineSpacing = m_layer->getLineSpacing();
    }
    DT_DrawingToolManager& manager = Manager(m_context);
    // The shared properties are set before the observers are told, so that they read the new
    // values.
    FUI_GlobalFontPropObservable().GetFontProperties() = m_format;
    FUI_GlobalFontPropObservable().UpdateAllObserver(&manager, OB_FontPropUpdateData {kAll, false});
    if (CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen())
        pen->m_colorId = CM_ColorId_t::FromValue(m_format.m_fillColorId);
    OB_PenStyleUpdateData data(OB_PenStyleUpdateData::kColorChanged, false, false, OB_PenStyleUpdateData::kSingle, 0,
        CM_ColorId_t::FromValue(m_format.m_fillColorId));
    GR_GlobalPenStyleObservable.UpdateAllObserver(&manager, data);
}

// The menu's cut and paste change the text as Ctrl+X and Ctrl+V do, each
// as an undo step of its own: without one the text they took away or put
// in could not be had back, and the next undo would skip over them.
void DT_TextAccess::Cut()
{
    UpdateCurrentTextLayer(false);
    if (!m_layer || m_layer->getSelectionCnt() == 0)
        return;
    // The clipboard is filled from the live layer before the copy loses its selected text.
    CopyText(m_layer);
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    copy->deleteChar();
    EndUndo(copy.release(), DTString(u"IDS_DT_TEXT_TYPING"), DT_SwapTextLayerCommand::kReplace);
    m_typingRun = false;
    UpdateModificationFlags();
}

void DT_TextAccess::Copy()
{
    UpdateCurrentTextLayer(false);
    if (m_layer)
        CopyText(m_layer);
}

void DT_TextAccess::Paste()
{
    UpdateCurrentTextLayer(false);
    if (!m_layer)
        return;
    std::unique_ptr<GR_TextLayer> copy(BeginUndo());
    // When the paste is refused or empty, only the copy is discarded: the layer keeps its text and
    // no step is recorded.
    if (!PasteText(copy.get()))
        return;
    EndUndo(copy.release(), DTString(u"IDS_DT_TEXT_TYPING"), DT_SwapTextLayerCommand::kReplace);
    m_typingRun = false;
    UpdateModificationFlags();
}

void DT_TextAccess::CopyText(GR_TextLayer* layer)
{
    // An empty selection leaves the clipboard's content as it is.
    if (!layer || layer->getSelectionCnt() == 0)
        return;
    UT_String text = layer->getSelectedText();
    // The clipboard's line ends are the platform's.
    std::replace(text.begin(), text.end(), char16_t(GR_TextLayer::usEol), u'\n');
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text.ToQString());
}

bool DT_TextAccess::PasteText(GR_TextLayer* layer)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!layer || !clipboard)
        return false;
    const UT_String text(clipboard->text());
    if (text.empty())
        return false;
    UT_String clean;
    // Only refused text brings up the warning; text that is empty after cleaning, such as control
    // characters alone, is ignored silently.
    if (!CleanText(text, clean)) {
        UT_WarningMessage(DTString(u"IDS_DT_TEXT_PASTE_REFUSED"));
        return false;
    }
    if (clean.empty())
        return false;
    layer->insertString(clean);
    UpdateModificationFlags();
    return true;
}

// Records nothing yet. The caller owns the copy and passes it to EndUndo or Assign, or drops it to
// cancel the edit. Null when no layer is current.
GR_TextLayer* DT_TextAccess::BeginUndo() const
{
    return m_layer ? new GR_TextLayer(*m_layer) : nullptr;
}

// Takes over the edited copy in every case, also when it returns early without a layer, drawing or
// node.
void DT_TextAccess::EndUndo(GR_TextLayer* edited, const UT_String& label, DT_SwapTextLayerCommand::Type kind)
{
    std::unique_ptr<GR_TextLayer> copy(edited);
    if (!copy || !m_layer || !m_drawing || !m_layer->GetTextNode())
        return;
    // Built before the assignment below, because the command stores the node as it is now, which
    // is the state to return to. Afterwards it would hold the edited text and undo would change
    // nothing.
    auto command = std::make_unique<DT_SwapTextLayerCommand>(*m_layer->GetTextNode(), m_position, *m_drawing, kind,
        SnapshotToolSelection(Manager(m_context)), UT_NodePosition());
    copy->cleanUp();
    *m_layer = *copy;
    copy.reset();
    Record(std::move(command), label);
    UpdateCurrentTextLayer(true);
}

void DT_TextAccess::Assign(GR_TextLayer* edited)
{
    std::unique_ptr<GR_TextLayer> copy(edited);
    if (!copy || !m_layer)
        return;
    // Every edit leaves the layer compacted, as the steps store it: undo
    // then gives back exactly the layer the user saw.
    copy->cleanUp();
    *m_layer = *copy;
}

void DT_TextAccess::UpdateModificationFlags()
{
    if (m_drawing)
        m_drawing->UpdateModificationFlags();
}

// Without an undo manager the command is simply destroyed; the edit itself is still made.
void DT_TextAccess::Record(std::unique_ptr<DT_SwapTextLayerCommand> command, const UT_String& label)
{
    if (UT_UndoRedoManager* undo = m_context.m_undoRedo)
        undo->AddUndo(std::move(command), label);
}

void DT_TextAccess::DrawCurrentWithSelection(CGraphicOps& ops)
{
    UpdateCurrentTextLayer(false);
    if (m_drawing && m_layer && m_layer->getSelectionCnt() != 0)
        m_layer->DrawSelection(ops);
}
