// The document's GUI: the phase's layout in the main window, the four
// editors with their shared tool managers, the timeline, exposure sheet,
// font panel and art library, and the widgets the layout names.
#include "KVOApplication.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CDrawingView.h"
#include "CGraphicOps.h"
#include "CInteractivePlaybackControl.h"
#include "CPenStyleEditorView.h"
#include "CSceneView.h"
#include "CSceneViewInterface.h"
#include "CScrollDrawView.h"
#include "CUI_ColorPickerCtrl.h"
#include "CameraListWidgetMac.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DT_DrawingToolManager.h"
#include "FUI_FontTabDlg.h"
#include "GR_PenStyleManager.h"
#include "GR_PenStyleObservable.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_NullTarget.h"
#include "KUI_ViewParser.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "PR_UserColorSettings.h"
#include "RM_CoreResource.h"
#include "RM_GuiResource.h"
#include "SP_ScenePlanningToolManager.h"
#include "TB_ArtLibrary.h"
#include "TL_DockWindow.h"
#include "TL_DockWindowQT.h"
#include "TL_QTDockWnd.h"
#include "TL_SplitterWindowQT.h"
#include "TL_TimelineCommandHandlerQT.h"
#include "TL_WebQuibTimeline.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_Coordinate.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VL_SideView.h"
#include "VL_TopView.h"
#include "VYX_StyleFactory.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QMovie>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Info is the lowest level shown by default, so the failed-layout warning below appears without
// any logging setup.
Q_LOGGING_CATEGORY(lcApp, "pellar.app", QtInfoMsg)
}

