// The persistent records of vector drawings: the drawing, its two node
// trees, layers, strokes and stroke data. Colour references and line styles
// have their records beside their classes, paths in GR_BezierPath2dRecord.

#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "CM_PaletteList.h"
#include "CM_StylizedColor.h"
#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_RegisterObjList.h"
#include "DB_UtilitiesStream.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_RecordBuffer.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_Node.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// File versions at which the layouts change.
constexpr int32_t kFloatThicknessVersion = 23;
constexpr int32_t kGraphVersion = 32;
constexpr int32_t kTextTreeVersion = 52;
constexpr int32_t kRecoveryMapVersion = 54;
constexpr int32_t kPivotVersion = 10005;

constexpr uint32_t kPlainNode = 1;
constexpr uint32_t kLayerNode = 2;
constexpr uint32_t kTextNode = 3;

// The smallest records, for checking counts against the bytes left before
// anything is read for them: a node is its kind and child count; a layer its
// type and stroke count; a stroke a line style, two null references, the two
// stops and an empty path.
constexpr uint64_t kMinNodeBytes = 8;
constexpr uint64_t kMinLayerBytes = 8;
constexpr uint64_t kMinStrokeBytes = 10 + 12 + 2 + 2;
// A colour id and a framed object's class id.
constexpr uint64_t kMinOldColourBytes = 8 + 2;

// The colour model's class ids: the only classes an old colour map may name.
constexpr uint16_t kFirstColourClassId = DB_ClassId::CM_PaletteList;
constexpr uint16_t kLastColourClassId = DB_ClassId::CM_ShareTextureData;

// The pivot is a level's pivot point, whose coordinates are floats.
bool IsPivotCoordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

void AppendAttributes(GR_RecordBuffer& out, const GR_LineStyle& style, const UT_SharedPtr<GR_Color>& colour0,
    const UT_SharedPtr<GR_Color>& colour1, bool headStop, bool tailStop)
{
    GR_AppendLineStyle(out, style);
    GR_AppendColorReference(out, colour0);
    GR_AppendColorReference(out, colour1);
    out.PutU8(headStop ? 1 : 0);
    out.PutU8(tailStop ? 1 : 0);
}

void DeleteStrokes(std::vector<GR_VectorStroke*>& strokes, size_t from = 0)
{
    for (size_t i = from; i < strokes.size(); ++i)
        delete strokes[i];
    strokes.resize(from);
}

// Strokes refused while a part of the drawing was read must go before the
// layers they were built for, whose drawing they still reach.
template <class F> void DeletingRejectedOnFailure(std::vector<GR_VectorStroke*>& rejected, F read)
{
    const size_t first = rejected.size();
    try {
        read();
    } catch (...) {
        DeleteStrokes(rejected, first);
        throw;
    }
}

// The old colour map: an int32 count, then per entry a colour id and an
// object framed by its class id. Only classes of the colour model are
// created; entries that are no colour are dropped, as are repeated ids
// (the first wins). The records own their colours.
void LoadOldColourMap(CPersistentStore& store, CM_ColorRecoveryMap& colours)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * kMinOldColourBytes);
    std::map<CM_ColorId_t, std::unique_ptr<CM_BaseColorObj>> read;
    for (int32_t i = 0; i < count; ++i) {
        CM_ColorId_t id;
        uint16_t classId = 0;
        store >> id >> classId;
        if (classId < kFirstColourClassId || classId > kLastColourClassId)
            store.ThrowUnexpectedData();
        CPersistentTypeBase* type = CTypeInfoRepository::FindFactory(classId);
        if (!type)
            store.ThrowUnexpectedData();
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        object->Load(store);
        if (auto* colour = dynamic_cast<CM_BaseColorObj*>(object.get())) {
            // A repeated id leaves its colour with `object`, which frees it.
            if (auto [at, added] = read.try_emplace(id); added) {
                object.release();
                at->second.reset(colour);
            }
        }
    }
    for (auto& [id, colour] : read) {
        CM_BaseColorObj* owned = colour.release();
        colours[id] = CM_ColorRecoveryInfo(UT_String(), owned, owned->GetFirstStyle(), UT_String());
    }
}

} // namespace

// Stroke data ---------------------------------------------------------------

void GR_StrokeData::Store(CPersistentStore& store, bool withPath) const
{
    GR_RecordBuffer out(store);
    if (withPath)
        AppendRecord(out, m_lineStyle, m_color0, m_color1, m_headStop, m_tailStop, m_path);
    else
        AppendAttributes(out, m_lineStyle, m_color0, m_color1, m_headStop, m_tailStop);
    out.Flush();
}

