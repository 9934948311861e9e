/*
 * Tests copying a drawing selection into a memory file and pasting it back: where pasted objects
 * land, how layers and groups are rebuilt, and what is refused. Most tests share a fixture whose
 * Copy fills a clip that Paste rewinds and reads into the current drawing, so a clip can be pasted
 * repeatedly. Results are compared as a short text form of the layer tree, along with the
 * selection, the undo list and the palettes. Other records are written by hand, field by field, to
 * reach damaged and older forms. The last fixture pins the exact bytes of a copied selection by
 * size and hash.
 */
#include "DT_DrawingFixture.h"

#include "CM_BaseColorObj.h"
#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DT_SelectToolClipboard.h"
#include "DT_Selection.h"
#include "DT_StreamForms.h"
#include "DT_ToolsLinks.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_SolidContourData.h"
#include "GR_StyledStrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorStroke.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// The layer tree top down as names, groups in brackets.
std::string Tree(const UT_Node* node)
{
    std::string text;
    for (const UT_Node* child = node ? node->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (!text.empty())
            text += ',';
        if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(child)) {
            const auto& strokes = layerNode->m_layer->GetStrokes();
            // A layer is named by the tens of its first stroke's starting x, followed by its
            // stroke count: a start at x = 13 with one stroke gives "1:1". A small paste offset
            // therefore keeps the name, and a layer without strokes is named 0.
            const int name = strokes.empty() ? 0 : int(std::floor(strokes.front()->GetPath().GetPoint(0).m_x / 10.0));
            text += std::to_string(name) + ':' + std::to_string(strokes.size());
        } else if (!dynamic_cast<const GR_TextNode*>(child)) {
            // Whatever is neither a layer nor a text node counts as a group and is written
            // recursively, so a group of layers 2 and 3 reads "(2:1,3:1)".
            text += '(' + Tree(child) + ')';
        }
    }
    return text;
}

// The Ink level shows drawing "1" at frames 0 and 1, "2" at frame 2; frame 3
// is an empty cell.
class DTSelectToolClipboard : public DT_ManagerTest
{
protected:
    DTSelectToolClipboard()
    {
        Context().SetGrOps(m_view->GetGrOps());
        Goto(0);
        dttest::PutLayer(Drawing(), {0, 0}, 1);
        dttest::PutLayer(Drawing(), {0, 1}, 2);
        Undo().ClearAll();
    }