namespace {

// One row per editor. The row's position must match the EditorKind value, because OnNewDocument
// and CreateEditorsView use the same index for kEditors and for m_environments.
struct EditorSpec
{
    // A string-table key, not the text itself. OnNewDocument loads the text, and CreateEditorsView
    // later uses that text as the inner frame's object name.
    const char16_t* displayName;
    const char* canvasViewName;
    // Object names from the layout file. A null outer frame means that CreateEditorsView builds no
    // scrolled frame for this editor, though its environment, model and canvas view still exist.
    const char* outerFrame;
    const char* innerFrame;
    const char* scrolledFrameName;
};

// Drawing, camera, top and side, in the application's order.
constexpr EditorSpec kEditors[] = {
    {u"IDS_WINDOWNAME_DRAWINGVIEW", "DrawingView", "drawingViewFrame", "drawingView", "DrawingViewWindow"},
    {u"IDS_WINDOWNAME_CAMERAVIEW", "CameraView", "cameraViewFrame", "cameraView", "CameraViewWindow"},
    {u"IDS_WINDOWNAME_TOPVIEW", "TopView", nullptr, nullptr, "TopViewWindow"},
    {u"IDS_WINDOWNAME_SIDEVIEW", "SideView", nullptr, nullptr, "SideViewWindow"},
};

// The layout's widget of that name and class below `root`, or null.
template <class Widget> Widget* Named(QWidget* root, const char* name)
{
    // findChild looks through the whole subtree, not just the direct children. The null check on
    // root lets lookups be chained: a missing outer frame gives a null inner one, with no test in
    // between.
    return root ? root->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// The widget's layout, made when a layout file gave it none.
QLayout* LayoutOf(QWidget* widget)
{
    // A QVBoxLayout constructed with a widget installs itself on that widget, which is why the
    // return below finds it. The widget itself must not be null.
    if (!widget->layout()) {
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return widget->layout();
}

// How many connections a signal has; the count is protected in QObject.
struct SignalReceivers : QObject
{
    // Naming the protected member through the derived class is what makes it accessible here,
    // while the pointer's type still belongs to QObject, so it can be applied to any sender. The
    // signal must be given in its SIGNAL() form, as in SetupWidgetStates.
    static int Of(const QObject& sender, const char* signal) { return (sender.*(&SignalReceivers::receivers))(signal); }
};

// The layout's order buttons and the drawing tools' commands they run on the
// selection.
struct OrderButton
{
    const char* name;
    // The command and its update function are a pair: RunDrawingCommand asks the second before it
    // runs the first.
    void (DT_DrawingToolManager::*command)();
    void (DT_DrawingToolManager::*update)(GUT_CmdUI*);
};

// The click handlers in SetupWidgetStates keep references to these rows, so the table has to keep
// static storage.
constexpr OrderButton kOrderButtons[] = {
    {"sendSelToFront", &DT_DrawingToolManager::OnSendToFront, &DT_DrawingToolManager::OnUpdateSendToFront},
    {"sendSelToBack", &DT_DrawingToolManager::OnSendToBack, &DT_DrawingToolManager::OnUpdateSendToBack},
    {"drawBehindLayer", &DT_DrawingToolManager::OnDrawBehindLayer, &DT_DrawingToolManager::OnUpdateDrawBehindLayer},
};

// Runs a drawing-tools command as its action would: only when its update
// leaves it enabled, and nothing thrown leaves the click.
void RunDrawingCommand(DT_DrawingToolManager* tools, const OrderButton& order)
{
    if (!tools)
        return;
    GUT_CmdUI state;
    // The state starts enabled, so an update function that leaves it alone lets the command run;
    // only one that switches it off stops it.
    state.SetEnabled(true);
    try {
        (tools->*order.update)(&state);
        if (state.IsEnabled())
            (tools->*order.command)();
    } catch (const std::exception& error) {
        // The command runs inside a click, where Qt expects no exception to pass through its event
        // loop, so the error becomes a message box instead.
        UT_ErrorMessage(UT_String(error.what()));
    }
}

UT_String LayoutFile(KVOApplication::Phase phase)
{
    // Phases 1 and 2 have their own files; 3 and every other value share the default.
    switch (phase) {
    case 1:
        return UT_String(u"Styles/layoutLevelOne.xml");
    case 2:
        return UT_String(u"Styles/layoutLevelTwo.xml");
    default:
        // A project in phase 0 takes the third level, as its menus do.
        return UT_String(u"Styles/layoutLevelThree.xml");
    }
}

} // namespace

// The pointer is lent, as m_environments keeps ownership. It is null until OnNewDocument has
// filled the array and again after OnCloseDocument, so callers that can run outside that span
// check it.
KVOEditorEnvironment* KVOApplication::GetEnvironment(EditorKind kind) const
{
    return m_environments[static_cast<size_t>(kind)].get();
}

// Builds the whole GUI around m_document, which must already be set. The order matters: the layout
// comes first because later steps look up its frames by name, then the environments, then the
// panels that use their tools, and last the wiring of the buttons and sliders.
void KVOApplication::OnNewDocument()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    if (!set || !m_mainWindow)
        return;
    VYX_StyleFactory::Reset();
    GUT_NullTarget::SetActiveDocument(m_document);
    SetupMainWindowTitle();

    auto* root = new QFrame(m_mainWindow.get());
    root->setObjectName(QStringLiteral("CentralFrame"));
    if (UT_Config::Instance() && UT_Config::Instance()->GetConfig(UT_ConfigKey::kFixedWindowSize))
        root->setFixedSize(1015, 670);
    // The main window takes ownership of the frame and disposes of the earlier central widget.
    m_mainWindow->setCentralWidget(root);
    // Lookups by name start from this widget, so it has to be set before the Create functions and
    // SetupWidgetStates run.
    m_layoutRoot = root;
    {
        const UT_String file = LayoutFile(m_phase);
        // A layout that fails to parse is only logged. The steps that follow test each frame they
        // look up, so the widgets that were not made are simply passed over.
        KUI_ViewParser parser(m_mainWindow.get(), root);
        if (!parser.parse(RM_CoreResource::RM_GetResourcePath(file).ToQString()))
            qCWarning(lcApp) << "the layout" << file.ToQString() << "could not be read";
    }
    if (auto* movieFrame = Named<QFrame>(root, "dummySVGTest")) {
        auto* label = new QLabel(movieFrame);
        // The label is the movie's parent, so the movie is deleted with it when the layout goes.
        auto* movie
            = new QMovie(RM_CoreResource::RM_GetResourcePath(UT_String(u"2_computers.gif")).ToQString(), {}, label);
        label->setMovie(movie);
        LayoutOf(movieFrame)->addWidget(label);
        movie->start();
    }
    GR_GlobalPenStyleManager.InitPenStyles();
    set->GetDopeSheetNotifProxy().AddObserver(this);
    AS_GlobalCellIteratorObservable().AddObserver(this);
    // Records that both observers were added, so that OnCloseDocument removes them only when this
    // point was reached.
    m_observing = true;

    // The project's own scene-planning settings, kept by the document; a
    // set without a document gets settings of its own.
    m_ownSceneSettings.reset();
    // m_sceneSettings never owns: it points either at the document's settings or at
    // m_ownSceneSettings. The playback control, the scene tools, three canvas views and the
    // timeline are all handed this one pointer.
    m_sceneSettings = m_document ? m_document->GetSceneSettings() : nullptr;
    if (!m_sceneSettings) {
        m_ownSceneSettings = std::make_unique<SPO_SettingsMgr>(set);
        m_sceneSettings = m_ownSceneSettings.get();
    }
    m_playback = new CInteractivePlaybackControl(this, m_sceneSettings);
    connect(
        m_playback, &CInteractivePlaybackControl::PlaybackStarted, this, &KVOApplication::OnInteractivePlaybackStart);
    connect(
        m_playback, &CInteractivePlaybackControl::PlaybackStopped, this, &KVOApplication::OnInteractivePlaybackStop);
    CCanvasView::SetPopupMenuSource(&m_accelerators, m_mainWindow.get());
    // One drawing tool manager serves all four editors and one scene-planning manager serves the
    // camera, top and side editors, so a tool chosen in one view applies to the others that share
    // the manager.
    SmPtr<DT_DrawingToolManager> drawingTools(new DT_DrawingToolManager(set));
    SmPtr<SP_ScenePlanningToolManager> sceneTools(new SP_ScenePlanningToolManager(set, m_sceneSettings));
    for (size_t index = 0; index < m_environments.size(); ++index) {
        const EditorSpec& spec = kEditors[index];
        std::unique_ptr<VL_View> model;
        std::unique_ptr<CCanvasView> view;
        switch (index) {
        case kDrawingEditor:
            model = std::make_unique<VL_DrawingView>();
            view = std::make_unique<CDrawingView>(set, spec.canvasViewName);
            break;
        case kCameraEditor:
            model = std::make_unique<VL_CameraView>();
            view = std::make_unique<CMainSceneView>(set, m_sceneSettings, true, spec.canvasViewName);
            break;
        case kTopEditor:
            model = std::make_unique<VL_TopView>();
            view = std::make_unique<CSceneView>(set, m_sceneSettings, false, spec.canvasViewName);
            break;
        default:
            model = std::make_unique<VL_SideView>();
            view = std::make_unique<CSceneView>(set, m_sceneSettings, false, spec.canvasViewName);
            break;
        }
        // The environment takes over the model and the canvas view. The drawing editor gets an
        // empty scene-planning pointer, which is why callers test GetScenePlanningToolManager()
        // for null.
        m_environments[index] = std::make_unique<KVOEditorEnvironment>(drawingTools, std::move(model), std::move(view),
            UT_LoadString(UT_String(spec.displayName)),
            index == kDrawingEditor ? SmPtr<SP_ScenePlanningToolManager>() : sceneTools);
    }
    // Runs only after the loop has filled the array, because it uses the camera, top and side
    // environments without checking them.
    ConnectSceneViews(*sceneTools);
    // Each view was built before its environment existed, so the link back is set in a second
    // pass.
    for (const auto& environment : m_environments)
        environment->GetCanvasView()->SetEnvironment(environment.get());
    KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor);
    if (auto* model = dynamic_cast<VL_DrawingView*>(drawing->GetViewParameters()))
        model->SetWorldSize(static_cast<int32_t>(UT_COORDINATE_WORLD_SIZE));
    // The target list is given the bare view pointer. OnCloseDocument has to unregister it before
    // the environment that owns the view is reset.
    GUT_ActionTargetList::RegisterTarget(drawing->GetCanvasView());
    drawingTools->SetDrawingView(drawing->GetCanvasView());
    // The exposure sheet shows the cells' thumbnails; this is no change of
    // the project.
    if (PR_UserColorSettings* display = set->GetTimelineSettings()) {
        display->m_showThumbnail = true;
        display->m_modified = false;
    }

