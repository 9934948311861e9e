/*
 * Drives drag and drop onto the drawing editor's frame with real Qt events and checks what reaches
 * the scene: the drop offsets of the columns, the merged drawings, the preview mark and the undo
 * list. The fixture builds a two-column scene and a shown frame; helper functions write the drag
 * payloads, either by hand or from the scene model's own drag object. DragAndDrop sends enter,
 * move and drop and notes the preview point in between, and the tests measure placement against
 * that point. Global state is set up and reset around each test.
 */
#include "AS_CellIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDrawingView.h"
#include "CScrollDrawView.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragMode.h"
#include "DD_DragObject.h"
#include "DD_DragSequence.h"
#include "DD_DragSource.h"
#include "DD_FileDragAdapter.h"
#include "DD_QtUtility.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolsLinks.h"
#include "KVOCanvasImplementation.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "TB_CatalogNode.h"
#include "TB_SceneModelAccess.h"
#include "TB_ZarvexTemplate.h"
#include "UT_UndoRedoManager.h"
#include "VL_DrawingView.h"
#include "VS_BackEnds.h"
#include "VS_Framework.h"
#include "ViewsTestSupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A drawing editor in its frame over a scene of two drawing columns, both
// selected, the global cell iterator on the scene.
class CanvasDrop : public ::testing::Test
{
protected:
    // The order matters: Qt widgets need an application object, and the tool manager, view and
    // frame at the end are built on a scene that already has its columns, cells and selection.
    void SetUp() override
    {
        EnsureApplication();
        PR_Preferences::GetInstance().SetRendererType(13);
        VS_InstallBackEnds();
        VS_Framework::CreateCoreGraphicsFramework();
        AS_InstallSceneModelHooks();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        // A global raw pointer to a member of the fixture; TearDown clears it before the set is
        // destroyed.
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        for (const char16_t* name : {u"Walk", u"Run"}) {
            AS_DopeSheetLevelObj* level
                = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
            scene->AddLevel(level);
            // Levels are remembered by id and looked up again on each use, so no pointer to one is
            // kept across drops and undo steps.
            m_levels.push_back(level->GetLevelId());
        }
        // The first column shows a drawing at frame 0: the drawing a drop
        // merges.
        auto& first = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(m_levels[0]));
        // Only the first column gets a drawing. The second stays empty at frame 0, which lets the
        // tests tell a merged drawing from one that was there before.
        AS_DopeSheetDrawingObj* drawing = first.CreateDopeSheetDrawingObj();
        first.CreateCells(0, true, 1);
        first.SetCellDrawingId(drawing->GetDrawingId(), 0);
        drawing->CreateDrawing();
        DT_InstallToolsLinks();
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        // The selection takes visible indices of the composition order, not level ids, so each id
        // is translated first.
        AS_COVisIdxCol columns;
        for (const DopeSheetLevelId id : m_levels)
            columns.push_back(cells.GetCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id));
        // The current cell is in the first column, while the selection spans both columns at frame
        // 0.
        cells.SetCurrentPos(0, columns.front());
        cells.SetSelection(columns, 0, 0);

        m_tools = SmPtr<DT_DrawingToolManager>(new DT_DrawingToolManager(&m_set));
        // The position and selection were set before the manager existed, so it is told of them by
        // hand.
        m_tools->OnUpdateCellIterator(AS_CellIteratorObserverData());
        auto view = std::make_unique<CDrawingView>(nullptr, "DrawingView");
        // Taken before the unique_ptr is moved into the environment; the view still has to learn
        // its environment, which can only happen once that is made.
        CCanvasView* canvasView = view.get();
        m_environment = std::make_unique<KVOEditorEnvironment>(
            m_tools, std::make_unique<VL_DrawingView>(), std::move(view), UT_String(u"Drawing"));
        canvasView->SetEnvironment(m_environment.get());
        m_frame = std::make_unique<CScrollDrawView>(nullptr, "frame");
        m_frame->resize(320, 240);
        m_frame->SetEditorEnvironment(m_environment.get());
        m_frame->show();
        // Pixel checks and event positions need a laid-out window, so a frame that never appears
        // fails the set-up here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void TearDown() override
    {
        // The frame goes first because it refers to the environment, then the environment with its
        // canvas view and its handle on the tools, and last the fixture's own handle.
        m_frame.reset();
        m_environment.reset();
        m_tools = SmPtr<DT_DrawingToolManager>();
        // The iterator is global and outlives the fixture, so it must not keep a selection in this
        // scene.
        AS_GlobalCellIteratorObservable().SetEmptySelection();
        CAnimationSetObj::s_pAS = nullptr;
    }

    AS_DrawingLevelObj& Level(size_t i) const
    {
        // The cast is to a reference, so a level of another kind throws instead of giving a null
        // pointer.
        return dynamic_cast<AS_DrawingLevelObj&>(*m_set.GetCurrentDopeSheet()->GetLevelPtr(m_levels[i]));
    }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    // For the 320 by 240 frame this is pixel (159, 119), as QRect counts its last pixel as inside.
    QPoint Centre() const { return QRect(QPoint(0, 0), m_frame->size()).center(); }

    // Enter, move and drop at `at` with real events; whether the drop was
    // taken.
    bool DragAndDrop(const QMimeData& data, QPoint at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &move);
        // Read between move and drop, because the drop takes the preview away. The stored point is
        // in world coordinates and is what the offsets are compared with.
        m_previewShown = m_tools->GetDropPreview();
        m_previewPoint = m_tools->GetDropPreviewPoint();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &drop);
        // The result is a static of the drag source, not part of the event, so it has to be read
        // right after the drop.
        return DD_QtDragSource::m_actionTaken != 0;
    }

    // Declared first and so destroyed last, after the tool manager that was given its address.
    CAnimationSetObj m_set;
    std::vector<DopeSheetLevelId> m_levels;
    SmPtr<DT_DrawingToolManager> m_tools;
    std::unique_ptr<KVOEditorEnvironment> m_environment;
    std::unique_ptr<CScrollDrawView> m_frame;
    bool m_previewShown = false;
    VS_Vector m_previewPoint;
};

