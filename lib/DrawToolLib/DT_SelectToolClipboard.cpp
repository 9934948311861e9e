/*
 * Writes the selection of a vector drawing to a store as one record and pastes such a record into
 * the current drawing. Copy and ReadRecord must agree on the order: paste id, header, source key,
 * colours, layer blocks, then text layers. Paste fills a Record first, which owns the loaded
 * strokes, texts and colours, and hands parts of it over to the palettes and the drawing. The tool
 * context keeps the paste id and a pair of offsets per drawing between calls: Copy starts them and
 * OffsetForPastedObjects advances them, so that repeated pastes step aside.
 */
#include "DT_SelectToolClipboard.h"

#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_UtilitiesStream.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_StreamForms.h"
#include "DT_TextAccess.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_Matrix2x3.h"
#include "GR_RecordBuffer.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_LoadString.h"
#include "UT_Node.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <set>
#include <vector>

namespace {

// The last file version whose records end after the layer blocks: at 51 any byte left over is an
// error, from 52 on a text section is read.
constexpr int32_t kTextVersion = 51;
// A block's least bytes: a one-component position, its type, a count.
constexpr uint64_t kLeastBlockBytes = 4 + 4 + 2 + 4;
constexpr uint64_t kLeastStrokeBytes = 8;
constexpr uint64_t kLeastTextBytes = 4;

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// Reads a count and refuses one that the remaining bytes cannot hold, so a damaged count fails
// here instead of driving a huge loop. With 100 bytes left and 14 bytes as the least size, 7
// passes and 8 throws. The least size has to stay a true lower bound, or valid records would be
// refused.
uint32_t ReadCount(CPersistentStore& store, uint64_t leastBytesEach)
{
    uint32_t count = 0;
    store >> count;
    if (count > store.Remaining() / leastBytesEach)
        store.ThrowUnexpectedData();
    return count;
}

// Accepts two separate ranges of the enumeration; a value between them is refused as well, so a
// new layer type outside both must be added here before its records can be read.
bool KnownLayerType(int16_t type)
{
    return (type >= GR_Layer::kDefault && type <= GR_Layer::kLine)
        || (type >= GR_Layer::kSwfImport && type <= GR_Layer::kVectorisation);
}

// Frees the strokes and empties the list, so a second call on the same list, as from a destructor
// after an early cleanup, does nothing.
void DeleteStrokes(std::vector<GR_StrokeData*>& strokes)
{
    for (GR_StrokeData* data : strokes)
        delete data;
    strokes.clear();
}

// Every layer of the drawing's layer tree.
std::set<const GR_Layer*> LiveLayers(const GR_VectorDrawingObj& drawing)
{
    std::set<const GR_Layer*> live;
    std::vector<const UT_Node*> pending;
    if (const UT_Node* root = drawing.GetRootnode())
        pending.push_back(root);
    // An explicit stack replaces recursion. Group nodes fail the cast or carry no layer, but their
    // children are still visited.
    while (!pending.empty()) {
        const UT_Node* node = pending.back();
        pending.pop_back();
        if (const auto* layerNode = dynamic_cast<const GR_LayerNode*>(node); layerNode && layerNode->m_layer)
            live.insert(layerNode->m_layer);
        for (const UT_Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            pending.push_back(child);
    }
    return live;
}

} // namespace

// The record owns whatever is still in its containers. Code that passes strokes or colours on must
// clear the container afterwards, or they would be deleted a second time here.
DT_SelectToolClipboard::Record::~Record()
{
    for (auto& [position, container] : m_layers)
        DeleteStrokes(container.m_strokes);
    for (GR_TextLayer* text : m_texts)
        delete text;
    CM_DeleteRecoveryColors(m_colors);
}

const UT_String& DT_SelectToolClipboard::GetToolHeader()
{
    static const UT_String header(u"DT_SelectTool");
    return header;
}

// Adds the palette, colour and style of one id to the map. An id of -1, a store without palettes,
// an id already present and an id the palettes cannot resolve are all passed over quietly, so
// callers need not check first.
void DT_SelectToolClipboard::BuildSingleColor(
    const CM_ColorId_t& id, const CPersistentStore& store, CM_ColorRecoveryMap& map)
{
    const CM_PaletteList* palettes = store.GetPalettes();
    if (id == CM_ColorId_t(-1) || !palettes || map.count(id))
        return;
    const CM_StylizedColor found = palettes->GetColor(AS_DopeSheetId(store.GetDopeSheetId()), id);
    if (!found.m_color)
        return;
    // The map gets the palette list's own colour object, not a copy; only the const is cast away
    // to fit the entry's type.
    map.emplace(id,
        CM_ColorRecoveryInfo(
            palettes->GetPaletteForColor(id), const_cast<CM_BaseColorObj*>(found.m_color), found.m_style));
}

namespace {

void AddStrokeColors(const GR_VectorStroke& stroke, CM_ColorRecoveryMap& map, const CPersistentStore& store)
{
    for (const auto side : {GR_VectorStroke::Side0, GR_VectorStroke::Side1})
        if (const GR_Color* colour = stroke.GetColor(side).Get())
            DT_SelectToolClipboard::BuildSingleColor(colour->GetColorID(), store, map);
}

} // namespace

void DT_SelectToolClipboard::BuilSelectionColorMap(
    const DT_DrawingSelection* selection, CM_ColorRecoveryMap& map, const CPersistentStore& store)
{
    if (!selection)
        return;
    // Zones give their inside colour, lines both side colours. Layers without a selected zone or
    // line add nothing.
    for (const auto& [layer, entry] : selection->GetLayers()) {
        for (const GR_Contour* zone : entry.first)
            if (const GR_Color* inside = zone->GetInsideColor().Get())
                BuildSingleColor(inside->GetColorID(), store, map);
        for (const GR_VectorStroke* line : entry.second) {
            AddStrokeColors(*line, map, store);
            const GR_LineStyle& style = line->GetLineStyle();
            // Only these two line types contribute the colour id of their style; for other types
            // the id is left out of the map.
            if (style.GetLineType() == GR_LineStyle::kColoredLine || style.GetLineType() == GR_LineStyle::kThickLine)
                BuildSingleColor(style.GetColorID(), store, map);
        }
    }
}

// Gathers the colours of a whole drawing rather than of a selection; Copy uses it for the drawing
// inside each text layer. Only the side colours of the strokes are taken, not those of their line
// styles.
void DT_SelectToolClipboard::BuilSelectionColorMap(
    const GR_VectorDrawingObj* drawing, CM_ColorRecoveryMap& map, const CPersistentStore& store)
{
    if (!drawing)
        return;
    for (GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode())
        if (const GR_Layer* layer = node->m_layer)
            for (const GR_VectorStroke* stroke : *layer)
                AddStrokeColors(*stroke, map, store);
}

namespace {

// The layer blocks of a record, in position order: the count, then per
// block its position, renumbered so that the top-level indices run densely
// from 0 (the blocks land above whatever the target holds), its layer type
// and what `strokes(value, out)` gathers, a stroke count first.
template <class Blocks, class Strokes>
void StoreBlocks(Blocks& blocks, const GR_VectorDrawingObj* drawing, CPersistentStore& store, Strokes strokes)
{
    store << uint32_t(blocks.size());
    uint32_t top = 0;
    bool first = true;
    uint32_t previous = 0;
    for (auto& [position, value] : blocks) {
        UT_NodePosition renumbered = position;
        if (renumbered.size() >= 2) {
            // The index rises only when the original top-level index changes, so blocks of one
            // group stay together: 2, 2, 5 becomes 0, 0, 1. This relies on the map handing out
            // positions in ascending order.
            if (!first && renumbered[1] != previous)
                ++top;
            previous = renumbered[1];
            renumbered[1] = top;
            first = false;
        }
        store << renumbered.GetIndexes();
        // The lookup needs the original position, since the renumbered one may name another layer.
        // Without a drawing or a layer there, the default type is written.
        const GR_Layer* layer = drawing ? drawing->GetLayerAt(position) : nullptr;
        GR_RecordBuffer out(store);
        out.PutU16(uint16_t(int16_t(layer ? layer->GetLayerType() : GR_Layer::kDefault)));
        strokes(value, out);
        out.Flush();
    }
}

void AppendCopies(const std::vector<GR_StrokeData*>& copies, GR_RecordBuffer& out)
{
    out.PutU32(uint32_t(copies.size()));
    for (const GR_StrokeData* data : copies)
        GR_StrokeData::AppendRecord(
            out, data->m_lineStyle, data->m_color0, data->m_color1, data->m_headStop, data->m_tailStop, data->m_path);
}

} // namespace

// Consumes the strokes: each container is emptied once its block has been written, while the
// positions stay in the map. The caller must not use the stroke pointers afterwards.
void DT_SelectToolClipboard::SerializeDrawingSelectionToStore(
    StrokeDataMap& strokes, const GR_VectorDrawingObj* drawing, CPersistentStore& store)
{
    StoreBlocks(strokes, drawing, store, [](DT_DrawingSelection::StrokeDataContainer& container, GR_RecordBuffer& out) {
        AppendCopies(container.m_strokes, out);
        out.Flush();
        DeleteStrokes(container.m_strokes);
    });
}

void DT_SelectToolClipboard::SerializeSelectionToStore(
    const DT_DrawingSelection& selection, const GR_VectorDrawingObj* drawing, CPersistentStore& store)
{
    // A zone is written as copies of its boundary strokes carrying its
    // colour, made as for any other copy of the selection; lines are
    // written straight from the strokes, without their colours. Every copy
    // lives until the record is written: the store knows the colours it
    // wrote by their addresses.
    struct Block
    {
        const GR_Layer* m_layer = nullptr;
        const DT_DrawingSelection::LayerEntry* m_entry = nullptr;
    };
    // Keyed by position because the reader demands strictly ascending blocks, an order the
    // selection's own map of layers need not have.
    std::map<UT_NodePosition, Block> blocks;
    StrokeDataMap copies;
    DT_SelectionManipulator manipulator;
    for (const auto& [layer, entry] : selection.GetLayers()) {
        // A layer without a node has no position in the tree and cannot be written as a block.
        if (!layer || !layer->GetLayerNode())
            continue;
        const UT_NodePosition position(layer->GetLayerNode());
        blocks[position] = Block {layer, &entry};
        // Copies are made only for layers with selected zones. A layer found in the copies is
        // later written from them alone, and its line set is then not read.
        if (!entry.first.empty())
            manipulator.GetOriginalStrokes(selection, *layer, copies);
    }
    try {
        StoreBlocks(blocks, drawing, store, [&](const Block& block, GR_RecordBuffer& out) {
            const auto copied = copies.find(UT_NodePosition(block.m_layer->GetLayerNode()));
            if (copied != copies.end()) {
                AppendCopies(copied->second.m_strokes, out);
                return;
            }
            const DT_DrawingSelection::LineSet& lines = block.m_entry->second;
            const UT_SharedPtr<GR_Color> none;
            // A set can hold a null pointer at most once, so this subtracts 0 or 1. The count must
            // match the records written by the loop below, which skips null, or the reader would
            // lose its place.
            out.PutU32(uint32_t(lines.size() - lines.count(nullptr)));
            for (const GR_VectorStroke* line : lines)
                if (line)
                    GR_StrokeData::AppendRecord(out, line->GetLineStyle(), none, none, line->GetHeadStop(),
                        line->GetTailStop(), line->GetPath());
        });
    } catch (...) {
        // The copies are raw pointers, so they have to be freed on this path too before the
        // exception travels on.
        DT_SelectionManipulator::ClearContainer(copies);
        throw;
    }
    DT_SelectionManipulator::ClearContainer(copies);
}

// Builds the blocks in a local map and hands them over only when all have passed. On failure the
// strokes argument is untouched, the types are cleared and the exception goes on. The strokes map
// should come in empty, as the final move replaces its contents without deleting strokes it held.
void DT_SelectToolClipboard::ReadDrawingSelectionFromStore(
    StrokeDataMap& strokes, LayerTypeMap& types, CPersistentStore& store)
{
    StrokeDataMap read;
    try {
        const uint32_t count = ReadCount(store, kLeastBlockBytes);
        uint32_t top = 0;
        for (uint32_t i = 0; i < count; ++i) {
            std::vector<unsigned int> indexes;
            store >> indexes;
            // The root, then a dense top level: the first block at 0, each
            // next one at the same index or one above.
            if (indexes.size() < 2 || indexes.size() > kMaxDepth || indexes[0] != 0)
                store.ThrowUnexpectedData();
            if (i == 0 ? indexes[1] != 0 : (indexes[1] != top && indexes[1] != top + 1))
                store.ThrowUnexpectedData();
            top = indexes[1];
            // Deeper indices may have gaps but are capped by the block count: with 3 blocks an
            // index of 3 passes and 4 throws.
            for (size_t k = 2; k < indexes.size(); ++k)
                if (indexes[k] > count)
                    store.ThrowUnexpectedData();
            UT_NodePosition position;
            for (const unsigned int index : indexes)
                position.Append(index);
            // Each position must lie strictly after the last one read. This also rules out
            // duplicates, so the container fetched below is always a new, empty one.
            if (!read.empty() && !(read.rbegin()->first < position))
                store.ThrowUnexpectedData();
            int16_t type = 0;
            store >> type;
            if (!KnownLayerType(type))
                store.ThrowUnexpectedData();
            // The container enters the map before its strokes are read, so the handler below finds
            // and frees the strokes of a half-read block.
            DT_DrawingSelection::StrokeDataContainer& container = read[position];
            const uint32_t strokeCount = ReadCount(store, kLeastStrokeBytes);
            for (uint32_t k = 0; k < strokeCount; ++k) {
                // The stroke stays under the smart pointer until it is loaded and checked, because
                // both steps can throw before the container owns it.
                auto data = std::make_unique<GR_StrokeData>();
                data->Load(store, true);
                if (data->m_path.GetNumPoints() == 0)
                    store.ThrowUnexpectedData();
                container.m_strokes.push_back(data.release());
            }
            types[position] = GR_Layer::LayerType(type);
        }
    } catch (...) {
        for (auto& [position, container] : read)
            DeleteStrokes(container.m_strokes);
        types.clear();
        throw;
    }
    strokes = std::move(read);
}

void DT_SelectToolClipboard::SerializeTextSelectionToStore(
    const DT_DrawingSelection::TextLayers& texts, const GR_VectorDrawingObj*, CPersistentStore& store)
{
    store << uint32_t(texts.size());
    for (const GR_TextLayer* text : texts)
        text->Store(store);
}

// Works like the reader of the layer blocks: texts collect in a local list, are freed on failure
// and reach the caller only when complete.
void DT_SelectToolClipboard::ReadTextSelectionFromStore(TextLayers& texts, CPersistentStore& store)
{
    TextLayers read;
    try {
        const uint32_t count = ReadCount(store, kLeastTextBytes);
        for (uint32_t i = 0; i < count; ++i) {
            auto text = std::make_unique<GR_TextLayer>();
            text->Load(store);
            read.push_back(text.release());
        }
    } catch (...) {
        for (GR_TextLayer* text : read)
            delete text;
        throw;
    }
    texts = std::move(read);
}

// Returns false for a foreign header, for a record with nothing to paste and for a database
// exception; other exceptions pass through. After false the record may be partly filled, and its
// destructor frees what was read.
bool DT_SelectToolClipboard::ReadRecord(Record& record, CPersistentStore& store)
{
    try {
        store >> record.m_pasteId;
        UT_String header;
        store >> header;
        if (header != GetToolHeader())
            return false;
        // The level is read through a 32-bit variable because Copy writes it in that width,
        // whatever the type of the key's own field.
        int32_t level = -1;
        store >> record.m_source.m_sceneId >> level >> record.m_source.m_drawingId;
        record.m_source.m_levelId = level;
        DT_AddColorRecoveryMap(store, record.m_colors);
        ReadDrawingSelectionFromStore(record.m_layers, record.m_types, store);
        if (store.GetFileVersion() > kTextVersion)
            ReadTextSelectionFromStore(record.m_texts, store);
        else if (store.Remaining() != 0)
            store.ThrowUnexpectedData();
        return !record.IsEmpty();
    } catch (const DB_Exception&) {
        return false;
    }
}

// Returns false before writing anything when the current object is not a vector drawing. Otherwise
// it also restarts the paste cascade, so a copy changes the context as well as the store.
bool DT_SelectToolClipboard::Copy(
    DT_VectorToolContext& context, const DT_DrawingSelection& selection, CPersistentStore& store)
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
    if (!drawing)
        return false;
    const UT_Id id;
    store << id;
    context.ClearPasteOffsetMap();
    context.SetPasteID(id);
    // The source drawing gets an entry with zero offsets at once, so the first paste back into it
    // already takes a step and does not cover the originals. Another drawing has no entry yet, and
    // its first paste lands in place.
    context.SetPasteOffsetMap(context.GetCurrentDrawingId(), PasteOffsets());