    for (const auto& environment : m_environments)
        CreateEditorsView(environment.get());
    // The two managers know each other by plain pointer, so neither link keeps the other manager
    // alive.
    drawingTools->SetTwinToolManager(sceneTools.Get());
    sceneTools->SetTwinToolManager(drawingTools.Get());
    drawingTools->SetCurrentToolManager(true);

    CreateFontDialog();
    CreateArtLibrary();
    // The timeline comes before the handler is passed to the scene tools below, since
    // m_timelineHandler is created in this call. An earlier pass would hand over a null pointer.
    CreateTimelineView();
    if (m_timeline)
        m_timeline->OnSceneModeSwitch();
    sceneTools->SetTimelineCommandHandler(m_timelineHandler);
    CreateDopeSheetView();

    set->ValidateIterator(AS_GlobalCellIteratorObservable(), false);
    // This also has to follow CreateTimelineView, which begins with DeleteTimelineView and so
    // clears the scene tools' camera list.
    sceneTools->SetCameraList(CameraListWidgetMac::GetInstance());
    for (const int32_t kind : {2, 1}) {
        AS_CellIteratorObserverData data;
        data.m_kind = kind;
        data.m_value = -1;
        AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
    }
    // The eraser's preset starts as a copy of the current pen.
    if (const CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen())
        GR_GlobalPenStyleManager.SetEraserStyle(*current);
    drawingTools->OnAutoGapLarge();
    m_autoLightTable = m_phase == 1;
    // OnLoop is called only while looping is off, so a playback that already loops is left as it
    // is.
    if (m_phase == 1 && !m_playback->IsLooping())
        m_playback->OnLoop();
    // Needs the art library, font panel, timeline and exposure sheet to exist, because it shows
    // their frames and puts the library into the layout.
    SetupWidgetStates();
    BuildMenus();
    UpdateOnionSkinSettings();