    void Goto(int frame)
    {
        MoveTo(frame, kInk);
        Notice();
    }
    GR_VectorDrawingObj& Drawing() { return dynamic_cast<GR_VectorDrawingObj&>(*Context().GetDrawingObj()); }
    DT_VectorToolContext& Context() { return *m_manager->GetVectorContext(); }
    DT_DrawingSelection& Zones() { return Context().GetSelection().GetPaintedZoneSelection(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    CGraphicOps& Ops() { return *m_view->GetGrOps(); }
    // Wide enough that every cascade step stays in view.
    UT_Rect View() { return UT_Rect(-100000, -100000, 100000, 100000); }

    // Copy and Paste both need this before the store is used, so that colours are written from and
    // resolved against the same palette list and scene.
    void Prepare(CPersistentStore& store) { store.SetColorContext(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene)); }
    // Replaces both the selection and the clip. The ASSERT at the end leaves this helper but not
    // the calling test, which then goes on with whatever was written.
    void Copy(std::initializer_list<UT_NodePosition> layers)
    {
        Zones().Clear();
        for (const UT_NodePosition& position : layers)
            Zones().AddToSelection(*Drawing().GetLayerAt(position));
        m_clip = std::make_unique<DB_MemFile>();
        CPersistentStore store(*m_clip, true);
        Prepare(store);
        ASSERT_TRUE(DT_SelectToolClipboard::Copy(Context(), Zones(), store));
    }
    // Rewinding first lets one clip be pasted several times. A version of 0 keeps the store's own
    // file version; any other value makes the record be read as that version.
    bool Paste(DB_MemFile& file, int32_t version = 0)
    {
        file.Reset();
        CPersistentStore store(file, true);
        Prepare(store);
        if (version)
            store.SetFileVersion(version);
        return DT_SelectToolClipboard::Paste(Context(), store, View());
    }
    // Where the top layer's first stroke starts, in view pixels from `x`.
    GR_Vector2d PastedShift(double x)
    {
        const GR_Layer* top = nullptr;
        // Layers are indexed from the bottom and the loop ends at the first null, so the last one
        // seen is the top layer, which is where a paste lands. The drawing must hold at least one
        // layer.
        for (unsigned i = 0; GR_Layer* layer = Drawing().GetLayerAt(i); ++i)
            top = layer;
        GR_Vector2d device;
        Ops().ModelToDevice(top->GetStrokes().front()->GetPath().GetPoint(0) - GR_Point2d(x, 0), device);
        return device;
    }

    // Null until Copy has run, so a test must call Copy before it passes *m_clip to Paste.
    std::unique_ptr<DB_MemFile> m_clip;
};

TEST_F(DTSelectToolClipboard, PastesCascadeDownTheViewPerDrawing)
{
    Copy({{0, 0}});
    struct Step
    {
        int frame;
        double pixels;
    };
    // Three pastes into the drawing copied from, then into another drawing:
    // in place, then one step.
    const Step steps[] = {{0, 5}, {0, 10}, {0, 15}, {2, 0}, {2, 5}};
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        Goto(step.frame);
        ASSERT_TRUE(Paste(*m_clip));
        const GR_Vector2d shift = PastedShift(10);
        // Only the size of the shift is compared, so the direction of the view's axes does not
        // matter.
        EXPECT_NEAR(std::abs(shift.m_x), step.pixels, 0.1); // points are stored rounded
        EXPECT_NEAR(std::abs(shift.m_y), step.pixels, 0.1);
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Paste Object"));
        // The pasted layer is the new selection.
        EXPECT_EQ(Zones().GetLayers().size(), 1u);
    }
    Goto(0);
    // The two original layers stay at the bottom, followed by three copies of layer 1. The pastes
    // made at frame 2 must not show up here.
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1,1:1,1:1,1:1");
}

