#include "DT_TestWorld.h"

#include "DT_CursorManager.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "PR_Preferences.h"

#include <QTest>

#include <cstring>

namespace {

// A manager with the stand-in tools, which carry each tool's features.
class StandInTools : public DT_ManagerTest
{
protected:
    StandInTools()
    {
        // The old manager goes before the factory is cleared, and the new one is made after, so
        // its tools come from the cleared factory. View and manager must then be linked again in
        // both directions.
        m_manager.reset();
        DT_DrawingToolManager::SetToolFactory(nullptr);
        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        m_manager->SetDrawingView(m_view.get());
        m_view->SetToolManager(m_manager.get());
        Notice();
    }
};

class DrawTool : public DT_ManagerTest
{
protected:
    DT_RecordingTool& Brush() { return *ToolOf(7); }
};

// Counts calls in integers owned by the test, which must outlive the cursor; the test declares
// them before the cursor manager for that reason.
class CountingCursor : public DT_Cursor
{
public:
    CountingCursor(int& draws, int& erases)
        : DT_Cursor(RM_CursorManagerInterface::kArrow)
        , m_draws(draws)
        , m_erases(erases)
    { }
    void DrawCursor(DT_OverlayWindow&, const UT_Point&) override { ++m_draws; }
    void EraseCursor(DT_OverlayWindow&, const UT_Point&) override { ++m_erases; }

private:
    int& m_draws;
    int& m_erases;
};

using F = CDrawTool::Feature;

} // namespace