    // Shown only once the widgets are in place, so the window does not appear half built.
    m_mainWindow->show();
    // Set on the application, so it also reaches the widgets created above.
    setStyleSheet(RM_GuiResource::RM_LoadCurrentStyle());
    // The palette and the other view buttons show the new project's state
    // (the chosen tool checked) without waiting for the user's first event.
    GUT_IdleTimeValidator::GetInstance()->RequestPass();
}

// Takes the GUI down so that whatever holds a pointer goes before the thing it points to: panels
// and frames, then environments, then playback, then the scene settings. With no document it does
// nothing, so a second call is harmless.
void KVOApplication::OnCloseDocument()
{
    if (!m_document)
        return;
    if (CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance())
        picker->Hide();
    delete m_dopeSheetView;
    // The view was given this style as a plain pointer, so the view has to be deleted first.
    m_dopeSheetStyle.reset();
    // The scrolled frames point at environments and are therefore deleted while those still exist.
    for (const auto& environment : m_environments)
        DeleteEditorsView(environment.get());
    // The library was built with a pointer to the drawing tools, so it goes before the
    // environments.
    DeleteArtLibrary();
    delete m_fontPanel;
    // This reaches the scene tools through the camera environment, so it cannot move below the
    // loop that resets the environments.
    DeleteTimelineView();
    delete m_penPreview;
    ClearStatusBar();
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
    m_refreshExcluded = nullptr;
    // Null when OnNewDocument returned early for want of an animation set or a main window.
    if (KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor)) {
        GUT_ActionTargetList::UnregisterTarget(drawing->GetCanvasView());
        // The tools must not reach the view going now.
        if (DT_DrawingToolManager* tools = drawing->GetDrawingTools().Get())
            tools->SetDrawingView(nullptr);
    }
    for (auto& environment : m_environments)
        environment.reset();
    // The playback control was built with m_sceneSettings, so it goes before the settings are
    // released below.
    delete m_playback;
    m_playback = nullptr;
    // Both pending commands of the background import belong to this document's scene. Left in
    // place, they would be carried into the next project.
    m_pendingImportReverse.reset();
    m_pendingRepeat.reset();
    // A default id stands for "no imported background", which is how RevertBkgImport reads it.
    m_backgroundLevel = DopeSheetLevelId();
    m_sceneSettings = nullptr;
    m_ownSceneSettings.reset();
    if (m_observing) {
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
        // Reached through m_document, so it has to happen before that pointer is cleared below.
        if (CAnimationSetObj* set = m_document->GetAnimationSet())
            set->GetDopeSheetNotifProxy().RemoveObserver(this);
        m_observing = false;
    }
    m_document = nullptr;
    GUT_NullTarget::SetActiveDocument(nullptr);
    // The layout goes with the document whose widgets it holds.
    if (m_mainWindow && m_layoutRoot) {
        auto* empty = new QFrame(m_mainWindow.get());
        empty->setObjectName(QStringLiteral("CentralFrame"));
        // Putting in an empty frame makes the main window dispose of the old one, together with
        // the layout's widgets still inside it.
        m_mainWindow->setCentralWidget(empty);
    }
    m_layoutRoot = nullptr;
    SetupMainWindowTitle();
}

