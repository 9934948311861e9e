/*
 * Stores drawing selections in memory files, restores them, and checks which zones and lines
 * return when the drawing is unchanged, partly redrawn or no longer current. The fixture's
 * constructor builds and paints the artwork, and the tests compare zone and line counts taken from
 * its layer. Reset takes reading back to the start of a file, so one stored record can be restored
 * several times. Later tests cover the backup kept by a DT_Selection and the summary that the
 * tools link gives.
 */
#include "DT_DrawingFixture.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DT_Selection.h"
#include "DT_ToolsLinks.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_VectorStroke.h"

#include <memory>

namespace {

GR_BezierPath2d Path(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& [x, y] : points)
        path.Append(GR_Point2d(x, y), true);
    return path;
}

// Two painted squares side by side sharing their middle stroke, and a line
// apart from them, in one layer of the Ink drawing at frame 0.
class DTSelectionRecord : public DT_ManagerTest
{
protected:
    DTSelectionRecord()
    {
        auto* node = new GR_LayerNode(new GR_Layer(&Drawing(), GR_Layer::kPen));
        Drawing().InsertNodeAt({0, 0}, *node);
        m_layer = node->m_layer;
        // This path runs from (10, 0) round to (10, 10) and leaves the square open. The next
        // stroke joins those two points, and kRight starts and ends on them too, so the middle
        // stroke bounds both squares. Paint comes last because it needs the regions these strokes
        // enclose.
        Insert(Path({{10, 0}, {0, 0}, {0, 10}, {10, 10}}), false);
        Insert(Path({{10, 0}, {10, 10}}), false);
        Insert(kRight, false);
        Insert(Path({{50, 0}, {60, 0}}), true);
        Paint();
    }