TEST_F(DTSelectToolClipboard, CascadeLeavingTheViewMovesRightThenBackThenCentres)
{
    // The size of one view pixel in model units. Multiplying by it lets the cases be written in
    // pixels, whatever scale the view has.
    GR_Vector2d pixel;
    Ops().DeviceToModel(GR_Vector2d(1, 1), pixel);
    const auto model = [&](double x, double y) { return GR_Vector2d(x * pixel.m_x, y * pixel.m_y); };
    GR_Point2d origin;
    Ops().DeviceToModel(UT_Point {0, 0}, origin);
    struct Case
    {
        const char* name;
        UT_Rect view;
        double cascaded; // the step already taken, in pixels
        double x, y; // the expected shift in pixels
        bool centred;
    };
    // The objects' centre sits at view pixel (50, 50); the cascade is 20
    // pixels down.
    const Case cases[] = {
        {"fits", UT_Rect(0, 0, 200, 200), 20, 25, 25, false},
        {"15 right, restarted", UT_Rect(0, 0, 200, 73), 20, 20, 5, false},
        {"back to two steps", UT_Rect(0, 0, 61, 73), 20, 10, 10, false},
        {"centred", UT_Rect(0, 0, 54, 54), 20, 27 - 50, 27 - 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pair holds a base offset and the cascade step added to it. Here the base is zero and
        // the step is what has already been taken.
        DT_SelectToolClipboard::PasteOffsets offsets {GR_Vector2d(0, 0), model(c.cascaded, c.cascaded)};
        const auto saved = offsets;
        GR_Vector2d offset;
        const GR_Point2d centre = origin + model(50, 50);
        EXPECT_EQ(DT_SelectToolClipboard::CalculateFinalPastePos(Ops(), centre, c.view, offsets, offset), c.centred);
        EXPECT_NEAR(offset.m_x / pixel.m_x, c.x, 1e-3);
        EXPECT_NEAR(offset.m_y / pixel.m_y, c.y, 1e-3);
        // Centring is a fallback outside the cascade, so it must leave the kept offsets as they
        // were.
        if (c.centred) {
            EXPECT_EQ(offsets.first, saved.first);
            EXPECT_EQ(offsets.second, saved.second);
        }
    }
}

// The template import steps its placement from the offset it kept last:
// that offset is the base, the step starts from nothing.
TEST_F(DTSelectToolClipboard, TheTemplateImportCascadesFromItsLastOffset)
{
    GR_Vector2d pixel;
    Ops().DeviceToModel(GR_Vector2d(1, 1), pixel);
    GR_Point2d origin;
    Ops().DeviceToModel(UT_Point {0, 0}, origin);
    const GR_Point2d centre = origin + GR_Vector2d(50 * pixel.m_x, 50 * pixel.m_y);
    const GR_Vector2d last(20 * pixel.m_x, 20 * pixel.m_y);
    const DT_CommandToolsLink link;
    GR_Vector2d offset;
    // A base of 20 and no step gives 20 + 5 = 25, the same shift as a zero base with 20 already
    // stepped.
    EXPECT_FALSE(link.CalculateFinalPastePos(&Ops(), centre, UT_Rect(0, 0, 200, 200), last, GR_Vector2d(0, 0), offset));
    EXPECT_NEAR(offset.m_x / pixel.m_x, 25, 1e-3);
    EXPECT_NEAR(offset.m_y / pixel.m_y, 25, 1e-3);
    // The same starting offset in a view too small for any cascade position returns true and
    // centres the objects, 27 - 50 = -23 pixels.
    EXPECT_TRUE(link.CalculateFinalPastePos(&Ops(), centre, UT_Rect(0, 0, 54, 54), last, GR_Vector2d(0, 0), offset));
    EXPECT_NEAR(offset.m_x / pixel.m_x, 27 - 50, 1e-3);
}

TEST_F(DTSelectToolClipboard, MovedGradientStaysAlignedAndShared)
{
    const GR_Matrix2x3 matrix = GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2));
    const UT_SharedPtr<GR_Color> gradient = GR_Color::CreateWith(CM_ColorId_t(7), matrix);
    const UT_SharedPtr<GR_Color> solid = GR_Color::CreateWith(CM_ColorId_t(8));
    DT_DrawingSelection::StrokeDataContainer container;
    // Both strokes share one gradient and one solid colour, so the test can tell a colour moved
    // once for both from a colour moved separately for each stroke.
    for (int i = 0; i < 2; ++i) {
        auto* data = new GR_StrokeData(dttest::LineData(dttest::Line(10.0 * i, 0)));
        data->m_color0 = gradient;
        data->m_color1 = solid;
        container.m_strokes.push_back(data);
    }
    // Remembers which colours were already moved. Without it, the second stroke would get its own
    // copy of the gradient and the sharing would be lost.
    DT_SelectToolClipboard::ColorMap moved;
    const GR_Vector2d offset(3, 4);
    DT_SelectToolClipboard::ApplyOffsetToObjects(offset, container, moved);
    const GR_Color* first = container.m_strokes[0]->m_color0.Get();
    EXPECT_NE(first, gradient.Get());
    EXPECT_EQ(first, container.m_strokes[1]->m_color0.Get());
    // A solid colour has no frame to align, so the original object is kept instead of a moved
    // copy.
    EXPECT_EQ(container.m_strokes[0]->m_color1.Get(), solid.Get());
    // The gradient's frame moved with the path.
    const GR_Point2d p(1, 1);
    // The offset is applied after the gradient's own scale: (1, 1) scales to (2, 2) and then moves
    // to (5, 6). Applying it before the scale would double it.
    EXPECT_EQ(first->GetMatrix().Transform(p), matrix.Transform(p) + offset);
    EXPECT_EQ(container.m_strokes[1]->m_path.GetPoint(0), GR_Point2d(13, 4));
    for (GR_StrokeData* data : container.m_strokes)
        delete data;
}

TEST_F(DTSelectToolClipboard, GroupedCopyPastesAsANewGroupOnTop)
{
    Drawing().DeleteGraph();
    dttest::PutLayer(Drawing(), {0, 0}, 1);
    auto* group = new UT_Node;
    Drawing().InsertNodeAt({0, 1}, *group);
    dttest::PutLayer(Drawing(), {0, 1, 0}, 2);
    dttest::PutLayer(Drawing(), {0, 1, 1}, 3);
    // Only the first layer of the group is selected, yet the paste brings layers 2 and 3, because
    // a group is copied whole.
    Copy({{0, 1, 0}});
    Goto(2);
    dttest::PutLayer(Drawing(), {0, 0}, 5);
    ASSERT_TRUE(Paste(*m_clip));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "5:1,(2:1,3:1)");
    EXPECT_TRUE(Zones().DetermineIfHasGroups());
    // The new group and its layers form one undo step, and the layer that was there before the
    // paste stays.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "5:1");
}