// Gives the camera, top and side models the current scene's camera and tells the scene-planning
// tools which view plays which part. The three environments must exist.
void KVOApplication::ConnectSceneViews(SP_ScenePlanningToolManager& tools)
{
    const CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    // Without a set or a scene the camera is null, and the models are given that null.
    AS_CameraLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
    for (const EditorKind kind : {kCameraEditor, kTopEditor, kSideEditor})
        GetEnvironment(kind)->GetViewParameters()->SetCamera(camera);
    // Every scene view is a view of the scene-planning tools.
    const auto sceneView
        = [this](EditorKind kind) { return dynamic_cast<CSceneViewInterface*>(GetEnvironment(kind)->GetCanvasView()); };
    // The canvas views are held by their base type. A view that does not implement
    // CSceneViewInterface would be passed on as null.
    tools.SetCameraView(sceneView(kCameraEditor));
    tools.SetTopView(sceneView(kTopEditor));
    tools.SetSideView(sceneView(kSideEditor));
}

// Finds the environment's row by comparing pointers, then wraps its canvas in a scrolled frame
// inside the layout. A layout that lacks either frame leaves the editor without one.
void KVOApplication::CreateEditorsView(KVOEditorEnvironment* environment)
{
    if (!m_document || !environment || !m_mainWindow)
        return;
    for (size_t index = 0; index < m_environments.size(); ++index) {
        if (m_environments[index].get() != environment)
            continue;
        const EditorSpec& spec = kEditors[index];
        // Top and side stop here.
        if (!spec.outerFrame)
            return;
        auto* outer = Named<QFrame>(m_layoutRoot, spec.outerFrame);
        auto* inner = Named<QFrame>(outer, spec.innerFrame);
        if (!inner)
            return;
        // The main window is only the first parent; adding the frame to the inner layout below
        // moves it into the inner frame.
        auto* frame = new CScrollDrawView(m_mainWindow.get(), spec.scrolledFrameName);
        frame->SetEditorEnvironment(environment);
        LayoutOf(inner)->addWidget(frame);
        // After the renaming, a lookup by spec.innerFrame no longer finds this frame, so a second
        // call for the same environment would stop at the check above until a new layout is built.
        inner->setObjectName(environment->GetDisplayName().ToQString());
        m_scrollViews.push_back(frame);
        return;
    }
}

// Undoes CreateEditorsView for one environment. Top and side have no entry in m_scrollViews and
// return at once.
void KVOApplication::DeleteEditorsView(KVOEditorEnvironment* environment)
{
    const auto found = std::find_if(m_scrollViews.begin(), m_scrollViews.end(),
        [environment](const CScrollDrawView* frame) { return frame->GetEditorEnvironment() == environment; });
    if (found == m_scrollViews.end())
        return;
    // The pointer is copied first because erase makes the iterator unusable.
    CScrollDrawView* frame = *found;
    m_scrollViews.erase(found);
    frame->SetEditorEnvironment(nullptr);
    delete frame;
}

// Builds the handler first, since both the splitter and the dock window are constructed with it,
// then links the timeline and the dock, and connects the data last, when there is something to
// show it in.
void KVOApplication::CreateTimelineView()
{
    DeleteTimelineView();
    // The phase is asked for when the timeline needs it rather than copied now. Without an
    // application the answer is 0.
    TL_Timeline::SetPhaseQuery([] {
        const KVOApplication* app = KVOApplication::Instance();
        return app ? app->GetPhase() : 0;
    });
    m_timelineHandler = new TL_TimelineCommandHandlerQT;
    m_timeline = new TL_WebQuibTimeline(new TL_SplitterWindowQT(m_timelineHandler));
    m_timelineHandler->SetTimeline(m_timeline);
    // A layout without this frame still gets a timeline; its dock is then created with no parent
    // and added to no layout.
    auto* container = Named<QFrame>(m_layoutRoot, "timelineview");
    m_timelineDockWindow = new TL_DockWindow(
        new TL_DockWindowQT(m_timelineHandler, container, container ? container->style() : nullptr));
    m_timelineDockWindow->SetReference(m_timeline);
    m_timelineDockWindow->Create();
    if (container)
        LayoutOf(container)->addWidget(GetTimelineDock());
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    // The scene settings are passed only together with a set, so the timeline gets both or
    // neither.
    m_timeline->ConnectToDataSet(set, &AS_GlobalCellIteratorObservable(), set ? m_sceneSettings : nullptr);
    m_timelineHandler->SetDopeSheet(set ? set->GetCurrentDopeSheet() : nullptr);
}