// Two columns of exposure-sheet cells with the given content bounds.
std::unique_ptr<QMimeData> CellPayload(const VS_Vector& min, const VS_Vector& max)
{
    auto* descriptors = new DD_DragLevelDescriptorList;
    auto* levels = new DD_DragLevelList(UT_String("Strip"), 1);
    // Each column has a descriptor for one frame from frame 0 and a sequence with nothing in it:
    // enough for placement, not for merging.
    for (int column = 0; column < 2; ++column) {
        auto* descriptor = new DD_DragVectorLevelDescriptor(1);
        descriptor->AddSequence(0, 1);
        descriptors->AddObjectDescriptor(descriptor, true);
        auto* level = new DD_DragLevel;
        level->AddSequence(0, new DD_DragSequence, true);
        levels->AddLevel(level, true);
    }
    const DD_DragObject drag(levels, descriptors, nullptr);
    DD_DropMode mode;
    mode.m_copy = true;
    auto data = std::make_unique<QMimeData>();
    // The mime data receives written bytes, so it does not depend on the drag object, which ends
    // with this function.
    data->setData(DD_QtUtility::MimeType(), DD_QtUtility::WritePayload(mode, drag, min, max, UT_Id(9)));
    return data;
}

// What the exposure sheet puts on the drag when cells are dragged out of it:
// the scene model's drag object of the selection (each level's properties
// and the sequence of its cells), written by the toolkit drag source with
// the bounds of the dragged content.
std::unique_ptr<QMimeData> ExposureSheetPayload(
    const AS_CellIterator& selection, const VS_Vector& min, const VS_Vector& max)
{
    const DD_CellItrDragAdapter drag(selection, DD_DragMode());
    DD_DropMode mode;
    mode.m_copy = true;
    // Offers copying and moving, unlike the hand-made payload, which only offers a copy.
    mode.m_move = true;
    auto data = std::make_unique<QMimeData>();
    data->setData(DD_QtUtility::MimeType(), DD_QtUtility::WritePayload(mode, drag, min, max, UT_Id(9)));
    return data;
}

} // namespace