TEST_F(DTSelectToolClipboard, PasteIntoAnEmptyCellCreatesTheDrawing)
{
    Copy({{0, 1}});
    Goto(3);
    // The paste has no drawing to insert into, so it must first create one in the cell. Drawing()
    // dereferences that object and can be used only afterwards.
    ASSERT_EQ(Context().GetDrawingObj(), nullptr);
    ASSERT_TRUE(Paste(*m_clip));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "2:1");
    EXPECT_FALSE(Undo().IsUndoListEmpty());
}

// Records of this version are written here without colours, and they end right after their layers,
// with no text count.
constexpr int32_t kOldVersion = 51;

// A record written field by field, so that each can be damaged.
struct Block
{
    // The path from the root: a leading 0, then a child index per level. {0, 1, 0} is the first
    // child of the group that is second from the bottom.
    std::vector<unsigned int> position;
    int16_t type = GR_Layer::kPen;
    // The count written into the record, which may be larger than the number of strokes that
    // actually follow.
    uint32_t strokes = 1;
};

void WriteRecord(DB_MemFile& file, const std::vector<Block>& blocks, std::function<void(CPersistentStore&)> tail,
    const UT_String& header = UT_String(u"DT_SelectTool"), int32_t version = 0)
{
    CPersistentStore store(file, true);
    if (version)
        store.SetFileVersion(version);
    store << UT_Id(42) << header;
    // Scene, level and drawing of the source, in the order in which the byte test below reads them
    // back.
    store << int32_t(1) << int32_t(3001) << int32_t(1);
    // The colour records' writer has only the current form: an old record
    // is written without colours.
    CM_ColorRecoveryMap colours;
    if (version != kOldVersion) {
        auto* c = new CM_Color(CM_StyleId(), UT_String(u"c"), CM_Color::kSolid, 77, true);
        c->AddColorMarker(CM_StyleId(), CM_GradientData(0.0, CM_Rgba()));
        colours[UT_Id(77)] = CM_ColorRecoveryInfo(UT_String(u"Pasted"), c, c->GetFirstStyle(), UT_String(u"t"));
    }
    DT_StoreColorRecoveryMap(store, colours);
    CM_DeleteRecoveryColors(colours);
    store << uint32_t(blocks.size());
    for (const Block& block : blocks) {
        store << block.position << block.type << block.strokes;
        // At most four strokes are written whatever the count says, so a count of 1000000 runs
        // past the end of the file without making the test write that much. The strokes start at x
        // = 60, so pasted layers are named 6.
        for (uint32_t i = 0; i < std::min<uint32_t>(block.strokes, 4); ++i)
            dttest::LineData(dttest::Line(60, 0)).Store(store, true);
    }
    // An empty tail ends the record straight after its layers. A current record is then cut short,
    // while an old one is complete.
    if (tail)
        tail(store);
}