TL_QTDockWnd* KVOApplication::GetTimelineDock() const
{
    // The static cast holds because CreateTimelineView gives the dock window no other kind of
    // implementation. Changing that class there means changing this cast.
    auto* dock
        = m_timelineDockWindow ? static_cast<TL_DockWindowQT*>(m_timelineDockWindow->GetImplementation()) : nullptr;
    return dock ? dock->GetDockWindow() : nullptr;
}

// Also the first step of CreateTimelineView, so it has to cope with nothing having been built yet.
void KVOApplication::DeleteTimelineView()
{
    if (const KVOEditorEnvironment* camera = GetEnvironment(kCameraEditor))
        if (SP_ScenePlanningToolManager* tools = camera->GetScenePlanningToolManager()) {
            // The scene tools outlive the timeline, so their pointers to the handler and the
            // camera list are cleared before anything is deleted.
            tools->SetTimelineCommandHandler(nullptr);
            tools->SetCameraList(nullptr);
        }
    if (m_timeline)
        m_timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
    if (m_timelineHandler)
        m_timelineHandler->SetDopeSheet(nullptr);
    // The dock's window holds the timeline's panes: the timeline goes first.
    delete m_timeline;
    m_timeline = nullptr;
    delete m_timelineDockWindow;
    m_timelineDockWindow = nullptr;
    // The handler goes last because the splitter and the dock window were both given it.
    delete m_timelineHandler;
    m_timelineHandler = nullptr;
}

// Leaves an existing view alone, unlike the timeline and font panel functions, which replace
// theirs.
void KVOApplication::CreateDopeSheetView()
{
    if (m_dopeSheetView)
        return;
    DS_DopeSheetGrid::SetMenuActions(&m_accelerators);
    DS_DopeSheetViewImpl::SetPhaseQuery([] {
        const KVOApplication* app = KVOApplication::Instance();
        return app ? app->GetPhase() : 0;
    });
    // Made without a parent; it gets one when it is added to the "xsheet" frame, if the layout has
    // that frame.
    m_dopeSheetView = new CDopeSheetView(nullptr);
    m_dopeSheetStyle.reset(VYX_StyleFactory::getStyle(QStringLiteral("xsheet_grid")));
    m_dopeSheetView->setInternalStyle(m_dopeSheetStyle.get());
    if (auto* container = Named<QFrame>(m_layoutRoot, "xsheet"))
        LayoutOf(container)->addWidget(m_dopeSheetView);
    // TODO(AppViews): the exposure sheet shares the drawing view's static
    // light table control.
}

void KVOApplication::CreateFontDialog()
{
    // Any earlier panel goes even when the new layout has no "fontFrame", so a layout without that
    // frame ends up with no font panel.
    delete m_fontPanel;
    auto* container = Named<QFrame>(m_layoutRoot, "fontFrame");
    if (!container)
        return;
    m_fontPanel = new FUI_FontTabDlg(m_mainWindow.get());
    KUI_ViewParser parser(m_fontPanel, m_fontPanel);
    parser.parse(RM_CoreResource::RM_GetResourcePath(UT_String(u"Styles/fontDialog.xml")).ToQString());
    LayoutOf(container)->addWidget(m_fontPanel);
    // Comes last, when the parsed controls exist and the panel sits in its container.
    m_fontPanel->FinishCreate();
}

void KVOApplication::CreateArtLibrary()
{
    DeleteArtLibrary();
    const KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor);
    // Created without a parent. SetupWidgetStates later puts it into the "artLib" frame or hides
    // it.
    m_artLibrary = new TB_ArtLibrary(drawing ? drawing->GetDrawingTools().Get() : nullptr, nullptr);
    m_artLibrary->ConnectToAnimationSet(m_document ? m_document->GetAnimationSet() : nullptr);
}

void KVOApplication::DeleteArtLibrary()
{
    if (!m_artLibrary)
        return;
    // Passing null cuts the library off from the set before it is deleted.
    m_artLibrary->ConnectToAnimationSet(nullptr);
    delete m_artLibrary;
    m_artLibrary = nullptr;
}