// A query holds only if all its bits are supported, so the empty query 0 is true even for the
// brush, which lacks bit 1. The contour editor passes 1 | 2 | 8 but fails 4.
TEST_F(StandInTools, FeatureMasksAnswerForAllTheirBits)
{
    const struct
    {
        Tool id;
        int32_t query;
        bool expected;
    } cases[] = {
        {DT_DrawingToolManager::kSelectTool, 4 | 8, true},
        {DT_DrawingToolManager::kSelectTool, 0x1F, true},
        {DT_DrawingToolManager::kSelectTool, 32, false},
        {DT_DrawingToolManager::kScissorTool, 2, false},
        {DT_DrawingToolManager::kScissorTool, 1 | 4 | 8, true},
        {DT_DrawingToolManager::kContourEditorTool, 1 | 2 | 8, true},
        {DT_DrawingToolManager::kContourEditorTool, 4, false},
        {DT_DrawingToolManager::kEditTextureTool, 4 | 8, true},
        {DT_DrawingToolManager::kTextTool, 8, true},
        {DT_DrawingToolManager::kZoomTool, 32, true},
        {DT_DrawingToolManager::kBrushTool, 0, true},
        {DT_DrawingToolManager::kBrushTool, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_manager->GetTool(1, c.id)->IsSupportingFeature(F(c.query)), c.expected) << c.id << " " << c.query;
    for (int id : {1, 13, 18, 23, 24})
        EXPECT_TRUE(m_manager->GetTool(1, Tool(id))->LockedDrawingAware()) << id;
    EXPECT_FALSE(m_manager->GetTool(1, DT_DrawingToolManager::kBrushTool)->LockedDrawingAware());
    EXPECT_EQ(m_manager->GetTool(1, DT_DrawingToolManager::kBrushTool)->GetClipboardFormat(),
        UT_String("Doodlet Vector 1.0"));
    // Every kind has its own hand, zoom and rotate; the others have no more.
    for (int type = 2; type <= 4; ++type) {
        EXPECT_NE(m_manager->GetTool(type, DT_DrawingToolManager::kRotateViewTool), nullptr) << type;
        EXPECT_NE(m_manager->GetTool(type, DT_DrawingToolManager::kGrabberTool),
            m_manager->GetTool(1, DT_DrawingToolManager::kGrabberTool));
        EXPECT_EQ(m_manager->GetTool(type, DT_DrawingToolManager::kBrushTool), nullptr) << type;
    }
}

TEST_F(DrawTool, DragThresholdAndFifteenDegreeSnap)
{
    // Measured from the anchor at (10, 10): an offset of 2 on both axes is still no drag, while 3
    // along a single axis is one, in either direction.
    Brush().SetAnchorPoint(UT_Point(10, 10));
    const struct
    {
        UT_Point point;
        bool drag;
    } deltas[] = {{{12, 12}, false}, {{8, 8}, false}, {{13, 10}, true}, {{10, 7}, true}, {{10, 10}, false}};
    for (const auto& d : deltas)
        EXPECT_EQ(Brush().TestDelta(d.point), d.drag) << d.point.x << "," << d.point.y;

    // The second row worked out: the length 104.4 is cut to 104, which at 15 degrees gives 100.45
    // and 26.9, rounded to {100, 27}. In the last row 14.14 is cut to 14, and 9.9 on both axes
    // rounds back to 10.
    const struct
    {
        UT_Point end;
        UT_Point snapped;
    } lines[] = {
        {{100, 10}, {100, 0}}, // 5.7 degrees, length 100.5 truncated
        {{100, 30}, {100, 27}}, // 16.7 degrees to 15
        {{0, 50}, {0, 50}}, {{-100, -10}, {-100, 0}}, {{10, 10}, {10, 10}}, // 45 degrees, length kept
    };
    for (const auto& l : lines) {
        const UT_Point end = Brush().ConstraintLineAt15degrees(UT_Point(0, 0), l.end);
        EXPECT_EQ(end, l.snapped) << l.end.x << "," << l.end.y << " gave " << end.x << "," << end.y;
    }
}

TEST_F(DrawTool, WorldDeltaSnapsWhileShiftIsHeld)
{
    m_view->show();
    Brush().SetAnchorPoint(UT_Point(0, 0));
    const GR_Vector2d free = Brush().GetWorldDelta(UT_Point(100, 10));
    // Shows that the free delta is really off the axis, without which the zero expected below
    // would prove nothing.
    EXPECT_NE(free.m_y, 0.0);
    QTest::keyPress(m_view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    const GR_Vector2d snapped = Brush().GetWorldDelta(UT_Point(100, 10));
    QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_NEAR(snapped.m_y, 0.0, 1e-9);
    // The snapped length must equal the free one almost exactly, so it may not be cut to a whole
    // number as for the points above. The absolute value leaves the direction along the axis open.
    EXPECT_NEAR(std::abs(snapped.m_x), std::hypot(free.m_x, free.m_y), 1e-6);
}

TEST_F(DrawTool, TheToolCursorIsOneObjectWhoseIdFollows)
{
    Brush().m_cursor = RM_CursorManagerInterface::Cursor(31);
    const UT_SharedPtr<DT_Cursor> first = Brush().GetToolCursor(UT_Point(1, 1));
    Brush().m_cursor = RM_CursorManagerInterface::Cursor(25);
    const UT_SharedPtr<DT_Cursor> second = Brush().GetToolCursor(UT_Point(2, 2));
    // Both pointers name one object, so a caller still holding the first sees the new id as well.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->GetWindowsCursor(), 25);
}

TEST_F(DrawTool, WithoutACanvasTheToolThrowsAndANullLayerDrawsNothing)
{
    m_manager->SetDrawingView(nullptr);
    // The exception is a plain C string, so it is caught as that; no handler for standard
    // exceptions would see it.
    try {
        Brush().GetCanvas();
        FAIL() << "no exception";
    } catch (const char* what) {
        EXPECT_STREQ(what, "Invalid canvas abort");
    }
    // Run while there is still no canvas, so it also shows that a null layer is turned away before
    // the canvas is asked for.
    EXPECT_NO_THROW(Brush().UpdateAndDrawLayerObject(nullptr));
    m_manager->SetDrawingView(m_view.get());
    EXPECT_EQ(&Brush().GetCanvas(), m_view->GetCanvas());
}

TEST_F(DrawTool, ANewLayerIsMergedWithTheTopOneOrMovedBehindAsSet)
{
    DT_VectorToolContext& context = dynamic_cast<DT_VectorToolContext&>(*m_manager->GetCurrentToolContext());
    GR_VectorDrawingObj& drawing = *context.GetCurrentDrawingAccess().GetCurrentDrawing();
    double y = 0;
    // A layer with a line of its own, so that no batch drops it as empty.
    auto addLayer = [&](const UT_NodePosition& position) {
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kBrush));
        EXPECT_TRUE(drawing.InsertNodeAt(position, *node));
        GR_BezierPath2d path;
        path.Append(GR_Point2d(0, y), true);
        path.Append(GR_Point2d(10, y), true);
        // Moves the next layer's line down by 10, so no two layers hold the same line.
        y += 10;
        GR_StrokeData data;
        data.m_path = path;
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
        EXPECT_TRUE(node->m_layer->Insert(data));
        return node->m_layer;
    };
    auto layers = [&drawing] {
        int count = 0;
        // The walk also reaches layers inside groups, which the count of 4 at the end depends on.
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            ++count;
        return count;
    };
    DT_ToolsSettings& settings = *m_manager->GrabToolSettings();
    addLayer({0, 0});
    addLayer({0, 1});

    // Both set: merged, not moved.
    settings.m_mergeWithTopLayer = true;
    settings.m_drawBehindLayer = true;
    context.MergeLastTwoLayersPolicy();
    EXPECT_EQ(layers(), 1);

    settings.m_mergeWithTopLayer = false;
    // One layer is left after the merge, so {0, 1} is again the place on top of it. Moving it
    // behind keeps the count at 2 and makes it the bottom layer.
    GR_Layer* top = addLayer({0, 1});
    context.MergeLastTwoLayersPolicy();
    EXPECT_EQ(layers(), 2);
    EXPECT_EQ(drawing.GetBottomLayerNode()->m_layer, top);

    // A layer below inside a group stays apart.
    settings.m_drawBehindLayer = false;
    settings.m_mergeWithTopLayer = true;
    EXPECT_TRUE(drawing.InsertNodeAt({0, 2}, *new UT_Node));
    addLayer({0, 2, 0});
    addLayer({0, 3});
    // Two layers from before, one in the group and one above it make 4. The test stops here if
    // not, since the same count after the call would mean nothing.
    ASSERT_EQ(layers(), 4);
    context.MergeLastTwoLayersPolicy();
    EXPECT_EQ(layers(), 4);
}