void GR_StrokeData::AppendRecord(GR_RecordBuffer& out, const GR_LineStyle& style, const UT_SharedPtr<GR_Color>& colour0,
    const UT_SharedPtr<GR_Color>& colour1, bool headStop, bool tailStop, const GR_BezierPath2d& path)
{
    AppendAttributes(out, style, colour0, colour1, headStop, tailStop);
    GR_AppendPathRecord(out, path);
}

void GR_StrokeData::Load(CPersistentStore& store, bool withPath)
{
    store >> m_lineStyle >> m_color0 >> m_color1 >> m_headStop >> m_tailStop;
    if (withPath)
        store >> m_path;
}

// Strokes -------------------------------------------------------------------

void GR_VectorStroke::Store(CPersistentStore& store) const
{
    GR_RecordBuffer out(store);
    AppendAttributes(out, m_lineStyle, m_color0, m_color1, m_headStop, m_tailStop);
    // Layers hold no stroke without geometry; one would leave a record the
    // reader numbers differently.
    if (!m_pathEntry)
        throw DB_Exception("A stroke without geometry cannot be saved.");
    const GR_BezierPath2d* path = m_pathEntry->first;
    DB_RegisterObjList& list = store.GetRegisterObjList();
    uint32_t index = 0;
    if (list.GetRegisteredIdStore(path, index)) {
        out.PutU8(1);
        out.PutU32(index);
        out.Flush();
        return;
    }
    out.PutU8(0);
    GR_AppendPathRecord(out, *path);
    out.Flush();
    list.RegisterStore(path);
}

GR_VectorStroke* GR_VectorStroke::Load(CPersistentStore& store, GR_Layer* layer)
{
    GR_StrokeData data;
    data.Load(store, false);
    if (store.GetFileVersion() < kGraphVersion) {
        store >> data.m_path;
        return new GR_VectorStroke(data, layer);
    }
    DB_RegisterObjList& list = store.GetRegisterObjList();
    bool shared = false;
    store >> shared;
    if (shared) {
        uint32_t index = 0;
        store >> index;
        const auto* path = list.GetLoadedValue<const GR_BezierPath2d>(index, store);
        if (!path)
            store.ThrowUnexpectedData();
        data.m_path = *path;
        return new GR_VectorStroke(data, layer);
    }
    store >> data.m_path;
    auto* stroke = new GR_VectorStroke(data, layer);
    // Later strokes refer to the rounded and straightened path the drawing
    // shares, which lives as long as a stroke uses it.
    const GR_BezierPath2d* path = stroke->m_pathEntry ? stroke->m_pathEntry->first : nullptr;
    list.RegisterLoadValue(const_cast<GR_BezierPath2d*>(path));
    return stroke;
}

// Layers --------------------------------------------------------------------

void GR_Layer::Store(CPersistentStore& store) const
{
    store << static_cast<int16_t>(m_layerType) << static_cast<int32_t>(m_strokes.size());
    for (const GR_VectorStroke* stroke : m_strokes)
        stroke->Store(store);
}

void GR_Layer::Load(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected)
{
    if (store.GetFileVersion() >= kGraphVersion) {
        int16_t type = 0;
        store >> type;
        m_layerType = static_cast<LayerType>(type);
    } else {
        uint32_t unused = 0;
        store >> unused;
        m_layerType = kDefault;
    }
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * kMinStrokeBytes);
    DeletingRejectedOnFailure(rejected, [&] {
        for (int32_t i = 0; i < count; ++i) {
            GR_VectorStroke* stroke = GR_VectorStroke::Load(store, this);
            if (!Insert(stroke))
                rejected.push_back(stroke);
        }
    });
}

// Drawing -------------------------------------------------------------------