TEST_F(DTSelectToolClipboard, DamagedOrEmptyRecordsChangeNothing)
{
    const auto noText = [](CPersistentStore& store) { store << uint32_t(0); };
    struct Case
    {
        const char* name;
        std::vector<Block> blocks;
        std::function<void(CPersistentStore&)> tail;
        int32_t version = 0;
        UT_String header = UT_String(u"DT_SelectTool");
    };
    // The cases break one rule at a time: the header, a path of at least two components starting
    // at the root, top-level positions that begin at 0 without gaps, ascending order, bounded
    // indexes and depth, a known layer type, and counts that the remaining bytes can satisfy. In
    // the last case the old record ends after its layers, so the text count is four bytes too
    // many.
    const Case cases[] = {
        {"neither layers nor text", {}, noText},
        {"another header", {{{0, 0}}}, noText, 0, UT_String(u"DT_Other")},
        {"one component", {{{0}}}, noText},
        {"no component", {{{}}}, noText},
        {"not under the root", {{{1, 0}}}, noText},
        {"first not at the bottom", {{{0, 3}}}, noText},
        {"sparse top level", {{{0, 0}}, {{0, 2}}}, noText},
        {"huge child index", {{{0, 0, 0x7FFFFFFF, 0}}}, noText},
        {"deep path", {{std::vector<unsigned int>(40, 0)}}, noText},
        {"out of order", {{{0, 1, 1}}, {{0, 1, 0}}}, noText},
        {"unknown layer type", {{{0, 0}, 999}}, noText},
        {"stroke count past the end", {{{0, 0}, GR_Layer::kPen, 1000000}}, noText},
        {"text count past the end", {{{0, 0}}}, [](CPersistentStore& store) { store << uint32_t(50000); }},
        {"text record cut short", {{{0, 0}}}, [](CPersistentStore& store) { store << uint32_t(1) << int32_t(3); }},
        {"cut before the text count", {{{0, 0}}}, nullptr},
        {"bytes after an old record's layers", {{{0, 0}}}, noText, kOldVersion},
    };
    const CM_PaletteList& palettes = *m_set.GetMainPaletteList();
    // The hand-written record carries a colour of a palette named "Pasted". A refused record must
    // not leave that palette behind, so the count is checked after every case.
    const size_t paletteCount = palettes.GetPaletteCount();
    // One layer is selected beforehand, so that a refused paste which clears or replaces the
    // selection could be noticed.
    Zones().AddToSelection(*Drawing().GetLayerAt(UT_NodePosition {0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DB_MemFile file;
        WriteRecord(file, c.blocks, c.tail, c.header, c.version);
        EXPECT_FALSE(Paste(file, c.version));
        EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1");
        EXPECT_EQ(palettes.GetPaletteCount(), paletteCount);
        EXPECT_TRUE(Undo().IsUndoListEmpty());
        EXPECT_EQ(Zones().GetLayers().size(), 1u);
    }
    // The same blocks well formed paste, and bring their colour's palette.
    DB_MemFile file;
    // This shows that the refusals above come from the damage and not from the way records are
    // written here. The two blocks under {0, 1} come back as one group.
    WriteRecord(file, {{{0, 0}}, {{0, 1, 0}}, {{0, 1, 1}}}, noText);
    EXPECT_TRUE(Paste(file));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1,6:1,(6:1,6:1)");
    EXPECT_EQ(palettes.GetPaletteCount(), paletteCount + 1);
}

TEST_F(DTSelectToolClipboard, AnEmptyLayerBlockPastesTheOthersAndSelectsOnlyThem)
{
    // The batch drops a layer left without strokes; the selection must not
    // keep it.
    const auto noText = [](CPersistentStore& store) { store << uint32_t(0); };
    DB_MemFile file;
    // The first block declares no strokes and the second has one, so a single layer is added and
    // selected.
    WriteRecord(file, {{{0, 0}, GR_Layer::kPen, 0}, {{0, 1}}}, noText);
    ASSERT_TRUE(Paste(file));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1,6:1");
    ASSERT_EQ(Zones().GetLayers().size(), 1u);
    EXPECT_EQ(Zones().GetLayers().begin()->first->GetStrokes().size(), 1u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1");

    DB_MemFile onlyEmpty;
    WriteRecord(onlyEmpty, {{{0, 0}, GR_Layer::kPen, 0}}, noText);
    // A record with nothing but an empty layer is still well formed: the paste reports success,
    // leaves the tree alone and ends with an empty selection.
    EXPECT_TRUE(Paste(onlyEmpty));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1");
    EXPECT_TRUE(Zones().GetLayers().empty());
}

TEST_F(DTSelectToolClipboard, AnOldRecordEndsAfterItsLayers)
{
    DB_MemFile file;
    // No tail is passed, and the version must be the same for writing and pasting, because it
    // decides whether colours and a text count are expected.
    WriteRecord(file, {{{0, 0}}, {{0, 1, 0}}}, nullptr, UT_String(u"DT_SelectTool"), kOldVersion);
    ASSERT_TRUE(Paste(file, kOldVersion));
    EXPECT_EQ(Tree(Drawing().GetRootnode()), "1:1,2:1,6:1,(6:1)");
}

// The bytes of a copied selection: stored drawings and other processes'
// clipboards rely on them. One layer of each kind below, at most one zone
// and one line chosen per layer, as zones and lines of a layer are written
// in no fixed order among themselves.
class DTSelectToolClipboardBytes : public DT_ManagerTest
{
protected:
    DTSelectToolClipboardBytes() { MoveTo(0, kInk); }

    GR_VectorDrawingObj& Drawing()
    {
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(0u)->GetDrawingObj());
    }
    DT_VectorToolContext& Context() { return *m_manager->GetVectorContext(); }
    GR_Layer* NewLayer(const UT_NodePosition& position)
    {
        auto* node = new GR_LayerNode(new GR_Layer(&Drawing(), GR_Layer::kLine));
        Drawing().InsertNodeAt(position, *node);
        return node->m_layer;
    }
    GR_VectorStroke* Insert(GR_Layer& layer, const GR_BezierPath2d& path, const GR_LineStyle& style)
    {
        GR_StrokeData data;
        data.m_path = path;
        data.m_lineStyle = style;
        layer.Insert(data);
        // The stroke just inserted is taken from the end of the layer's list. The pointer belongs
        // to the layer.
        return layer.GetStrokes().back();
    }
    // The first painted zone of `layer` with its box inside [x0, x1].
    GR_Contour* Zone(GR_Layer& layer, double x0, double x1)
    {
        // Outline contours are skipped because they are not painted zones. Only the x range is
        // tested, so zones above one another in the same range would not be told apart.
        for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->GetBox().m_min.m_x >= x0 && (*it)->GetBox().m_max.m_x <= x1)
                return *it;
        return nullptr;
    }
};

TEST_F(DTSelectToolClipboardBytes, ACopiedSelectionKeepsItsBytes)
{
    const GR_LineStyle none(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
    const GR_LineStyle thick(GR_LineStyle::kThickLine, CM_ColorId_t(101), 2.5f);
    const GR_LineStyle coloured(GR_LineStyle::kColoredLine, CM_ColorId_t(102), 0.0f);
    const auto path = [](std::initializer_list<std::pair<double, double>> points) {
        GR_BezierPath2d p;
        for (const auto& [x, y] : points)
            p.Append(GR_Point2d(x, y), true);
        return p;
    };
    // Bottom: a ring around an unpainted hole, painted with a gradient
    // (a zone of two boundaries), and a loose thick line.
    GR_Layer& rings = *NewLayer({0, 0});
    // Each square is made of two open strokes that meet at opposite corners, so its zone is
    // bounded by more than one stroke.
    Insert(rings, path({{0, 0}, {30, 0}, {30, 30}}), none);
    Insert(rings, path({{30, 30}, {0, 30}, {0, 0}}), none);
    Insert(rings, path({{10, 10}, {20, 10}, {20, 20}}), none);
    Insert(rings, path({{20, 20}, {10, 20}, {10, 10}}), none);
    GR_VectorStroke* loose = Insert(rings, path({{100, 0}, {110, 0}, {110, 7}}), thick);
    loose->SetStops(true, false);
    // The ring is the zone that has a child contour, the hole; the hole itself has no children and
    // is passed over.
    GR_Contour* ring = nullptr;
    for (auto it = rings.GetContourBegin(); it != rings.GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour() && !(*it)->GetChildren().empty())
            ring = *it;
    ASSERT_NE(ring, nullptr);
    // The colour ids used in this test, 101, 102, 105 and 109, are all different, so the list read
    // back further down shows exactly which colours were written.
    UT_SharedPtr<GR_Color> gradient = GR_Color::CreateWith(UT_Id(105), GR_Matrix2x3::CreateTranslate({1.0, 2.0}));
    ring->SetContourColor(gradient);
    // A group of two layers: a long line (more than one byte of on-curve
    // flags) and a curve with control points.
    Drawing().InsertNodeAt({0, 1}, *new UT_Node);
    GR_BezierPath2d zigzag;
    // Seventy points need seventy on-curve flags, which is more than eight bytes of bits. The
    // alternating y keeps neighbouring segments from lying on one line.
    for (int i = 0; i < 70; ++i)
        zigzag.Append(GR_Point2d(200 + i * 3.25, (i % 2) * 4.5), true);
    Insert(*NewLayer({0, 1, 0}), zigzag, thick)->SetStops(false, true);
    GR_BezierPath2d curve;
    curve.Append(GR_Point2d(400, 0), true);
    // False marks a control point. The first segment has two of them and the second has one, so
    // both forms are part of the pinned bytes.
    curve.Append(GR_Point2d(410, 20), false);
    curve.Append(GR_Point2d(430, 20), false);
    curve.Append(GR_Point2d(440, 0), true);
    curve.Append(GR_Point2d(450, -10), false);
    curve.Append(GR_Point2d(460, 0), true);
    Insert(*NewLayer({0, 1, 1}), curve, coloured);
    // Top: a square painted with a plain colour, its zone alone chosen.
    GR_Layer& square = *NewLayer({0, 2});
    Insert(square, path({{500, 0}, {520, 0}, {520, 20}, {500, 20}, {500, 0}}), coloured);
    GR_Contour* inside = Zone(square, 499, 521);
    ASSERT_NE(inside, nullptr);
    UT_SharedPtr<GR_Color> plain = GR_Color::CreateWith(UT_Id(109));
    inside->SetContourColor(plain);

    DT_DrawingSelection selection;
    GR_DrawingAccess& access = Context().GetCurrentDrawingAccess();
    GR_SolidContourData ringData(ring, &rings);
    selection.AddToSelection(access, &ringData);
    GR_StyledStrokeData looseData(loose, &rings);
    selection.AddToSelection(access, &looseData);
    // Only one layer of the group is named, yet four layers are expected below: the group's other
    // layer is taken in with it.
    selection.AddToSelection(*Drawing().GetLayerAt(UT_NodePosition {0, 1, 0}));
    GR_SolidContourData squareData(inside, &square);
    selection.AddToSelection(access, &squareData);
    ASSERT_EQ(selection.GetLayers().size(), 4u);

    DB_MemFile file;
    CPersistentStore store(file, true);
    store.SetColorContext(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
    ASSERT_TRUE(DT_SelectToolClipboard::Copy(Context(), selection, store));
    // The record up to its colours, whose palette entries carry new ids,
    // then the layers' bytes.
    file.Reset();
    CPersistentStore in(file, true);
    UT_Id id(0);
    UT_String header;
    int32_t scene = 0, level = 0, drawing = 0;
    in >> id >> header >> scene >> level >> drawing;
    EXPECT_EQ(header, DT_SelectToolClipboard::GetToolHeader());
    EXPECT_EQ(std::vector<int32_t>({scene, level, drawing}),
        std::vector<int32_t>({kScene, kInk, int32_t(Context().GetCurrentDrawingId().m_drawingId)}));
    CM_ColorRecoveryMap colours;
    // Reading the colours also moves the file position to the first byte of the layers, where the
    // hashed range starts.
    DT_AddColorRecoveryMap(in, colours);
    std::vector<int64_t> ids;
    // The ids must be collected before the recovery colours are deleted on the next step. They are
    // expected in ascending order.
    for (const auto& [colour, info] : colours)
        ids.push_back(colour.GetValue());
    CM_DeleteRecoveryColors(colours);
    EXPECT_EQ(ids, std::vector<int64_t>({101, 102, 105, 109}));
    const QByteArray layers(
        reinterpret_cast<const char*>(file.GetBuffer()) + file.GetPos(), qsizetype(file.GetLength() - file.GetPos()));
    // Pins the format: a change in how layers are written, or in the shapes built above, shows up
    // in the size or the hash. New values here would mean that records already stored no longer
    // match what is written.
    EXPECT_EQ(layers.size(), 1214);
    EXPECT_EQ(QCryptographicHash::hash(layers, QCryptographicHash::Sha256).toHex().toStdString(),
        "d388759aab1d738fdb5a8b8cc3c144a135f43018b7224193aac68bd30fe29adc");

    // And it reads back whole.
    file.Reset();
    DT_SelectToolClipboard::Record record;
    ASSERT_TRUE(DT_SelectToolClipboard::ReadRecord(record, in));
    EXPECT_EQ(record.m_layers.size(), 4u);
}

} // namespace