// Connects the layout's controls to the application and gives them their first values. It suits
// one run per layout, since a second would connect the sliders and colour buttons twice and run
// their handlers twice per change.
void KVOApplication::SetupWidgetStates()
{
    QWidget* root = m_layoutRoot;
    if (auto* button = Named<QAbstractButton>(root, "dazazurArButton"))
        SetupDazazurArButton(*button);
    // The tablet button of the layouts has nothing to do on this platform.
    SetupColorUI();
    if (auto* slider = Named<QSlider>(root, "frameRateSlider")) {
        // The slider shows the project's own rate: building the layout
        // changes nothing in the project, only the user moving it does.
        const CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
        // Without a set the slider falls back to the rate in the preferences.
        const int32_t rate = set ? set->GetFrameRate() : PR_Preferences::GetInstance().GetAnimFrameRate();
        {
            const QSignalBlocker quiet(slider);
            // The slider has three positions: 6 frames per second is 1, 24 is 3, and any other
            // rate, such as 12, is 2.
            slider->setValue(rate == 6 ? 1 : rate == 24 ? 3 : 2);
        }
        connect(slider, &QSlider::valueChanged, this, &KVOApplication::OnFrameRateSliderChanged);
    }
    if (auto* slider = Named<QSlider>(root, "brushSizeSlider")) {
        connect(slider, &QSlider::valueChanged, this, &KVOApplication::OnBrushSizeSliderChanged);
        // Connecting sends no signal, so the handler is called once by hand to start from the
        // smallest brush.
        OnBrushSizeSliderChanged(slider->minimum());
    }
    if (auto* indicator = Named<QWidget>(root, "brushSizeIndicator"); indicator && !m_penPreview) {
        auto* preview = new CPenStyleEditorView(root, "brushSizeIndicator");
        LayoutOf(indicator)->addWidget(preview);
        m_penPreview = preview;
    }
    for (const char* name : {"timelineview", "xsheet"}) {
        if (auto* frame = Named<QFrame>(root, name))
            frame->show();
    }
    // A layout may give the order buttons actions of their own; the others
    // run the commands here, so that no button is dead.
    for (const OrderButton& order : kOrderButtons) {
        auto* button = Named<QAbstractButton>(root, order.name);
        // A button showing an action runs the command through it already:
        // a second run would switch "Behind" back at once.
        const auto* tool = qobject_cast<QToolButton*>(button);
        if (!button || (tool && tool->defaultAction()) || SignalReceivers::Of(*button, SIGNAL(clicked(bool))) > 0)
            continue;
        connect(button, &QAbstractButton::clicked, this, [this, &order] {
            // The environment is looked up at each click instead of being captured, so a click
            // after the document has closed finds null and does nothing.
            const KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor);
            RunDrawingCommand(drawing ? drawing->GetDrawingTools().Get() : nullptr, order);
        });
    }
    if (m_artLibrary) {
        if (auto* container = Named<QWidget>(root, "artLib")) {
            LayoutOf(container)->addWidget(m_artLibrary);
            if (auto* selector = Named<QWidget>(root, "artLibCatSelector");
                selector && m_artLibrary->GetLeftPaneWidget())
                LayoutOf(selector)->addWidget(m_artLibrary->GetLeftPaneWidget());
            if (auto* label = Named<QWidget>(root, "selectionLabel"); label && m_artLibrary->SelectionLabel()) {
                LayoutOf(label)->addWidget(m_artLibrary->SelectionLabel());
                m_artLibrary->SelectionLabel()->show();
            }
            m_artLibrary->UpdateAll();
        } else {
            // Without a place in the layout the library has no parent and would open as a window
            // of its own.
            m_artLibrary->hide();
        }
    }
    UpdateWidgetStates();
    UpdateGUI();
}

// Paints the colour buttons with the configured defaults, connects them and picks the first one.
void KVOApplication::SetupColorUI()
{
    std::vector<std::array<uint8_t, 4>> colours;
    if (const UT_Config* config = UT_Config::Instance())
        config->GetDefaultColors(colours);
    const int count = m_phase == 3 ? 16 : 8;
    QAbstractButton* first = nullptr;
    for (int index = 0; index < count; ++index) {
        // Gives "color0Button" up to "color7Button", or up to "color15Button" in phase 3.
        const QByteArray name = "color" + QByteArray::number(index) + "Button";
        auto* button = Named<QAbstractButton>(m_layoutRoot, name.constData());
        if (!button)
            continue;
        // A button beyond the end of the configured colours keeps its look from the layout but is
        // still connected.
        if (static_cast<size_t>(index) < colours.size()) {
            const auto& rgba = colours[static_cast<size_t>(index)];
            SetButtonColour(*button, QColor(rgba[0], rgba[1], rgba[2]));
        }
        connect(button, &QAbstractButton::clicked, this, &KVOApplication::OnColorButtonClicked);
        // Only some button classes declare this signal, and QAbstractButton does not, so it is
        // looked up at run time and connected by name.
        if (button->metaObject()->indexOfSignal("DoubleClicked()") >= 0)
            connect(button, SIGNAL(DoubleClicked()), this, SLOT(OnColorButtonDoubleClicked()));
        if (index == 0)
            first = button;
    }
    if (first)
        first->click();
}