TEST_F(DrawTool, PasteOffsetsAreKeptPerDrawing)
{
    DT_VectorToolContext& context = dynamic_cast<DT_VectorToolContext&>(*m_manager->GetCurrentToolContext());
    const AS_DrawingKey key = m_manager->GetCurrentDrawingId();
    ASSERT_EQ(key.m_levelId, kInk);
    DT_VectorToolContext::PasteOffsets out {GR_Vector2d(7, 7), GR_Vector2d(8, 8)};
    EXPECT_FALSE(context.GetPasteInfo(key, out));
    // A failed lookup must leave the caller's value alone, so the 7 from the initialiser is still
    // there.
    EXPECT_EQ(out.first.m_x, 7.0);
    context.SetPasteOffsetMap(key, {GR_Vector2d(1, 1), GR_Vector2d(2, 2)});
    // A second entry for the same drawing replaces the first, hence the 4 read below.
    context.SetPasteOffsetMap(key, {GR_Vector2d(3, 3), GR_Vector2d(4, 4)});
    ASSERT_TRUE(context.GetPasteInfo(key, out));
    EXPECT_EQ(out.second.m_y, 4.0);
    context.ClearPasteOffsetMap();
    EXPECT_FALSE(context.GetPasteInfo(key, out));
    EXPECT_EQ(context.GetCurrentFrame(), 0);
}

TEST(ToolCursors, ADrawnCursorIsErasedOnceWhereItWasDrawn)
{
    DT_TestApplication();
    int draws = 0;
    int erases = 0;
    DT_OverlayWindow overlay(nullptr);
    DT_CursorManager manager;
    manager.UpdateCursor(overlay, UT_Point(1, 1));
    EXPECT_EQ(draws, 0);
    manager.SetCursor(UT_SharedPtr<DT_Cursor>(new CountingCursor(draws, erases)));
    manager.DrawCursor(overlay, UT_Point(4, 5));
    manager.EraseCursor(overlay);
    // The first erase has already forgotten the drawn cursor, so this one must not reach it and
    // the count stays at 1.
    manager.EraseCursor(overlay);
    EXPECT_EQ(erases, 1);
    manager.DrawCursor(overlay, UT_Point(6, 6));
    manager.SetCursor(nullptr);
    // Without a current cursor the drawn one stays.
    manager.UpdateCursor(overlay, UT_Point(9, 9));
    EXPECT_TRUE(manager.HasDrawnCursor());
    EXPECT_EQ(manager.GetDrawnPosition(), UT_Point(6, 6));
    EXPECT_EQ(manager.GetWindowsCursor(), RM_CursorManagerInterface::kUnchanged);
}

TEST(ToolSettings, StoredOptionsOfAnyValueLoadSafely)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    const UT_String section(u"DrawingTools");
    {
        // Has to run before anything is stored below, because a new settings object takes its
        // values from the preferences.
        DT_ToolsSettings fresh;
        EXPECT_FALSE(fresh.m_snapToContour || fresh.m_mergeWithTopLayer || fresh.m_drawBehindLayer
            || fresh.m_showStrokes || fresh.GetDrawOnTop());
        EXPECT_EQ(fresh.m_gapValue, DT_ToolsSettings::kGapDisabled);
        EXPECT_EQ(fresh.m_initialTool, 7);
    }
    const struct
    {
        int32_t stored;
        DT_ToolsSettings::enGapValues loaded;
    } gaps[] = {{2, DT_ToolsSettings::kGapMedium}, {3, DT_ToolsSettings::kGapLarge},
        {-7, DT_ToolsSettings::kGapDisabled}, {1000, DT_ToolsSettings::kGapLarge}};
    for (const auto& g : gaps) {
        prefs.StoreUserPref(section, UT_String(u"GapClosing"), g.stored);
        // Builds a new object for each value, since the stored number is read on construction.
        // Values outside the range must end at a valid setting: -7 at disabled and 1000 at large.
        EXPECT_EQ(DT_ToolsSettings().m_gapValue, g.loaded) << g.stored;
    }
    // This key holds the merge option, in spite of its name, and any number but 0 counts as set.
    prefs.StoreUserPref(section, UT_String(u"DrawOnTop"), -5);
    EXPECT_TRUE(DT_ToolsSettings().m_mergeWithTopLayer);

    DT_ToolsSettings settings;
    settings.SetMergeWithTopLayer(false);
    // The fallback 9 is never stored, so reading 0 proves that the setter wrote the value.
    EXPECT_EQ(prefs.LoadUserPref(section, UT_String(u"DrawOnTop"), 9), 0);
    settings.SetSnapToContour(true);
    EXPECT_EQ(prefs.LoadUserPref(section, UT_String(u"SnapToContour"), 9), 1);
    // Draw-on-top itself is not written under the key of that name: the 0 left by the merge setter
    // must still be there.
    settings.SetDrawOnTop(true);
    EXPECT_EQ(prefs.LoadUserPref(section, UT_String(u"DrawOnTop"), 9), 0);
}