    // The cast is to a reference, so a drawing of another kind throws std::bad_cast instead of
    // giving null.
    GR_VectorDrawingObj& Drawing(unsigned frame = 0)
    {
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(frame)->GetDrawingObj());
    }
    DT_VectorToolContext& Context() { return *m_manager->GetVectorContext(); }

    GR_VectorStroke* Insert(const GR_BezierPath2d& path, bool line)
    {
        GR_StrokeData data = line ? dttest::LineData(path) : GR_StrokeData();
        data.m_path = path;
        m_layer->Insert(data);
        return m_layer->GetStrokes().back();
    }
    void Paint()
    {
        for (auto it = m_layer->GetContourBegin(); it != m_layer->GetContourEnd(); ++it) {
            // Regions that already have a colour are left alone, so Paint can run again after a
            // stroke is replaced and fills just the new ones.
            if ((*it)->IsOutlineContour() || (*it)->GetInsideColor())
                continue;
            UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(7));
            (*it)->SetContourColor(fill);
        }
    }
    // Zones and lines selected.
    std::pair<size_t, size_t> Counted(const DT_DrawingSelection& selection) const
    {
        // A layer the selection doesn't know counts as (0, 0), the same as an entry with nothing
        // in it.
        const DT_DrawingSelection::LayerEntry* entry = selection.FindLayer(*m_layer);
        return entry ? std::make_pair(entry->first.size(), entry->second.size()) : std::make_pair(size_t(0), size_t(0));
    }

    // Kept as a member so that a test can find this stroke again by comparing paths.
    const GR_BezierPath2d kRight = Path({{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    GR_Layer* m_layer = nullptr;
};

TEST_F(DTSelectionRecord, RecordsBringBackWhatIsStillThere)
{
    DT_DrawingSelection selection;
    selection.AddToSelection(*m_layer);
    ASSERT_EQ(Counted(selection), std::make_pair(size_t(2), size_t(1)));
    // Two zones and one line make three.
    EXPECT_EQ(selection.CountPrimaryObjects(), 3u);

    DB_MemFile file;
    CPersistentStore store(file, true);
    EXPECT_TRUE(selection.Store(Context(), store));
    // Key, one layer block: position, four strokes (the shared one once),
    // three regions; no text.
    file.Reset();
    {
        CPersistentStore reader(file, true);
        int32_t key[3];
        uint32_t layers = 0, strokes = 0;
        UT_NodePosition position;
        // The reads must keep this order and these widths, as the record carries no tags in
        // between.
        reader >> key[0] >> key[1] >> key[2] >> layers >> position >> strokes;
        EXPECT_EQ(layers, 1u);
        EXPECT_EQ(position, (UT_NodePosition {0, 0}));
        EXPECT_EQ(strokes, 4u);
    }

    // Unchanged: both zones and the line come back.
    file.Reset();
    DT_DrawingSelection back;
    EXPECT_TRUE(back.Restore(Context(), store, nullptr));
    EXPECT_EQ(Counted(back), std::make_pair(size_t(2), size_t(1)));

    // The right square's outer stroke redrawn along another path: only
    // that zone is lost.
    GR_VectorStroke* right = nullptr;
    for (GR_VectorStroke* stroke : m_layer->GetStrokes())
        if (stroke->GetPath() == kRight)
            right = stroke;
    ASSERT_NE(right, nullptr);
    // Taken out of the layer before the delete, so the layer is not left with a dangling pointer.
    m_layer->Erase(right);
    delete right;
    // The new stroke reaches x = 25 instead of 20 but keeps both end points, so the region closes
    // again. It is painted as well, so a missing fill can't be why the zone is lost.
    Insert(Path({{10, 0}, {25, 0}, {25, 10}, {10, 10}}), false);
    Paint();
    file.Reset();
    DT_DrawingSelection changed;
    EXPECT_TRUE(changed.Restore(Context(), store, nullptr));
    EXPECT_EQ(Counted(changed), std::make_pair(size_t(1), size_t(1)));

    // On another drawing the record is read whole and adds nothing.
    MoveTo(2, kInk);
    Notice();
    file.Reset();
    DT_DrawingSelection elsewhere;
    EXPECT_TRUE(elsewhere.Restore(Context(), store, nullptr));
    EXPECT_TRUE(elsewhere.IsEmpty());
    // Nothing is left unread, so data following such a record in a stream would still be read from
    // the right place.
    EXPECT_EQ(file.Remaining(), 0u);
}

TEST_F(DTSelectionRecord, EmptySelectionsAndDamagedRecords)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    EXPECT_FALSE(DT_DrawingSelection().Store(Context(), store));
    // Three 32-bit key values take 12 bytes, then come the layer count and a closing count of 4
    // bytes each, both present even with nothing selected.
    EXPECT_EQ(file.GetLength(), 12u + 4u + 4u);

    // A region naming a stroke past its block, a negative layer count: the
    // storage error, and nothing added.
    const AS_DrawingKey key = Context().GetCurrentDrawingId();
    // Both records carry the current drawing's key, so they are not passed over as another
    // drawing's. The bad index record has one stroke and two regions: the first names stroke 0,
    // which exists, the second names stroke 5. The sound region must not be kept either.
    auto record = [&](bool badIndex) {
        auto bytes = std::make_unique<DB_MemFile>();
        CPersistentStore out(*bytes, true);
        out << int32_t(key.m_sceneId) << int32_t(key.m_levelId) << key.m_drawingId;
        if (!badIndex) {
            out << int32_t(-1);
            return bytes;
        }
        out << uint32_t(1) << UT_NodePosition {0, 0} << uint32_t(1) << Path({{50, 0}, {60, 0}});
        out << uint32_t(2) << true << uint32_t(1) << uint32_t(0) << true << uint32_t(1) << uint32_t(5);
        out << uint32_t(0);
        return bytes;
    };
    for (const bool badIndex : {true, false}) {
        std::unique_ptr<DB_MemFile> bytes = record(badIndex);
        CPersistentStore in(*bytes, true);
        DT_DrawingSelection selection;
        EXPECT_THROW(selection.Restore(Context(), in, nullptr), DB_Exception);
        EXPECT_TRUE(selection.IsEmpty());
    }
}

TEST_F(DTSelectionRecord, BackupOutlivesClearingAndFollowsItsDrawing)
{
    DT_Selection selection;
    selection.GetPaintedZoneSelection().AddToSelection(*m_layer);
    selection.Backup(Context());
    selection.Clear();
    // The second pass shows that a restore does not use up the backup, and that restoring over a
    // filled selection does not double it.
    for (int i = 0; i < 2; ++i) {
        selection.Restore(Context());
        EXPECT_EQ(Counted(selection.GetPaintedZoneSelection()), std::make_pair(size_t(2), size_t(1)));
    }

    // Restored while another drawing is current: nothing.
    selection.Clear();
    MoveTo(2, kInk);
    Notice();
    selection.Restore(Context());
    EXPECT_TRUE(selection.Empty());

    // A backup of an empty selection drops the earlier one.
    MoveTo(0, kInk);
    Notice();
    // The selection is still empty here, since the restore on the other drawing brought nothing
    // back.
    selection.Backup(Context());
    EXPECT_FALSE(selection.HasBackup());
    selection.Restore(Context());
    EXPECT_TRUE(selection.Empty());
}

} // namespace

namespace {

TEST_F(DTSelectionRecord, TheCommandsLinkReportsTheSelection)
{
    DT_Selection selection;
    selection.GetPaintedZoneSelection().AddToSelection(*m_layer);
    DT_CommandToolsLink link;
    std::vector<UT_NodePosition> layers;
    unsigned count = 0;
    GR_Box2d box;
    link.GetPaintedZoneSelection(selection, layers, count, box);
    EXPECT_EQ(layers, std::vector<UT_NodePosition> {UT_NodePosition({0, 0})});
    EXPECT_EQ(count, 3u);
    // The line reaches furthest right, to x = 60, and the squares reach highest, to y = 10.
    EXPECT_EQ(box.m_max, GR_Point2d(60, 10));

    DT_InstallToolsLinks();
    EXPECT_NE(DC_ToolsLink::Get(), nullptr);
    // The installed link is shared by the whole process, so it is removed again before other tests
    // run.
    DC_ToolsLink::Install(nullptr);
}

} // namespace
