/*
 * Tests the main window and its panels over the life of a project: creation, layout, notices,
 * focus, tools, sliders, sheet, timeline and closing. A test usually makes a project for one phase
 * with NewProject(), acts through direct calls, key and mouse events or notices sent by hand, and
 * reads the result from widgets found by object name. A new or opened project brings its own
 * editors and layout, so pointers to them have to be fetched again afterwards. Preferences, the
 * current pen, the cell iterator and the command interface are global and shared with the running
 * application.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AppTestSupport.h"
#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CM_PaletteList.h"
#include "CPenStyle.h"
#include "CQYRListBox.h"
#include "CScrollDrawView.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DT_DrawingToolManager.h"
#include "FUI_FontTabDlg.h"
#include "GR_PenStyleObservable.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "KVOAppCommandInterface.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"
#include "SP_ScenePlanningToolManager.h"
#include "TB_ArtLibrary.h"
#include "TL_BasicWindowQT.h"
#include "TL_QTDockWnd.h"
#include "TL_QTWindowWidget.h"
#include "TL_WebQuibTimeline.h"
#include "UT_UndoRedoManager.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QWhatsThis>

#include <fstream>

using namespace kvotest;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // The counter is an event filter on the widget, which must not be null. Qt drops the filter by
    // itself when the counter is destroyed, so a local counter needs no clean-up.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        // Returning false passes the event on, so the widget still paints as usual while being
        // counted.
        return false;
    }
    int m_paints = 0;
};

// The search covers all descendants of the main window, hidden ones included. A panel without a
// parent in that window is not counted.
template <class T> qsizetype Count(const KVOApplication& app)
{
    return app.GetMainWindow()->findChildren<T*>().size();
}

// A new project in that level.
KVODocument& NewProject(KVOApplication& app, int phase)
{
    // The phase decides which layout the new project gets, so it is set before OnFileNew().
    app.SetPhase(phase);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

// Gives null when the environment or its canvas widget is missing. Callers here that use the
// result at once rely on the view being shown.
QWidget* CanvasOf(const KVOEditorEnvironment* environment)
{
    return environment && environment->GetCanvasWidget() ? environment->GetCanvasWidget()->GetWidget() : nullptr;
}

} // namespace

TEST_F(AppTest, NewCloseNewLeavesOneOfEachPanelAndNoObserver)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    // The same checks run after each new project, and the label tells in a failure message which
    // round it was.
    const auto expectOneOfEach = [&app](const char* when) {
        EXPECT_EQ(Count<TL_QTDockWnd>(app), 1) << when;
        EXPECT_EQ(Count<FUI_FontTabDlg>(app), 1) << when;
        EXPECT_EQ(Count<TB_ArtLibrary>(app), 1) << when;
        EXPECT_EQ(Count<CDopeSheetView>(app), 1) << when;
        EXPECT_EQ(app.GetScrollDrawViews().size(), 2u) << when << ": the drawing and camera views are shown";
        for (const char* frame : {"timelineview", "xsheet", "fontFrame", "artLib", "drawingViewFrame"})
            EXPECT_NE(app.GetLayoutRoot()->findChild<QWidget*>(QString::fromLatin1(frame)), nullptr) << frame;
    };
    expectOneOfEach("first project");
    KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetScrollDrawView()->objectName(), QStringLiteral("DrawingViewWindow"));
    // Four editors are asked for in this file, but only the drawing and camera ones have a view at
    // this level, which is why two views are counted above.
    EXPECT_EQ(app.GetEnvironment(KVOApplication::kTopEditor)->GetScrollDrawView(), nullptr) << "never shown";
    EXPECT_EQ(
        app.GetEnvironment(KVOApplication::kSideEditor)->GetDrawingToolManager(), drawing->GetDrawingToolManager())
        << "shared";

    // The environments go away with the project, so the pointer in drawing must not be used after
    // this.
    ASSERT_TRUE(app.CloseWorkingDoc(false));
    EXPECT_EQ(app.GetEnvironment(KVOApplication::kDrawingEditor), nullptr);
    // Counts cannot be negative, so a sum of zero means that each of the three is zero.
    EXPECT_EQ(Count<TL_QTDockWnd>(app) + Count<FUI_FontTabDlg>(app) + Count<CDopeSheetView>(app), 0);
    EXPECT_EQ(app.GetScrollDrawViews().size(), 0u);
    EXPECT_EQ(kvotest::ShownTitle(*app.GetMainWindow()), QStringLiteral("Pellar"));
    // A cell notice after the close reaches no panel of the closed project.
    AS_CellIteratorObserverData notice;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, notice);

    NewProject(app, 3);
    expectOneOfEach("second project");
    // Unlike the second project, the third is made while another is still open, so OnFileNew()
    // itself has to clear the old panels away.
    NewProject(app, 3);
    expectOneOfEach("third project");
}

TEST_F(AppTest, LayoutsWithoutNamedWidgetsSkipTheirSteps)
{
    // The test overwrites a layout file, so it works on a private copy of the resources, set up
    // before the application starts.
    const std::filesystem::path resources = UsePrivateResources();
    KVOApplication& app = Start();
    Settle();
    const std::filesystem::path layout = resources / "Styles" / "layoutLevelThree.xml";
    // The first layout is valid but holds only a camera view, so one view is shown. The other two
    // give no layout at all, so none is shown.
    const struct
    {
        const char* name;
        const char* content;
        size_t shown;
    } cases[] = {
        {"no drawing frame",
            R"(<view><layout><row><col><frame name="cameraViewFrame"><layout><row><col>)"
            R"(<frame name="cameraView"/></col></row></layout></frame></col></row></layout></view>)",
            1},
        {"unreadable", "<view><layout><row>", 0},
        {"empty file", "", 0},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before NewProject() reads it. Truncating removes the previous case's text.
        std::ofstream(layout, std::ios::trunc) << c.content;
        // Clearing the log makes sure that a diagnostic found below belongs to this case.
        AppLog().clear();
        KVODocument& document = NewProject(app, 3);
        KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
        ASSERT_NE(drawing, nullptr) << c.name;
        EXPECT_EQ(drawing->GetScrollDrawView(), nullptr) << c.name;
        EXPECT_EQ(app.GetScrollDrawViews().size(), c.shown) << c.name;
        EXPECT_NE(drawing->GetDrawingToolManager(), nullptr) << c.name << ": the tools work all the same";
        EXPECT_FALSE(app.DrawingViewInFocus()) << c.name;
        // Deleting the view of an environment that has none must leave the other views alone, so
        // the count stays the same.
        app.DeleteEditorsView(drawing);
        EXPECT_EQ(app.GetScrollDrawViews().size(), c.shown) << c.name << ": nothing to delete";
        // The dock exists even without a timeline frame. It merely stays without a parent.
        EXPECT_EQ(app.GetTimelineDock()->parentWidget(), nullptr) << c.name << ": no frame to hold it";
        EXPECT_EQ(&document, app.GetWorkingDocument());
        // Only the two layouts that cannot be read leave the root empty and must be logged. The
        // camera-only layout is valid.
        if (c.shown == 0) {
            EXPECT_TRUE(app.GetLayoutRoot()->findChildren<QWidget*>().isEmpty()) << c.name;
            EXPECT_FALSE(AppLog().empty()) << c.name << ": a diagnostic";
        }
    }
}

TEST_F(AppTest, FrameRateSliderFollowsTheFrameRatePreference)
{
    KVOApplication& app = Start();
    Settle();
    // The ticks stand for 6, 12 and 24 frames a second at positions 1, 2 and 3. A rate of 15 has
    // no tick of its own and shows at 2, like 12.
    const struct
    {
        uint32_t rate;
        int position;
    } cases[] = {{12, 2}, {6, 1}, {24, 3}, {15, 2}};
    for (const auto& c : cases) {
        // The preference is set first because it is the project made next that takes it over. The
        // slider is then looked up anew, since each project has its own layout.
        PR_Preferences::GetInstance().SetAnimFrameRate(c.rate);
        NewProject(app, 2);
        auto* slider = app.GetLayoutRoot()->findChild<QSlider*>(QStringLiteral("frameRateSlider"));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), c.position) << c.rate << " frames a second";
    }
}

using SavingGUITest = ChoosingAppTest;

TEST_F(SavingGUITest, FrameRateSliderShowsAnOpenedProjectsOwnRateAndChangesNothing)
{
    KVOApplication& app = Start();
    Settle();
    // Starting from 12 puts the slider at 2, so the End key below is a real change to 24.
    PR_Preferences::GetInstance().SetAnimFrameRate(12);
    KVODocument* document = &NewProject(app, 2);
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    auto* slider = app.GetLayoutRoot()->findChild<QSlider*>(QStringLiteral("frameRateSlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(document->IsModified()) << "the new project, untouched";
    slider->setFocus();
    // End moves a slider to its maximum, here tick 3, which sets 24 frames a second just as a
    // user's key press would.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(document->GetAnimationSet()->GetFrameRate(), 24);
    EXPECT_TRUE(document->IsModified()) << "a new speed is unsaved work";
    EXPECT_TRUE(app.GetMainWindow()->isWindowModified());

    const std::filesystem::path file = Home() / "Documents" / "Fast.plp";
    Choose(file);
    QTest::keyClick(app.GetMainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    // Another speed preferred now: the opened project keeps its own.
    PR_Preferences::GetInstance().SetAnimFrameRate(6);
    app.fileOpen(PL_FileSpec(UT_String(file.c_str())));
    Settle();
    // The document and the slider of the earlier project have been replaced, so both pointers are
    // fetched again.
    document = app.GetWorkingDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetAnimationSet()->GetFrameRate(), 24);
    // Placing the slider at the file's rate must not count as an edit, or a project would look
    // unsaved as soon as it is opened.
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(app.GetMainWindow()->isWindowModified());
    slider = app.GetLayoutRoot()->findChild<QSlider*>(QStringLiteral("frameRateSlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 3);
}

TEST_F(AppTest, FirstLevelTitleStacksFollowTheFrameClickedInTheSheet)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 1);
    QWidget* root = app.GetLayoutRoot();
    auto* titles = root->findChild<QStackedWidget*>(QStringLiteral("drawingTitleStack"));
    auto* texts = root->findChild<QStackedWidget*>(QStringLiteral("frameTextStack"));
    CDopeSheetView* sheet = app.GetDopeSheetView();
    // All three pointers are checked at once, since the lines below use each of them.
    ASSERT_TRUE(titles && texts && sheet);
    EXPECT_EQ(titles->currentIndex(), 0);
    // Frames and pages both count from zero, so a click on frame 2 shows page 2 in both stacks.
    kvotest::ClickSheetCell(*sheet, 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 2);
    EXPECT_EQ(titles->currentIndex(), 2);
    EXPECT_EQ(texts->currentIndex(), 2);

    // In the other levels the stacks are left alone.
    NewProject(app, 3);
    // A stack with the name used at the first level is planted in this layout, so that there is
    // something that could wrongly follow the click.
    auto* stack = new QStackedWidget(app.GetLayoutRoot());
    stack->setObjectName(QStringLiteral("frameTextStack"));
    // Four pages make index 3 valid. With fewer, QStackedWidget would ignore the index and the
    // check for page 0 would prove nothing.
    for (int page = 0; page < 4; ++page)
        stack->addWidget(new QWidget(stack));
    kvotest::ClickSheetCell(*app.GetDopeSheetView(), 3);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 3);
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(AppTest, TitleFollowsTheProjectsNameOnItsNotices)
{
    KVOApplication& app = Start();
    Settle();
    KVODocument& document = NewProject(app, 2);
    CAnimationSetObj* set = document.GetAnimationSet();
    const QString name = QStringLiteral("Pellar");
    EXPECT_EQ(kvotest::ShownTitle(*app.GetMainWindow()),
        name + QStringLiteral(" - ") + set->Get_AnimationSet_Name().ToQString());
    // Kinds are given by number, some that refresh the title and some that do not. The first and
    // last cases show that a rename alone leaves the title as it was.
    const struct
    {
        int32_t kind;
        bool follows;
    } cases[] = {{6, false}, {2, true}, {3, true}, {5, true}, {8, true}, {39, false}};
    int renamed = 0;
    for (const auto& c : cases) {
        // The title is read before the rename. For kind 39 the set is already called "Strip 6"
        // while the title still ends in "Strip 5", left by kind 8.
        const QString before = kvotest::ShownTitle(*app.GetMainWindow());
        const QString next = QStringLiteral("Strip %1").arg(++renamed);
        set->Set_AnimationSet_Name(UT_String(next));
        AS_DopeSheetUpdateData notice;
        notice.m_kind = static_cast<AS_DopeSheetUpdateData::enNotifKind>(c.kind);
        notice.m_dopeSheet = set->GetCurrentDopeSheet();
        // The notice is sent by hand through the set's own proxy, with a null first argument, so
        // each kind is tested on its own.
        set->GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, notice);
        EXPECT_EQ(kvotest::ShownTitle(*app.GetMainWindow()), c.follows ? name + QStringLiteral(" - ") + next : before)
            << "notice kind " << c.kind;
    }
}

TEST_F(AppTest, RepaintWaitsASecondAfterTheLastRequestAndSkipsTheAsker)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    CCanvasView* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor)->GetCanvasView();
    CCanvasView* camera = app.GetEnvironment(KVOApplication::kCameraEditor)->GetCanvasView();
    PaintCounter drawingPaints(CanvasOf(app.GetEnvironment(KVOApplication::kDrawingEditor)));
    PaintCounter cameraPaints(CanvasOf(app.GetEnvironment(KVOApplication::kCameraEditor)));
    // A view that made both requests is skipped. As soon as two different views ask, or the
    // request names none, both are repainted.
    const struct
    {
        CCanvasView* first;
        CCanvasView* second;
        bool drawingRepainted;
        bool cameraRepainted;
    } cases[] = {
        {drawing, drawing, false, true},
        {camera, camera, true, false},
        {drawing, camera, true, true},
        {nullptr, nullptr, true, true},
    };
    for (const auto& c : cases) {
        // Paints still pending from the step before are let through first, then the counters are
        // set to zero.
        Settle();
        drawingPaints.m_paints = cameraPaints.m_paints = 0;
        // The first request goes through the command interface and the second straight to the
        // application. Both have to end up at the same timer.
        KVOAppCommandInterface::_instance->RefreshAllEditors(c.first);
        QTimer* timer = app.GetRefreshTimer();
        ASSERT_NE(timer, nullptr);
        app.RefreshAllEditors(c.second);
        EXPECT_EQ(app.GetRefreshTimer(), timer) << "one timer, started again";
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 1000);
        EXPECT_TRUE(timer->isActive());
        Settle();
        EXPECT_EQ(drawingPaints.m_paints + cameraPaints.m_paints, 0) << "nothing before the second is up";
        // A timer event made by hand with the timer's own id sets it off at once, so the test need
        // not wait a full second. A single-shot QTimer stops itself on it.
        QTimerEvent due(timer->timerId());
        QCoreApplication::sendEvent(timer, &due);
        // The application lets go of the timer once it has run, so the local pointer must not be
        // used from here on. The next case gets a new one.
        EXPECT_EQ(app.GetRefreshTimer(), nullptr);
        Settle();
        // Only whether a paint came is checked, since Qt may join several updates into one paint
        // or split them.
        EXPECT_EQ(drawingPaints.m_paints > 0, c.drawingRepainted);
        EXPECT_EQ(cameraPaints.m_paints > 0, c.cameraRepainted);
    }
}

TEST_F(AppTest, ContextHelpGivesTheFocusBackUnlessTheWidgetWent)
{
    KVOApplication& app = Start();
    Settle();
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    // The second field is moved down so that the two do not lie on top of each other.
    second->move(0, 40);
    ASSERT_TRUE(ShowActive(window));
    first->setFocus();
    Settle();
    app.OnContextHelp();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // Focus is moved while help mode is on. Without this, finding it on the first field afterwards
    // would not show that it was given back.
    second->setFocus();
    QWhatsThis::leaveWhatsThisMode();
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), first);

    app.OnContextHelp();
    // The field that had the focus when help began is deleted before help ends, so leaving the
    // mode has to cope with a widget that no longer exists.
    delete first;
    QWhatsThis::leaveWhatsThisMode();
    Settle();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST_F(AppTest, ToolManagerAndFocusQueries)
{
    KVOApplication& app = Start();
    Settle();
    // Closing first gives the state without a project, in which the queries must answer null or
    // false.
    app.CloseWorkingDoc(false);
    EXPECT_EQ(KVOAppCommandInterface::_instance->GetCurrentToolManager(), nullptr) << "no project";
    EXPECT_FALSE(KVOAppCommandInterface::_instance->DrawingViewInFocus());
    EXPECT_FALSE(KVOAppCommandInterface::_instance->XSheetInFocus());
    NewProject(app, 3);
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    // An active main window is enough for this query. The canvas is given the keyboard focus only
    // further down.
    EXPECT_TRUE(KVOAppCommandInterface::_instance->DrawingViewInFocus());
    EXPECT_EQ(KVOAppCommandInterface::_instance->GetCurrentToolManager(), drawing->GetDrawingToolManager());
    QWidget* canvas = CanvasOf(drawing);
    canvas->setFocus();
    Settle();
    EXPECT_EQ(KVOAppCommandInterface::_instance->CanvasWndWithFocus(), drawing->GetCanvasView());
    // CanvasWndWithFocus() goes by the keyboard focus itself, so moving it to a colour button
    // makes the answer null although the window stays active.
    app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("color1Button"))->setFocus();
    EXPECT_EQ(KVOAppCommandInterface::_instance->CanvasWndWithFocus(), nullptr);
    // The library is on the side panel's page not shown.
    EXPECT_FALSE(KVOAppCommandInterface::_instance->LibraryIsVisible());
}

TEST_F(AppTest, OrganizerAndAnimationPropertiesCommands)
{
    KVOApplication& app = Start();
    Settle();
    // The organizer is offered at phases 0 and 3 and not at 1 and 2.
    for (const auto& [phase, enabled] :
        {std::pair {0, true}, std::pair {1, false}, std::pair {2, false}, std::pair {3, true}}) {
        app.SetPhase(phase);
        GUT_CmdUI state;
        app.OnUpdateOpenLibraryOrganizer(&state);
        EXPECT_EQ(state.IsEnabled(), enabled) << "level " << phase;
    }
    KVODocument& document = NewProject(app, 3);
    CAnimationSetObj* set = document.GetAnimationSet();
    // OnShowAnimProperties() does not return while its modal dialog is open, so the input is
    // scheduled beforehand. The zero timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto edits = dialog->findChildren<QLineEdit*>();
        ASSERT_FALSE(edits.isEmpty());
        QLineEdit* rate = edits.front();
        // Selecting the old text first makes the typed "24" replace it instead of being added to
        // it.
        rate->selectAll();
        QTest::keyClicks(rate, QStringLiteral("24"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    app.OnShowAnimProperties();
    EXPECT_EQ(set->GetFrameRate(), 24);
    EXPECT_FALSE(set->GetUndoRedoManager()->IsUndoListEmpty());
    // One Undo() both changes the rate back and empties the list, so the dialog made a single
    // step.
    set->GetUndoRedoManager()->Undo();
    EXPECT_NE(set->GetFrameRate(), 24);
    EXPECT_TRUE(set->GetUndoRedoManager()->IsUndoListEmpty()) << "one undo step";
    GUT_CmdUI state;
    app.OnUpdateShowAnimProperties(&state);
    EXPECT_TRUE(state.IsEnabled());
    app.CloseWorkingDoc(false);
    // The state object still says enabled from the query above, so the update must switch it off
    // itself once no project is open.
    app.OnUpdateShowAnimProperties(&state);
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AppTest, MainWindowOfEachLevelLooksAsStored)
{
    KVOApplication& app = Start();
    Settle();
    for (const auto& [phase, name] : {std::pair {1, "main_window_level1"}, std::pair {2, "main_window_level2"},
             std::pair {3, "main_window_level3"}}) {
        NewProject(app, phase);
        // A fixed window size keeps the grabbed picture comparable with the stored one.
        app.GetMainWindow()->resize(1015, 700);
        // The editors' own pictures are checked with the editors: here only
        // where they sit.
        for (CScrollDrawView* frame : app.GetScrollDrawViews())
            CanvasOf(frame->GetEditorEnvironment())->hide();
        Settle();
        apptest::ExpectLooksLike(*app.GetMainWindow(), name, 0.03);
    }
}

TEST_F(AppTest, SceneViewsShareTheScenePlanningToolsTwinnedWithTheDrawingTools)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    SP_ScenePlanningToolManager* scene
        = app.GetEnvironment(KVOApplication::kCameraEditor)->GetScenePlanningToolManager();
    ASSERT_NE(scene, nullptr);
    // Each environment answers only for its own kind of tools: the drawing editor has no
    // scene-planning manager, while the three scene views share one.
    EXPECT_EQ(drawing->GetScenePlanningToolManager(), nullptr);
    for (const auto kind : {KVOApplication::kTopEditor, KVOApplication::kSideEditor})
        EXPECT_EQ(app.GetEnvironment(kind)->GetScenePlanningToolManager(), scene);
    auto* tools = static_cast<DT_DrawingToolManager*>(drawing->GetDrawingToolManager());
    // The link has to hold in both directions, because choosing a tool on one side affects which
    // manager is the current one.
    EXPECT_EQ(tools->GetTwinToolManager(), scene);
    EXPECT_EQ(scene->GetTwinToolManager(), tools);
    EXPECT_TRUE(tools->IsCurrentToolManager());
    GUT_CmdUI largeGaps;
    tools->OnUpdateAutoGapLarge(&largeGaps);
    EXPECT_TRUE(largeGaps.IsChecked()) << "gaps close on large gaps from the start";

    // With the drawing view out of focus the current tool manager is the
    // camera view's: its drawing tools while current with a tool, else the
    // scene-planning tools.
    QWidget other;
    // Activating another window takes the focus from the drawing view. While that view has it, the
    // drawing tools are returned whatever else is chosen.
    ASSERT_TRUE(ShowActive(other));
    EXPECT_FALSE(app.DrawingViewInFocus());
    tools->OnZoomTool();
    tools->SetCurrentToolManager(true);
    EXPECT_EQ(KVOAppCommandInterface::_instance->GetCurrentToolManager(), tools) << "drawing tool chosen";
    // Choosing a scene tool makes its manager current, so the same query now gives the other twin.
    scene->OnSceneGrabberTool();
    EXPECT_TRUE(scene->IsCurrentToolManager());
    EXPECT_EQ(scene->GetCurrentToolID(), SP_ScenePlanningToolManager::kGrabberTool);
    EXPECT_EQ(KVOAppCommandInterface::_instance->GetCurrentToolManager(), scene);
    // The scene tools are still the ones chosen last, yet the drawing tools are returned, which
    // shows that focus on the drawing view comes first.
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    EXPECT_EQ(KVOAppCommandInterface::_instance->GetCurrentToolManager(), tools) << "the drawing view in focus";

    // Closing takes both down with the editors; a new project has new ones.
    app.CloseWorkingDoc(false);
    EXPECT_EQ(app.GetSceneSettings(), nullptr);
    NewProject(app, 3);
    EXPECT_NE(app.GetEnvironment(KVOApplication::kCameraEditor)->GetScenePlanningToolManager(), nullptr);
}

TEST_F(AppTest, BrushAndFrameRateSlidersSetThePenAndTheProject)
{
    KVOApplication& app = Start();
    Settle();
    CAnimationSetObj* set = NewProject(app, 2).GetAnimationSet();
    CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    ASSERT_NE(pen, nullptr);
    // The largest pen size equals the slider value, while the smallest grows more slowly: it is 1
    // at a value of 4 and 2 at both 10 and 12.
    const struct
    {
        int value;
        uint32_t min, max;
    } sizes[] = {{4, 1, 4}, {10, 2, 10}, {12, 2, 12}};
    for (const auto& c : sizes) {
        app.OnBrushSizeSliderChanged(c.value);
        EXPECT_EQ(pen->m_minSize, c.min) << c.value;
        EXPECT_EQ(pen->m_maxSize, c.max) << c.value;
    }
    auto* slider = app.GetLayoutRoot()->findChild<QSlider*>(QStringLiteral("frameRateSlider"));
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // Home goes to the slider's lowest tick, which gives 6 frames a second. That is tick 1 in the
    // table below, so tick 0 cannot be reached by keyboard.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(set->GetFrameRate(), 6) << "the first tick by the keyboard";
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(set->GetFrameRate(), 24);
    // Ticks 1, 2 and 3 give 6, 12 and 24. Values outside that range, here 0 and 4, fall back to
    // 12.
    const struct
    {
        int tick;
        int rate;
    } rates[] = {{0, 12}, {1, 6}, {2, 12}, {3, 24}, {4, 12}};
    for (const auto& c : rates) {
        app.OnFrameRateSliderChanged(c.tick);
        EXPECT_EQ(set->GetFrameRate(), c.rate) << "tick " << c.tick;
    }
}

TEST_F(AppTest, ThirdLevelShowsTheExposureSheetInTheMainWindowAndItsCellsMoveTheCursor)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    Settle();
    CDopeSheetView* sheet = app.GetDopeSheetView();
    ASSERT_NE(sheet, nullptr);
    auto* frame = app.GetLayoutRoot()->findChild<QWidget*>(QStringLiteral("xsheet"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(sheet->parentWidget(), frame);
    EXPECT_TRUE(sheet->isVisible());
    DS_DopeSheetGrid* grid = sheet->GetGrid();
    ASSERT_NE(grid, nullptr);
    const CDopeSheetObj* scene = app.GetWorkingDocument()->GetAnimationSet()->GetCurrentDopeSheet();
    EXPECT_EQ(grid->numFrames(), 4);
    // The number of columns is compared with the scene's own composition order, so the grid cannot
    // show levels that are hidden there or leave visible ones out.
    EXPECT_EQ(grid->numLevels(), scene->GetSPCompositionOrder()->GetVisibleSize(AS_COVisIdx::kColumnGroup));
    EXPECT_GT(grid->numLevels(), 0);
    // Being visible is not enough, as a sheet squeezed to almost no height would pass. At least
    // half a row must fit.
    EXPECT_GT(grid->viewport()->height(), grid->rowHeight(0) / 2) << "a line of cells shows";

    // Clicks go forward to 3 and then back to 1, so the cursor has to follow in both directions.
    // The grid's own frame is compared with the global one as well.
    kvotest::ClickSheetCell(*sheet, 3);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 3);
    EXPECT_EQ(grid->currentFrame(), 3);
    kvotest::ClickSheetCell(*sheet, 1);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 1);

    // The View menu's entry shows the element list.
    GUT_Action* list = app.GetAccelerators().GetAction(QStringLiteral("dopeSheetElementList"));
    ASSERT_NE(list, nullptr);
    // The list must be hidden first, otherwise finding it visible after the trigger would show
    // nothing.
    EXPECT_FALSE(sheet->GetImpl()->GetElementList()->isVisible());
    list->GetQAction()->trigger();
    EXPECT_TRUE(sheet->GetImpl()->GetElementList()->isVisible());
    Settle();
    // Pictures are written only when the variable names a folder. They are for looking at, and no
    // check depends on them.
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0') {
        app.GetMainWindow()->grab().save(QString::fromUtf8(folder) + QStringLiteral("/0702-main-level3.png"));
        sheet->grab().save(QString::fromUtf8(folder) + QStringLiteral("/0702-sheet-level3.png"));
    }
}

TEST_F(AppTest, TheTimelineDocksInItsFrameBoundToTheProjectWithItsLayersShownAtLevelThree)
{
    KVOApplication& app = Start();
    Settle();
    for (const int phase : {1, 3}) {
        NewProject(app, phase);
        ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
        Settle();
        auto* frame = app.GetLayoutRoot()->findChild<QWidget*>(QStringLiteral("timelineview"));
        // A missing timeline frame is accepted at the first level only. At level 3 the expectation
        // reports it, and the loop goes on because there is no frame to compare with.
        if (!frame) {
            EXPECT_EQ(phase, 1) << "only the first level's layout has no timeline";
            continue;
        }
        TL_QTDockWnd* dock = app.GetTimelineDock();
        ASSERT_NE(dock, nullptr) << phase;
        EXPECT_EQ(dock->parentWidget(), frame) << phase;
        TL_WebQuibTimeline* timeline = app.GetTimeline();
        ASSERT_NE(timeline, nullptr);
        // The timeline must hold the set of the project just made, not the one from the previous
        // round.
        EXPECT_EQ(timeline->GetAnimationSet(), app.GetWorkingDocument()->GetAnimationSet()) << phase;
        // The panes are reached through their Qt implementation, because the timeline classes do
        // not give out a widget directly.
        const auto widgetOf = [](TL_BasicWindow* pane) {
            return static_cast<TL_BasicWindowQT*>(pane->GetImplementation())->GetWidget();
        };
        // isHidden() tells whether the pane itself was hidden, whatever its parents do, whereas
        // isVisible() would also depend on the window around it.
        EXPECT_EQ(widgetOf(timeline->GetLayersView())->isHidden(), phase != 3) << phase;
        EXPECT_FALSE(widgetOf(timeline->GetTracksView())->isHidden()) << phase;
        EXPECT_TRUE(widgetOf(timeline->GetExtraTracksView())->isHidden()) << phase;
        if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
            app.GetMainWindow()->grab().save(
                QString::fromUtf8(folder) + QStringLiteral("/0711-main-level%1.png").arg(phase));
    }
}