void GR_VectorDrawingObj::CollectRecoveryColors(const CPersistentStore& store, CM_ColorRecoveryMap& colours) const
{
    const CM_PaletteList* palettes = store.GetPalettes();
    if (!palettes)
        return;
    const AS_DopeSheetId scene(store.GetDopeSheetId());
    const auto enter = [&](const CM_ColorId_t& id) {
        if (colours.count(id))
            return;
        const CM_StylizedColor found = palettes->GetColor(scene, id);
        // The entry only names the colour; writing it copies the colour.
        colours.emplace(id,
            CM_ColorRecoveryInfo(
                palettes->GetPaletteForColor(id), const_cast<CM_BaseColorObj*>(found.m_color), found.m_style));
    };
    // Fills first, then visible lines, layer by layer from the bottom.
    const auto enterLayers = [&](const GR_VectorDrawingObj& drawing) {
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            const GR_Layer* layer = node->m_layer;
            if (!layer)
                continue;
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                if (const GR_Color* inside = (*it)->GetInsideColor().Get())
                    enter(inside->GetColorID());
            for (const GR_VectorStroke* stroke : *layer) {
                const GR_LineStyle& style = stroke->GetLineStyle();
                if (style.GetLineType() == GR_LineStyle::kColoredLine
                    || style.GetLineType() == GR_LineStyle::kThickLine)
                    enter(style.GetColorID());
            }
        }
    };
    enterLayers(*this);
    // A text's colours are those its glyphs are filled with.
    for (GR_TextNode* node = GetBottomTextNode(); node; node = node->GetNextTextNode())
        if (const GR_TextLayer* text = node->m_textLayer)
            enterLayers(text->getDrawing(nullptr));
}

void GR_VectorDrawingObj::Store(CPersistentStore& store) const
{
    CM_ColorRecoveryMap colours;
    CollectRecoveryColors(store, colours);
    store << m_mergeCode;
    StoreGraph(store);
    store << colours;
}

void GR_VectorDrawingObj::StoreGraph(CPersistentStore& store) const
{
    // Trees changed outside the drawing's own insertions could hold what
    // the reader refuses: such a file could not be opened again.
    if ((m_rootNode && !FitsTree(*m_rootNode, 0, TreeKind::Layers))
        || (m_textRootNode && !FitsTree(*m_textRootNode, 0, TreeKind::Texts)))
        throw DB_Exception("A drawing's layers are nested too deeply or out of order and cannot be saved.");
    store << (m_rootNode != nullptr);
    if (m_rootNode)
        StoreNode(store, *m_rootNode);
    store << (m_textRootNode != nullptr);
    if (m_textRootNode)
        StoreNode(store, *m_textRootNode);
}

