#pragma once

#include "AS_DrawingKey.h"
#include "CM_ColorRecoveryInfo.h"
#include "DT_DrawingSelection.h"
#include "GR_Layer.h"
#include "GR_Point2d.h"
#include "UT_Id.h"
#include "UT_SharedPtr.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class DT_VectorToolContext;
class GR_Color;
class GR_TextLayer;
class GR_VectorDrawingObj;
class UT_Rect;

// The select tool's clipboard record: writing a selection, reading a record
// back whole and checked, and where a paste lands. The scissor tool and the
// template commands share these operations.
class DT_SelectToolClipboard
{
public:
    using StrokeDataMap = DT_DrawingSelection::StrokeDataMap;
    using LayerTypeMap = std::map<UT_NodePosition, GR_Layer::LayerType>;
    using TextLayers = std::vector<GR_TextLayer*>;
    using ColorMap = std::map<const GR_Color*, UT_SharedPtr<GR_Color>>;
    using PasteOffsets = std::pair<GR_Vector2d, GR_Vector2d>;

    // Deepest group nesting a pasted layer may sit in.
    static constexpr size_t kMaxDepth = 32;

    // A record read back: it owns its stroke copies, text layers and
    // recovery colours until they are handed over.
    struct Record
    {
        Record() = default;
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record();

        UT_Id m_pasteId = UT_Id(0);
        AS_DrawingKey m_source;
        CM_ColorRecoveryMap m_colors;
        StrokeDataMap m_layers;
        LayerTypeMap m_types;
        TextLayers m_texts;
        bool IsEmpty() const { return m_layers.empty() && m_texts.empty(); }
    };

    static const UT_String& GetToolHeader();

    // The colours are looked up for the store's scene.
    static void BuilSelectionColorMap(
        const DT_DrawingSelection* selection, CM_ColorRecoveryMap& map, const CPersistentStore& store);
    static void BuilSelectionColorMap(
        const GR_VectorDrawingObj* drawing, CM_ColorRecoveryMap& map, const CPersistentStore& store);
    static void BuildSingleColor(const CM_ColorId_t& id, const CPersistentStore& store, CM_ColorRecoveryMap& map);

    // Layer count and blocks; the copies are deleted once written.
    static void SerializeDrawingSelectionToStore(
        StrokeDataMap& strokes, const GR_VectorDrawingObj* drawing, CPersistentStore& store);
    // The same blocks for the strokes `selection` holds, as copies of them
    // would write them.
    static void SerializeSelectionToStore(
        const DT_DrawingSelection& selection, const GR_VectorDrawingObj* drawing, CPersistentStore& store);
    // Reads the blocks and checks their positions: at least two components,
    // a top-level index dense from the first, no deeper than kMaxDepth, a
    // known layer type and counts the bytes left can hold. Throws the
    // storage error for a damaged block, keeping nothing.
    static void ReadDrawingSelectionFromStore(StrokeDataMap& strokes, LayerTypeMap& types, CPersistentStore& store);
    static void SerializeTextSelectionToStore(
        const DT_DrawingSelection::TextLayers& texts, const GR_VectorDrawingObj* drawing, CPersistentStore& store);
    static void ReadTextSelectionFromStore(TextLayers& texts, CPersistentStore& store);

    // The whole record (text layers above version 51, nothing after them);
    // false, `record` left empty, for another header or a damaged record.
    static bool ReadRecord(Record& record, CPersistentStore& store);

    // Copy: the selection of the context's vector drawing; false, nothing
    // written, without one.
    static bool Copy(DT_VectorToolContext& context, const DT_DrawingSelection& selection, CPersistentStore& store);
    // Paste into the current drawing (created in an empty cell), as the new
    // selection; `view` is the canvas's client rectangle. A refused record
    // changes nothing.
    static bool Paste(DT_VectorToolContext& context, CPersistentStore& store, const UT_Rect& view);

    static GR_Vector2d CalculatePasteOffset(CGraphicOps& ops, PasteOffsets& offsets);
    // The next cascade position; true when nothing fitted and the objects
    // were centred in the view, the cascade left as it was.
    static bool CalculateFinalPastePos(
        CGraphicOps& ops, const GR_Point2d& centre, const UT_Rect& view, PasteOffsets& offsets, GR_Vector2d& offset);
    static GR_Vector2d OffsetForPastedObjects(DT_VectorToolContext& context, CGraphicOps& ops, const UT_Rect& view,
        const StrokeDataMap& strokes, const UT_Id& pasteId, const AS_DrawingKey& source);
    static void ApplyOffsetToObjects(
        const GR_Vector2d& offset, DT_DrawingSelection::StrokeDataContainer& container, ColorMap& colors);
};