// Frame 0 of both columns, as the exposure sheet would select it for a drag.
class CanvasCellDrop : public CanvasDrop
{
protected:
    // Builds a separate iterator on the same scene, so making a payload leaves the global
    // selection as it is.
    AS_CellIterator Selection() const
    {
        const AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        AS_CellIterator cells(global.GetDopeSheet(), global.GetCompositionOrder());
        AS_COVisIdxCol columns;
        for (const DopeSheetLevelId id : m_levels)
            columns.push_back(cells.GetCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id));
        cells.SetSelection(columns, 0, 0);
        cells.SetCurrentPos(0, columns.front());
        return cells;
    }
    std::unique_ptr<QMimeData> Payload(const VS_Vector& min, const VS_Vector& max)
    {
        return ExposureSheetPayload(Selection(), min, max);
    }
};

// The content runs from (10, 20) to (30, 60), so its centre is (20, 40). A column's offset is the
// drop point less that centre, which moves the centre of the content under the pointer.
TEST_F(CanvasCellDrop, CellsFromTheExposureSheetMergeIntoBothColumnsAsOneUndoStep)
{
    const auto data = Payload(VS_Vector(10, 20, 0), VS_Vector(30, 60, 0));
    // Without this the later check for a drawing in the second column would prove nothing.
    ASSERT_EQ(Level(1).GetDrawing(0u), nullptr);
    ASSERT_TRUE(DragAndDrop(*data, Centre() + QPoint(30, 0)));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Level(i).GetDropOffset().m_x, double(m_previewPoint.m_x) - 20.0, 1e-3);
        EXPECT_NEAR(Level(i).GetDropOffset().m_y, double(m_previewPoint.m_y) - 40.0, 1e-3);
    }
    EXPECT_EQ(Level(0).GetDropOffset().m_x, Level(1).GetDropOffset().m_x) << "one offset for both columns";
    // The empty second column received the merged drawing in a cell of its
    // own.
    EXPECT_NE(Level(1).GetDrawing(0u), nullptr);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Undo().GetUndoLabel().ToQString().toStdString(), CScrollDrawView::kDropUndoLabel);
    EXPECT_FALSE(m_tools->GetDropPreview());

    // One undo has to empty the list; a second entry would mean that the columns were recorded
    // separately.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty()) << "the whole drop was one step";
    EXPECT_EQ(Level(1).GetDrawing(0u), nullptr);
    // This drawing was there before the drop, so undo must leave it.
    EXPECT_NE(Level(0).GetDrawing(0u), nullptr);
}

// With a mark already open, the drop adds its changes to it and neither closes nor names it. The
// entry appears when the test closes the mark, under the test's label, and one undo takes back the
// merge.
TEST_F(CanvasCellDrop, ADropInsideAnOpenMarkJoinsIt)
{
    const auto data = Payload(VS_Vector(0, 0, 0), VS_Vector(2, 2, 0));
    Undo().OpenUndoMark();
    ASSERT_TRUE(DragAndDrop(*data, Centre()));
    EXPECT_TRUE(Undo().IsUndoMarkOpen()) << "the caller's mark stays open";
    EXPECT_TRUE(Undo().IsUndoListEmpty()) << "nothing is recorded before the caller closes it";
    Undo().CloseUndoMark(UT_String("Outer"));
    EXPECT_EQ(Undo().GetUndoLabel().ToQString().toStdString(), "Outer");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Level(1).GetDrawing(0u), nullptr);
}