// Only phase 1 turns pages here; the other phases return at once.
void KVOApplication::UpdateWidgetStates()
{
    if (m_phase != 1 || !m_document)
        return;
    // Page 3 is kept for playback. Otherwise the page is the current frame's index, so frame index
    // 2 shows page 2.
    const int page = InPlayback() ? 3 : AS_GlobalCellIteratorObservable().GetCurrentFrame();
    // A page past the end leaves the current title showing.
    if (auto* titles = Named<QStackedWidget>(m_layoutRoot, "drawingTitleStack"); titles && page < titles->count())
        titles->setCurrentIndex(page);
    if (auto* texts = Named<QStackedWidget>(m_layoutRoot, "frameTextStack"))
        texts->setCurrentIndex(page);
}

// Applies the interface preferences to the layout: background picture or colour, and whether the
// order buttons are visible.
void KVOApplication::UpdateGUI()
{
    QWidget* root = m_layoutRoot;
    if (!root)
        return;
    const PR_PrefsGUI* gui = PR_PrefsGUI::GetInstance();
    QPalette palette = root->palette();
    // A picture that cannot be loaded gives a null image as well, so it falls back to the colour
    // just as "no picture" does.
    const QImage image = gui->UseBackgroundPicture()
        ? QImage(QString::fromStdString(gui->BackgroundPicture().GetUTF8Path()))
        : QImage();
    if (!image.isNull()) {
        palette.setBrush(QPalette::Window, QBrush(image));
    } else {
        // Packed as red | green << 8 | blue << 16.
        const int32_t colour = gui->BackgroundColour();
        // For example, 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
        palette.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    }
    root->setPalette(palette);
    // Without this a child widget does not paint its own palette's window background, and the
    // picture or colour would not show.
    root->setAutoFillBackground(true);
    const bool advanced = gui->AdvOptionsEnabled();
    for (const char* name : {"sendSelToFront", "sendSelToBack", "drawBehindLayer"}) {
        if (auto* button = Named<QWidget>(root, name))
            button->setVisible(advanced);
    }
}

void KVOApplication::SetupMainWindowTitle()
{
    if (!m_mainWindow)
        return;
    QString title = UT_LoadString(UT_String(u"IDS_APPLICATION_NAME")).ToQString();
    const CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    if (set && !set->Get_AnimationSet_Name().empty())
        title += QStringLiteral(" - ") + set->Get_AnimationSet_Name().ToQString();
    // The toolkit shows "*" in place of the mark while the window is
    // modified, and nothing otherwise.
    if (set)
        title += QStringLiteral("[*]");
    // The title is set before the modified state because Qt looks for the "[*]" mark when a window
    // is marked as modified.
    m_mainWindow->setWindowTitle(title);
    UpdateWindowModified();
}

void KVOApplication::UpdateWindowModified()
{
    // Without a document the window counts as unmodified.
    if (m_mainWindow)
        m_mainWindow->setWindowModified(m_document && m_document->IsModified());
}

void KVOApplication::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // The notice sent before a scene change is dropped, since everything below reads the new
    // current scene.
    if (!m_document || data.m_kind == AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged)
        return;
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::kCurrentSceneChanged:
        if (const KVOEditorEnvironment* camera = GetEnvironment(kCameraEditor))
            if (SP_ScenePlanningToolManager* tools = camera->GetScenePlanningToolManager())
                tools->OnDropdownCameraList();
        if (const KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor)) {
            const CAnimationSetObj* set = m_document->GetAnimationSet();
            const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
            // The drawing canvas needs the palettes attached again under the new scene's id.
            if (scene && drawing->GetCanvasView())
                drawing->GetCanvasView()->GetGrOps()->AttachPalettes(set->GetCurrentPaletteList(), scene->GetId());
        }
        // A new scene also refreshes the title, so this case runs on into the ones below.
        [[fallthrough]];
    case 2:
    case 3:
    case AS_DopeSheetUpdateData::kSceneRenamed:
        SetupMainWindowTitle();
        break;
    default:
        break;
    }
}

// The notice's contents are not needed, because UpdateWidgetStates reads the current frame from
// the global iterator itself.
void KVOApplication::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    if (m_document)
        UpdateWidgetStates();
}