void GR_VectorDrawingObj::StoreNode(CPersistentStore& store, const UT_Node& node) const
{
    if (const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node)) {
        store << kLayerNode << true;
        if (layerNode->m_layer) {
            layerNode->m_layer->Store(store);
        } else {
            // Readers take no node without content: an empty layer keeps
            // the file readable and the tree's shape.
            GR_Layer empty(const_cast<GR_VectorDrawingObj*>(this), GR_Layer::kDefault);
            empty.Store(store);
        }
    } else if (const auto* textNode = dynamic_cast<const GR_TextNode*>(&node)) {
        store << kTextNode << true;
        if (textNode->m_textLayer) {
            textNode->m_textLayer->cleanUp();
            textNode->m_textLayer->Store(store);
        } else {
            GR_TextLayer().Store(store);
        }
    } else {
        store << kPlainNode;
    }
    uint32_t count = 0;
    for (const UT_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        ++count;
    store << count;
    for (const UT_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        StoreNode(store, *child);
}

UT_Node* GR_VectorDrawingObj::LoadNode(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected)
{
    return LoadNode(store, rejected, TreeKind::Any, 0);
}

UT_Node* GR_VectorDrawingObj::LoadNode(
    CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected, TreeKind tree, int depth)
{
    if (depth >= kMaxNodeDepth)
        store.ThrowUnexpectedData();
    uint32_t kind = 0;
    store >> kind;
    // A tree holds plain nodes and texts, and the layer tree layers too;
    // the root of a tree is always a plain node.
    const bool content = depth > 0 || tree == TreeKind::Any;
    const bool allowed = kind == kPlainNode || (content && kind == kLayerNode && tree != TreeKind::Texts)
        || (content && kind == kTextNode);
    if (!allowed)
        store.ThrowUnexpectedData();
    std::unique_ptr<UT_Node> node;
    DeletingRejectedOnFailure(rejected, [&] {
        if (kind == kPlainNode) {
            node = std::make_unique<UT_Node>();
        } else {
            // This system never writes a node without content; such a node
            // would be a leaf that is nothing.
            bool hasContent = false;
            store >> hasContent;
            if (!hasContent)
                store.ThrowUnexpectedData();
            if (kind == kLayerNode) {
                auto* layerNode = new GR_LayerNode(new GR_Layer(this, GR_Layer::kDefault));
                node.reset(layerNode);
                layerNode->m_layer->Load(store, rejected);
            } else {
                auto* textNode = new GR_TextNode(new GR_TextLayer);
                node.reset(textNode);
                textNode->m_textLayer->Load(store);
            }
        }
        uint32_t count = 0;
        store >> count;
        // Layers and text layers are leaves: every walk over the layers
        // would pass over children of theirs.
        if (kind != kPlainNode && count != 0)
            store.ThrowUnexpectedData();
        store.RequireRemaining(uint64_t(count) * kMinNodeBytes);
        for (uint32_t i = 0; i < count; ++i) {
            UT_Node* child = LoadNode(store, rejected, tree, depth + 1);
            node->AppendChild(*child);
        }
    });
    return node.release();
}

void GR_VectorDrawingObj::LoadGraph(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected)
{
    DeleteGraph();
    bool hasLayers = false;
    store >> hasLayers;
    if (hasLayers)
        m_rootNode = LoadNode(store, rejected, TreeKind::Layers, 0);
    if (store.GetFileVersion() < kTextTreeVersion)
        return;
    bool hasTexts = false;
    store >> hasTexts;
    if (hasTexts)
        m_textRootNode = LoadNode(store, rejected, TreeKind::Texts, 0);
}

void GR_VectorDrawingObj::LoadBody(
    CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected, CM_ColorRecoveryMap& colours)
{
    const int32_t version = store.GetFileVersion();
    if (version >= kPivotVersion) {
        store >> m_hasPivot >> m_pivotX >> m_pivotY;
        if (!IsPivotCoordinate(m_pivotX) || !IsPivotCoordinate(m_pivotY))
            store.ThrowUnexpectedData();
    }
    if (version < kGraphVersion) {
        int32_t count = 0;
        store >> count;
        if (count < 0)
            store.ThrowUnexpectedData();
        store.RequireRemaining(uint64_t(count) * kMinLayerBytes);
        std::vector<std::unique_ptr<GR_Layer>> layers;
        DeletingRejectedOnFailure(rejected, [&] {
            for (int32_t i = 0; i < count; ++i) {
                layers.push_back(std::make_unique<GR_Layer>(this, GR_Layer::kDefault));
                layers.back()->Load(store, rejected);
            }
        });
        // The first layer read is the bottom one.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(it->release()));
        m_mergeCode = 1;
    } else {
        store >> m_mergeCode;
        LoadGraph(store, rejected);
    }
    if (version >= kRecoveryMapVersion)
        store >> colours;
    else
        LoadOldColourMap(store, colours);
}

void GR_VectorDrawingObj::TakeContent(GR_VectorDrawingObj& other)
{
    DeleteGraph();
    DeleteSharedBezierPaths();
    m_rootNode = other.m_rootNode;
    m_textRootNode = other.m_textRootNode;
    other.m_rootNode = nullptr;
    other.m_textRootNode = nullptr;
    // The strokes' entries move with the table's nodes.
    m_sharedPaths.swap(other.m_sharedPaths);
    m_mergeCode = other.m_mergeCode;
    m_hasPivot = other.m_hasPivot;
    m_pivotX = other.m_pivotX;
    m_pivotY = other.m_pivotY;
    std::vector<UT_Node*> pending;
    if (m_rootNode)
        pending.push_back(m_rootNode);
    while (!pending.empty()) {
        UT_Node* node = pending.back();
        pending.pop_back();
        if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node); layerNode && layerNode->m_layer)
            layerNode->m_layer->m_drawing = this;
        for (UT_Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            pending.push_back(child);
    }
    other.ClearContent();
}

void GR_VectorDrawingObj::Load(CPersistentStore& store)
{
    // The content is read into a drawing of its own: a malformed record
    // leaves this one as it was, not half read and marked modified, so an
    // owner that writes modified drawings back cannot overwrite a good file
    // with the remains of a bad one.
    GR_VectorDrawingObj loaded;
    std::vector<GR_VectorStroke*> rejected;
    CM_ColorRecoveryMap colours;
    try {
        loaded.LoadBody(store, rejected, colours);
    } catch (...) {
        DeleteStrokes(rejected);
        CM_DeleteRecoveryColors(colours);
        throw;
    }
    CM_PaletteList* palettes = store.GetPalettes();
    const AS_DopeSheetId scene(store.GetDopeSheetId());
    if (palettes)
        palettes->RecoverPalette(colours, scene);
    else
        CM_DeleteRecoveryColors(colours);
    DeleteStrokes(rejected);

    ClearContent();
    TakeContent(loaded);

    if (m_mergeCode != 0 && palettes && !IsColorCoherent()) {
        CGraphicOps ops(CGraphicOps::DefaultRenderer());
        ops.AttachPalettes(palettes, scene);
        GR_DrawingAccess editor(&ops);
        editor.SetCurrentDrawing(this);
    }
}