TEST_F(CanvasDrop, CellsDroppedOnTheCanvasPlaceBothSelectedColumnsAlike)
{
    // The view is centred on the world origin: a drop at the centre of the
    // canvas places the centre of the content there.
    const auto data = CellPayload(VS_Vector(10, 20, 0), VS_Vector(30, 60, 0));
    // Set-up check: the tools must have a current drawing before the drop is tried.
    ASSERT_NE(m_tools->GetCurrentDrawing(), nullptr);
    const bool dropped = DragAndDrop(*data, Centre());
    EXPECT_TRUE(m_previewShown) << "the preview shows while the drag moves";
    EXPECT_FALSE(m_tools->GetDropPreview()) << "and goes with the drop";
    // A loose bound, in world units, that only shows the point is near the origin. The exact
    // checks below use the recorded point, so pixel rounding does not affect them.
    EXPECT_NEAR(m_previewPoint.m_x, 0.0f, 20.0f);
    EXPECT_NEAR(m_previewPoint.m_y, 0.0f, 20.0f);
    // Placement happens even though this drop is not taken in the end: both columns get the same
    // offset, the point less (20, 40).
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Level(i).GetDropOffset().m_x, double(m_previewPoint.m_x) - 20.0, 1e-3);
        EXPECT_NEAR(Level(i).GetDropOffset().m_y, double(m_previewPoint.m_y) - 40.0, 1e-3);
    }
    // These hand-made cells carry no level properties: the drop makes
    // nothing, and the mark it opened goes without an entry.
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(CanvasDrop, TheDropPointIsMarkedOnTheCanvasWhileTheDragIsOver)
{
    const auto data = CellPayload(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0));
    // Off the centre on both axes, so that a mark drawn at the origin or with an axis flipped
    // would be missed by the check.
    const QPoint at = Centre() + QPoint(40, -30);
    QWidget& canvas = *m_frame->GetWidget()->GetWidget();
    // Grabs the canvas anew on each call and accepts a range of orange tones instead of one exact
    // colour.
    const auto markAt = [&canvas](QPoint p) {
        const QColor c = canvas.grab().toImage().pixelColor(p);
        return c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
    };
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_frame.get(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_frame.get(), &move);
    const QImage shot = canvas.grab().toImage();
    SaveScreenshot(shot, QStringLiteral("canvas_drop_preview"));
    EXPECT_TRUE(markAt(at));
    // The point mirrored through the centre serves as the control: it shows that the colour
    // belongs to the mark and not to the background.
    EXPECT_FALSE(markAt(Centre() - QPoint(40, -30)));
    // Ends the drag without a drop; the preview has to go from the tools and from the painted
    // canvas alike.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_frame.get(), &leave);
    EXPECT_FALSE(m_tools->GetDropPreview());
    EXPECT_FALSE(markAt(at));
}

TEST_F(CanvasDrop, DropPointsFurtherRightPlaceFurtherRight)
{
    // Bounds of no size at the origin have their centre at (0, 0), so the offset is the drop point
    // itself.
    const auto data = CellPayload(VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
    DragAndDrop(*data, Centre());
    const double centre = Level(0).GetDropOffset().m_x;
    DragAndDrop(*data, Centre() + QPoint(50, 0));
    // The margin of 1 keeps a mere rounding difference from passing as movement.
    EXPECT_GT(Level(0).GetDropOffset().m_x, centre + 1.0);
}

TEST_F(CanvasDrop, NonFiniteContentBoundsPlaceNothing)
{
    // The middle between minus and plus infinity is NaN, so the content has no usable centre.
    const float inf = std::numeric_limits<float>::infinity();
    const auto data = CellPayload(VS_Vector(-inf, 0, 0), VS_Vector(inf, 0, 0));
    // A known value to find again: both axes must keep it, even though only x has infinite bounds.
    Level(0).SetDropOffset(GR_Vector2d(7, 7));
    DragAndDrop(*data, Centre());
    EXPECT_EQ(Level(0).GetDropOffset().m_x, 7.0);
    EXPECT_EQ(Level(0).GetDropOffset().m_y, 7.0);
}

TEST_F(CanvasDrop, MalformedAndForeignPayloadsAreRefusedWithoutAnUndoEntry)
{
    struct Case
    {
        const char* what;
        QString format;
        QByteArray bytes;
    };
    const auto good = CellPayload(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0));
    const QByteArray whole = good->data(DD_QtUtility::MimeType());
    // Two payloads have the right type but unreadable bytes, and two have a type or source the
    // canvas does not take. The cut payload starts like a good one, so the type and first bytes
    // alone must not be enough.
    const Case cases[] = {
        {"garbage under the product's type", DD_QtUtility::MimeType(), QByteArray("not a drag at all")},
        {"a payload cut short", DD_QtUtility::MimeType(), whole.left(whole.size() / 2)},
        {"a remote file", QStringLiteral("text/uri-list"), QByteArray("http://example.com/a.png\r\n")},
        {"plain text only", QStringLiteral("text/plain"), QByteArray("hello")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(c.format, c.bytes);
        // Refusing must leave no trace: no entry, no open mark and no preview, even after a full
        // enter, move and drop.
        EXPECT_FALSE(DragAndDrop(data, Centre()));
        EXPECT_TRUE(Undo().IsUndoListEmpty());
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
        EXPECT_FALSE(m_tools->GetDropPreview());
    }
}

// The drop makes nothing here, so its own mark would be cancelled; a mark opened by someone else
// must survive that.
TEST_F(CanvasDrop, ADropInsideAMarkOpenedElsewhereLeavesThatMarkOpen)
{
    const auto data = CellPayload(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0));
    Undo().OpenUndoMark();
    EXPECT_FALSE(DragAndDrop(*data, Centre()));
    EXPECT_TRUE(Undo().IsUndoMarkOpen()) << "only a mark the drop opened is cancelled";
    // The test opened this mark, so it closes the matter itself before the fixture is taken down.
    Undo().CancelUndoMark();
}