    store << GetToolHeader();
    const AS_DrawingKey key = context.GetCurrentDrawingId();
    store << key.m_sceneId << int32_t(key.m_levelId) << key.m_drawingId;

    CM_ColorRecoveryMap colours;
    BuilSelectionColorMap(&selection, colours, store);
    for (const GR_TextLayer* text : selection.GetTextLayers())
        BuilSelectionColorMap(&text->getDrawing(context.GetGrOps()), colours, store);
    DT_StoreColorRecoveryMap(store, colours);

    SerializeSelectionToStore(selection, drawing, store);
    SerializeTextSelectionToStore(selection.GetTextLayers(), drawing, store);
    return true;
}

// False means the record was unusable and the drawing, palettes and selection are unchanged. After
// a successful read the pasted layers and texts replace the former selection.
bool DT_SelectToolClipboard::Paste(DT_VectorToolContext& context, CPersistentStore& store, const UT_Rect& view)
{
    // The whole record is read and checked before anything changes.
    Record record;
    if (!ReadRecord(record, store))
        return false;
    if (CM_PaletteList* palettes = store.GetPalettes()) {
        palettes->RecoverPalette(record.m_colors, AS_DopeSheetId(store.GetDopeSheetId()));
        // Cleared without deleting, so the record's destructor leaves alone the colours just
        // passed to the palettes.
        record.m_colors.clear();
    }

    DT_Selection& selection = context.GetSelection();
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    zones.Clear();
    selection.FlushBackup();
    UT_UndoRedoManager* undo = context.m_undoRedo;
    if (undo)
        undo->OpenUndoMark();
    // Loading may create the drawing and report that it did not exist. The paste then gets no undo
    // bracket of its own, and the mark is labelled as creating a drawing.
    bool existed = true;
    context.LoadDrawingObj(&existed);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
    const bool bracket = existed && drawing;
    if (bracket)
        context.BeginUndo(Text(u"IDS_DT_PASTE_OBJECT"));

    GR_Vector2d offset(0, 0);
    if (CGraphicOps* ops = context.GetGrOps())
        offset = OffsetForPastedObjects(context, *ops, view, record.m_layers, record.m_pasteId, record.m_source);

    if (drawing) {
        GR_DrawingAccess& access = context.GetCurrentDrawingAccess();
        std::vector<GR_Layer*> added;
        if (!record.m_layers.empty()) {
            ColorMap moved;
            access.BeginOperations(GR_DrawingAccess::kTopological);
            const UT_Node* root = drawing->GetRootnode();
            uint32_t k = 0;
            // Counts the top-level nodes, which gives the first free index. With three present,
            // blocks whose top-level indices are 0, 0, 1 go to 3, 3, 4.
            for (const UT_Node* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
                ++k;
            uint32_t p = record.m_layers.begin()->first[1];
            for (auto& [position, container] : record.m_layers) {
                if (position[1] != p) {
                    ++k;
                    p = position[1];
                }
                UT_NodePosition target = position;
                target[1] = k;
                // Groups are rebuilt: every missing node on the way is one.
                UT_NodePosition group;
                group.Append(target[0]);
                // Stops before the last index, which belongs to the layer itself: for the target
                // 0, 3, 1 only the group 0, 3 is checked. A target of two indices needs no group.
                for (size_t depth = 1; depth + 1 < target.size(); ++depth) {
                    group.Append(target[depth]);
                    if (!drawing->GetRootnode() || !group.GetNode(*drawing->GetRootnode()))
                        access.CreateGroupNodeAt(group);
                }
                // The strokes are shifted while the record still owns them, before insertion. The
                // colour map is shared by all blocks, so a colour used in several layers is still
                // moved once.
                ApplyOffsetToObjects(offset, container, moved);
                GR_LayerNode* node = access.CreateLayerNodeAt(record.m_types[position], target);
                if (!node || !node->m_layer) {
                    // Without a layer to take them the strokes are dropped and the paste goes on
                    // with the next block.
                    DeleteStrokes(container.m_strokes);
                    continue;
                }
                access.Insert(container.m_strokes, node->m_layer);
                // Emptied without deleting, because the inserted strokes now belong to the drawing
                // and the record must not free them.
                container.m_strokes.clear();
                added.push_back(node->m_layer);
            }
            access.EndOperations(true);
        }
        // The batch drops the layers it leaves without strokes (a record may
        // carry an empty layer); only the layers still in the drawing can be
        // selected.
        const std::set<const GR_Layer*> live = LiveLayers(*drawing);
        // A pointer kept from the batch may refer to a layer that is gone, so it is compared by
        // address and dereferenced only once found in the tree.
        for (const GR_Layer* layer : added)
            if (live.count(layer))
                zones.AddToSelection(*layer);
        // The texts stay in the record, which deletes them on return; the selection takes the
        // layer of the new node, not the one that was read.
        for (const GR_TextLayer* text : record.m_texts)
            if (GR_TextNode* node = context.GetCurrentTextAccess().CreateNewTextObject(
                    GR_Point2d(0, 0), GR_Point2d(0, 0), existed, text, offset))
                if (node->m_textLayer)
                    zones.AddToSelection(*node->m_textLayer);
    }

    // Taken after the new objects are selected and before the undo bracket closes, so the backup
    // holds the pasted selection.
    selection.Backup(context);
    if (bracket)
        context.EndUndo();
    if (undo)
        undo->CloseUndoMark(Text(existed ? u"IDS_DT_PASTE_OBJECT" : u"IDS_DT_CREATE_DRAWING"));
    return true;
}

// Adds a step of 5 by 5 device units to the second offset and returns the sum of both. Converting
// the step keeps it the same size on screen at any zoom: from zero, two calls give 5, 5 and then
// 10, 10.
GR_Vector2d DT_SelectToolClipboard::CalculatePasteOffset(CGraphicOps& ops, PasteOffsets& offsets)
{
    GR_Vector2d step;
    ops.DeviceToModel(GR_Vector2d(5, 5), step);
    offsets.second = offsets.second + step;
    return offsets.first + offsets.second;
}

// Tries up to three cascade positions and returns false with the first that keeps the centre in
// view. In device units, offsets of 0, 0 and 50, 50 give 55, 55, then a new column at 20, 5, then
// 10, 10 with the column shift removed. If all fail it returns true with an offset that centres
// the objects.
bool DT_SelectToolClipboard::CalculateFinalPastePos(
    CGraphicOps& ops, const GR_Point2d& centre, const UT_Rect& view, PasteOffsets& offsets, GR_Vector2d& offset)
{
    const PasteOffsets saved = offsets;
    // Only the shifted centre is tested, so objects may reach past the edge of the view and still
    // count as visible.
    const auto visible = [&](const GR_Vector2d& shift) {
        UT_Point device;
        ops.ModelToDevice(centre + shift, device);
        return view.PtInRect(device);
    };
    offset = CalculatePasteOffset(ops, offsets);
    if (visible(offset))
        return false;

    GR_Vector2d right;
    ops.DeviceToModel(GR_Vector2d(15, 0), right);
    offsets.first = offsets.first + right;
    offsets.second = GR_Vector2d(0, 0);
    offset = CalculatePasteOffset(ops, offsets);
    if (visible(offset))
        return false;

    offsets.first = GR_Vector2d(0, 0);
    offset = CalculatePasteOffset(ops, offsets);
    if (visible(offset))
        return false;

    // The failed tries have altered the offsets, so they are put back; centring is not a step of
    // the cascade.
    offsets = saved;
    GR_Point2d middle;
    ops.DeviceToModel(view.CenterPoint(), middle);
    offset = middle - centre;
    return true;
}

// Returns zero in two cases: a record whose id differs from the one in the context, which restarts
// the cascade, and the first paste into a drawing without an entry. Both leave an entry behind, so
// the next paste of the same record there takes a step.
GR_Vector2d DT_SelectToolClipboard::OffsetForPastedObjects(DT_VectorToolContext& context, CGraphicOps& ops,
    const UT_Rect& view, const StrokeDataMap& strokes, const UT_Id& pasteId, const AS_DrawingKey&)
{
    const AS_DrawingKey key = context.GetCurrentDrawingId();
    if (!(pasteId == context.GetPasteId())) {
        context.ClearPasteOffsetMap();
        context.SetPasteID(pasteId);
        context.SetPasteOffsetMap(key, PasteOffsets());
        return GR_Vector2d(0, 0);
    }
    PasteOffsets offsets;
    if (!context.GetPasteInfo(key, offsets)) {
        context.SetPasteOffsetMap(key, PasteOffsets());
        return GR_Vector2d(0, 0);
    }
    GR_Box2d box;
    for (const auto& [position, container] : strokes)
        for (const GR_StrokeData* data : container.m_strokes)
            box.Add(data->m_path.GetBox());
    GR_Vector2d offset(0, 0);
    // Offsets are stored only for a cascade position. After centring the entry stays as it was,
    // and the next paste starts its tries from the same place.
    if (!CalculateFinalPastePos(ops, box.GetCenter(), view, offsets, offset))
        context.SetPasteOffsetMap(key, offsets);
    return offset;
}

// Moves the path points and also the side colours that carry a matrix, which would otherwise stay
// behind while the stroke shifts.
void DT_SelectToolClipboard::ApplyOffsetToObjects(
    const GR_Vector2d& offset, DT_DrawingSelection::StrokeDataContainer& container, ColorMap& colors)
{
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(offset);
    for (GR_StrokeData* data : container.m_strokes) {
        for (unsigned i = 0; i < data->m_path.GetNumPoints(); ++i)
            data->m_path.SetPoint(i, data->m_path.GetPoint(i) + offset);
        for (UT_SharedPtr<GR_Color>* side : {&data->m_color0, &data->m_color1}) {
            const GR_Color* colour = side->Get();
            if (!colour || !colour->IsMatrixInitialized())
                continue;
            // Maps an original colour to its moved version, so strokes that shared one colour
            // object share the moved one too. The original is not altered.
            auto found = colors.find(colour);
            if (found == colors.end())
                found = colors.emplace(colour, GR_Color::CopyMovedVersion(colour, move)).first;
            *side = found->second;
        }
    }
}