// Drops the same template twice. The first time only one column is placed; then a drag of cells
// passes over the canvas, and the second drop places both. Each drop must be a single undo step.
TEST_F(CanvasCellDrop, ALibraryTemplateOnTwoSelectedColumnsIsOneOffsetAndOneUndo)
{
    // The art library as the program has it: its items known to the scene
    // model, a template drop behind it.
    TB_InstallSceneModelAccess();
    DD_InstallTemplateDrop();
    TB_CatalogNode library(nullptr, UT_String(u"Library"), false);
    auto* item = new TB_ZarvexTemplate(&library, UT_String(u"Walk.kvt"), DD_CellItrDragAdapter(Selection(), {}));
    library.AddChild(item);
    // What the library's item list puts on the drag: the item's id and
    // name, a template descriptor and the bounds of its content.
    const DD_DragObject drag(
        new DD_DragFile(item->GetGuid(), item->GetName()), item->CreateDragFileDescriptor(), nullptr);
    DD_DropMode source;
    source.m_copy = true;
    QMimeData data;
    data.setData(DD_QtUtility::MimeType(),
        DD_QtUtility::WritePayload(source, drag, VS_Vector(-10, -10, 0), VS_Vector(50, 30, 0), UT_Id(9)));

    // The content from (-10, -10) to (50, 30) has its centre at (20, 10), hence the two
    // subtractions. The answer is a bool and not an expectation because the first drop must place
    // one column and leave the other. It reads the preview point of the latest drag.
    const auto placed = [this](size_t i) {
        return std::abs(Level(i).GetDropOffset().m_x - (double(m_previewPoint.m_x) - 20.0)) < 1e-3
            && std::abs(Level(i).GetDropOffset().m_y - (double(m_previewPoint.m_y) - 10.0)) < 1e-3;
    };
    // Undoes the drop it made, so the next one starts from the same scene. A failed ASSERT leaves
    // only this lambda, not the whole test.
    const auto dropOneStep = [&] {
        ASSERT_TRUE(DragAndDrop(data, Centre() - QPoint(20, 10)));
        EXPECT_EQ(Undo().GetUndoLabel().ToQString().toStdString(), CScrollDrawView::kDropUndoLabel);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_TRUE(Undo().IsUndoListEmpty()) << "the whole drop was one step";
    };

    // Before any drag of cells told the width of the cell selection, the
    // placement covers the target column alone.
    for (size_t i = 0; i < 2; ++i)
        Level(i).SetDropOffset(GR_Vector2d(5, 5));
    dropOneStep();
    // Exactly one column may match. The undo has already run at this point, so the check also
    // relies on the offset outlasting it.
    EXPECT_NE(placed(0), placed(1));

    // Cells dragged over the canvas take the selection's width: the
    // template then places both selected columns alike.
    const auto cells = Payload(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0));
    // Entering is enough to pass on the width of the selection; the leave then ends the drag
    // without dropping any cells.
    QDragEnterEvent enter(Centre(), Qt::CopyAction, cells.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_frame.get(), &enter);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_frame.get(), &leave);
    // The first drop was undone, so the second column is empty again before the next one.
    ASSERT_EQ(Level(1).GetDrawing(0u), nullptr);
    dropOneStep();
    // Both offsets were set to (5, 5) before the first drop, so a match in both columns must come
    // from the template drops.
    EXPECT_TRUE(placed(0));
    EXPECT_TRUE(placed(1));
    EXPECT_EQ(Level(1).GetDrawing(0u), nullptr) << "undone";
}
