// Everything a user can run must reach a real slot of a real object: these
// tests start the program itself, open a strip and check every action,
// menu entry, pop-up entry and layout button against the objects that are
// really there, then drive the edit commands and the tool keys with real
// key events.

#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CInteractivePlaybackControl.h"
#include "DT_DrawingToolManager.h"
#include "GUT_Action.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "SP_ScenePlanningToolManager.h"
#include "UI_Accelerators.h"
#include "UT_Command.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kvotest;

namespace {

// Missing icon files are listed but do not fail until every action's icon
// is drawn; then this turns true and a missing file is a failure.
constexpr bool kMissingIconsFail = true;

// Command slots that on purpose have no action, each with the reason. A
// slot is a command when it takes no argument and its name starts with
// "On" or it has an update slot.
const std::map<std::string, const char*>& InternalSlots()
{
    // The keys are signatures as QMetaMethod gives them, with the parentheses and without a
    // leading "1". An entry that the slot test below never needs makes that test fail, so remove
    // an entry when its slot goes away or gets an action.
    static const std::map<std::string, const char*> slots {
        {"OnFileNewIndirect()", "runs from the event loop after the menu of \"OnFileNew()\" closed"},
        {"OnFileOpenIndirect()", "runs from the event loop after the menu of \"OnFileOpen()\" closed"},
        {"OnFileNewWizardIndirect()", "runs from the event loop after \"OnFileNewWizard()\""},
        {"OnFileNewWizard()", "the welcome window's path; the File menu makes a strip at once"},
        {"OnOpenProjectWizard()", "shows the welcome window after a strip is closed"},
        {"OnFileOpenRegistered()", "opens the file the program was started with"},
        {"OnReloadProject()", "reopens the temporary save made for a change of level"},
        {"OnCreateNewProject()", "a welcome window's signal; this program has no welcome window"},
        {"OnOpenExistingFile()", "a welcome window's signal; this program has no welcome window"},
        {"OnSaveGlobalTemplates()", "does nothing in this program"},
        {"OnFileImportMovieClip()", "does nothing in this program"},
        {"OnSwitchFileFormat()", "does nothing in this program"},
        {"OnReloadKVOTemplates()", "reloads the art library's templates; no art library is shown yet"},
        {"OnShowStatusBar()", "the main window has no status bar"},
        {"OnMinimizeWindow()", "the desktop's window frame minimises the window"},
        {"OnBringAllToFront()", "the desktop's window frame raises the window"},
        {"OnProductHomePage()", "the program has no web pages to open"},
        {"OnMoreClipArtPage()", "the program ships no clip-art pages"},
        {"OnDazazurArButtonClicked()", "connected to the layout's Ideas button itself"},
        {"OnColorButtonClicked()", "connected to each colour pot, which tells its colour"},
        {"OnColorButtonDoubleClicked()", "connected to each colour pot, which tells its colour"},
        {"OnGlobalPrevDrawing()", "does nothing in this program"},
        {"OnGlobalNextDopeSheetLevel()", "does nothing in this program"},
        {"OnGlobalPrevDopeSheetLevel()", "does nothing in this program"},
        {"OnEditVelocity()", "does nothing in this program"},
        {"OnTracing()", "does nothing in this program"},
        {"OnNextDrawingOne()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnNextDrawingTwo()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnNextDrawingThree()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnPreviousDrawingOne()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnPreviousDrawingTwo()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnPreviousDrawingThree()", "does nothing; the onion skin's counts change by the cycle commands"},
        {"OnSPPlayScene()", "plays the strip as \"OnPlayMovie()\" does, which the Play menu shows"},
        {"OnDMPlaySceneAll()", "plays the strip as \"OnPlayMovie()\" does, which the Play menu shows"},
        {"OnDMPlaySceneSelection()", "only prepares a walk over the selected frames; nothing shows"},
        {"OnFlipLoopPlayStop()", "always disabled in this program; Play is the playback control's"},
        {"OnEndOverrideEraser()", "the tablet eraser's timer"},
        {"OnDropdownCameraList()", "the camera list's own signal"},
        {"OnSelectionChangedCameraList()", "the camera list's own signal"},
        {"OnTimeOut()", "the playback timer"},
        {"OnIdle()", "the playback timer"},
    };
    return slots;
}

// The phase has to be set before OnFileNew(), which makes the strip for it. The strip is made from
// the event loop, so the working document may only be read after Settle().
KVODocument& NewProject(KVOApplication& app, int phase)
{
    app.SetPhase(phase);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

// Gives null when the editor or its canvas does not exist at the current level, so callers have to
// check the result.
QWidget* CanvasOf(KVOApplication& app, KVOApplication::EditorKind kind)
{
    const KVOEditorEnvironment* environment = app.GetEnvironment(kind);
    return environment && environment->GetCanvasWidget() ? environment->GetCanvasWidget()->GetWidget() : nullptr;
}

// The environment is used without a null check and the cast is unchecked, so call this only once a
// strip is open and the drawing editor exists.
DT_DrawingToolManager* DrawingTools(KVOApplication& app)
{
    return static_cast<DT_DrawingToolManager*>(
        app.GetEnvironment(KVOApplication::kDrawingEditor)->GetDrawingToolManager());
}

// The main window active with the drawing canvas in focus, as after a
// click on it.
void FocusDrawing(KVOApplication& app)
{
    // A failed ASSERT leaves only this helper, not the test that called it. That is why the tests
    // ask HasFatalFailure() right after StartWithStrip().
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    QWidget* canvas = CanvasOf(app, KVOApplication::kDrawingEditor);
    ASSERT_NE(canvas, nullptr);
    canvas->setFocus();
    Settle();
}

// The objects the chain of command visits from a focus widget: the widget
// and its delegate, each parent and its delegate, then the document and
// the application.
std::vector<QObject*> ChainFrom(QObject* focus, QObject* document)
{
    // The leading "1" is the mark that Qt's SLOT() macro puts before a slot's signature.
    // GUT_NullTarget and GUT_Action use this form, while QMetaMethod gives the bare signature,
    // hence the substr(1) and "1" + signature further down.
    static const char kDelegate[] = "1GetDelegate(QObject**)";
    std::vector<QObject*> chain;
    const auto add = [&chain](QObject* object) {
        chain.push_back(object);
        if (GUT_NullTarget::RespondsToSlot(object, kDelegate)) {
            // The slot hands its result back through this pointer, which stays null if the object
            // has no delegate to name. The delegate goes right behind its owner, but its own
            // delegate is not asked for.
            QObject* delegate = nullptr;
            GUT_NullTarget::PerformSlotWithArg(object, kDelegate, &delegate);
            if (delegate)
                chain.push_back(delegate);
        }
    };
    // The walk goes up the QObject parents to the top. With a null focus the chain holds just the
    // document and the application, with their delegates.
    for (QObject* object = focus; object; object = object->parent())
        add(object);
    if (document)
        add(document);
    add(QCoreApplication::instance());
    return chain;
}

// Goes through the ids of the key sequence map and skips those without an action. An id is stored
// only together with its action, so ids[i] belongs to actions[i]; keep the two push_back calls
// under the same condition.
std::vector<GUT_Action*> AllActions(KVOApplication& app, std::vector<QString>* ids = nullptr)
{
    UI_Accelerators::KeySequenceMap map;
    app.GetAccelerators().GetKeySequenceMap(map);
    std::vector<GUT_Action*> actions;
    for (const auto& [id, entry] : map) {
        if (GUT_Action* action = app.GetAccelerators().GetAction(id)) {
            actions.push_back(action);
            if (ids)
                ids->push_back(id);
        }
    }
    return actions;
}

// A failure is recorded but does not stop the caller. A file that cannot be opened gives an empty
// document, whose null root has no attributes and no children, so the caller simply finds no
// entries.
QDomDocument ReadXml(const QString& path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return document;
}

// Depth first, an element before its children, which gives the document's order. Duplicates are
// kept, so the size of the list counts entries and not distinct actions.
void CollectActions(const QDomElement& element, std::vector<QString>& ids)
{
    if (element.hasAttribute(QStringLiteral("action")))
        ids.push_back(element.attribute(QStringLiteral("action")));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        CollectActions(child, ids);
}

// Every "action" attribute of the file's elements, in document order.
std::vector<QString> ActionAttributes(const QString& path)
{
    std::vector<QString> ids;
    CollectActions(ReadXml(path).documentElement(), ids);
    return ids;
}

// An undo step that stands for a stroke: its reverse is itself.
class Edit : public UT_Command
{
public:
    // Gives a new object each time instead of itself, so the step that ran and its reverse have
    // separate lifetimes.
    UT_Command* Execute() override { return new Edit; }
};

QString Resources()
{
    return QString::fromStdString(UT_ResourcesFolder());
}

// The program's own classes, not the toolkit's it derives from.
bool OwnClass(const QMetaObject* meta)
{
    // A name with "Q" in front counts as the toolkit's unless it goes on as "QZ" or "QYR": QWidget
    // is refused, CCanvasView is accepted. A new class of the program with another "Q" name would
    // need its prefix added here, or its slots would go unchecked.
    const QByteArray name(meta->className());
    return !name.startsWith('Q') || name.startsWith("QZ") || name.startsWith("QYR");
}

// Fixture for tests that need an open strip and the drawing canvas in focus; tests that need
// neither use Start() alone or no program at all.
class ReachTest : public AppTest
{
protected:
    // Phase 3 is used because the camera editor, which two of the tests look into, is expected at
    // the third level. The reference is returned even when FocusDrawing() failed, so callers have
    // to check for that before going on.
    KVOApplication& StartWithStrip()
    {
        KVOApplication& app = Start();
        Settle();
        NewProject(app, 3);
        FocusDrawing(app);
        return app;
    }
};

} // namespace

// Checks the way from action to slot. An action with a target must find its slot on the object
// registered under that name; one without a target needs a single object, in either chain, that
// has the slot.
TEST_F(ReachTest, EveryActionReachesAnExistingSlotOnItsRealTarget)
{
    KVOApplication& app = StartWithStrip();
    if (HasFatalFailure())
        return;
    // Commands without a target go along the chain from the view in focus:
    // the drawing canvas or a camera canvas.
    std::vector<QObject*> chains = ChainFrom(CanvasOf(app, KVOApplication::kDrawingEditor), app.GetWorkingDocument());
    // Both chains end in the same document and application, so these appear twice in the joined
    // list. That does no harm, as the list is only searched for a first match. Without a camera
    // view the test records a failure and goes on with the drawing chain.
    if (QWidget* camera = CanvasOf(app, KVOApplication::kCameraEditor)) {
        const std::vector<QObject*> more = ChainFrom(camera, app.GetWorkingDocument());
        chains.insert(chains.end(), more.begin(), more.end());
    } else {
        ADD_FAILURE() << "the third level shows no camera view";
    }

    std::vector<QString> ids;
    const std::vector<GUT_Action*> actions = AllActions(app, &ids);
    // A map that came back empty or nearly so would let the loop below pass without checking much,
    // so a lower bound comes first.
    ASSERT_GT(actions.size(), 150u);
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string id = ids[i].toStdString();
        const std::string& slot = actions[i]->GetSlot();
        // This is a local copy, which ResolveTarget() fills in. GetObject() may be used only after
        // that call has succeeded, hence the continue when it fails.
        GUT_ActionTarget target = actions[i]->GetTarget();
        if (target.IsEmpty()) {
            const bool answered = std::any_of(chains.begin(), chains.end(),
                [&slot](QObject* object) { return GUT_NullTarget::RespondsToSlot(object, slot.c_str()); });
            EXPECT_TRUE(answered) << "action \"" << id << "\": no object of the chain of command has "
                                  << slot.substr(1);
            continue;
        }
        if (!GUT_ActionTargetList::ResolveTarget(target)) {
            ADD_FAILURE() << "action \"" << id << "\": no object is registered as \"" << target.GetName() << "\"";
            continue;
        }
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(target.GetObject(), slot.c_str()))
            << "action \"" << id << "\": " << target.GetObject()->metaObject()->className() << " (\""
            << target.GetName() << "\") has no slot " << slot.substr(1);
    }
}

// Checks the way from the resource files to the actions, so no strip is opened; the registered
// actions are enough.
TEST_F(ReachTest, EveryMenuPopupToolBarAndLayoutEntryNamesAnAction)
{
    KVOApplication& app = Start();
    Settle();
    const QDir resources(Resources());
    QStringList files = resources.entryList(
        {QStringLiteral("menuBar*.xml"), QStringLiteral("*_menus.xml"), QStringLiteral("*_tool_bar.xml")}, QDir::Files);
    // The layouts lie one folder down. The prefix is put back on so that every name in the list
    // stays relative to the resources folder, as filePath() below expects.
    for (const QString& layout :
        QDir(resources.filePath(QStringLiteral("Styles"))).entryList({QStringLiteral("*.xml")}, QDir::Files))
        files << QStringLiteral("Styles/") + layout;
    // A pattern that matches nothing gives no error, so the files that must be there are asked for
    // by name.
    for (const char* required : {"menuBarLevelWelcomeScreen.xml", "menuBarLevelOne.xml", "menuBarLevelTwo.xml",
             "menuBarLevelThree.xml", "canvas_popup_menus.xml", "Styles/layoutLevelOne.xml"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(required))) << required;

    // Counts the entries of all files together. Files that parse but hold no "action" attributes
    // would otherwise pass unnoticed.
    size_t named = 0;
    for (const QString& file : files) {
        const std::vector<QString> ids = ActionAttributes(resources.filePath(file));
        named += ids.size();
        for (const QString& id : ids)
            EXPECT_NE(app.GetAccelerators().GetAction(id), nullptr)
                << file.toStdString() << " names the action \"" << id.toStdString() << "\", which does not exist";
    }
    EXPECT_GT(named, 200u) << "the files were not read";
}

// The reverse of the first test, from slot to action. Every slot without arguments that counts as
// a command must be bound to an action or be listed in InternalSlots().
TEST_F(ReachTest, EveryCommandSlotOfTheToolsAndTheApplicationHasAnAction)
{
    KVOApplication& app = StartWithStrip();
    if (HasFatalFailure())
        return;
    std::set<std::string> bound;
    // Dropping the "1" turns "1OnFileNew()" into "OnFileNew()", the form that methodSignature()
    // gives. Only the signature is kept, so an action bound to a slot of that name on one object
    // covers it on all the others.
    for (const GUT_Action* action : AllActions(app))
        bound.insert(action->GetSlot().substr(1));

    const KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    const KVOEditorEnvironment* camera = app.GetEnvironment(KVOApplication::kCameraEditor);
    ASSERT_NE(camera, nullptr);
    const std::vector<QObject*> owners {DrawingTools(app), camera->GetScenePlanningToolManager(), &app,
        app.GetInteractivePlaybackControl(), app.GetWorkingDocument(), drawing->GetCanvasView(),
        camera->GetCanvasView()};
    std::set<std::string> internalSeen;
    for (QObject* owner : owners) {
        ASSERT_NE(owner, nullptr);
        // Goes from the object's real class up through its bases and stops at the first class of
        // the toolkit.
        for (const QMetaObject* meta = owner->metaObject(); meta && OwnClass(meta); meta = meta->superClass()) {
            // Starting at methodOffset() leaves out inherited methods, which have their turn when
            // the loop reaches the base class. Starting at 0 would report them again for each
            // derived class.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Slot || method.parameterCount() != 0)
                    continue;
                const std::string signature = method.methodSignature().toStdString();
                // The update slot's name is made from the marked form of the signature. A slot
                // that does not start with "On" is a command only if its owner also has that
                // update slot.
                const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + signature);
                const bool command
                    = signature.rfind("On", 0) == 0 || GUT_NullTarget::RespondsToSlot(owner, update.c_str());
                // Bound slots leave the loop here, before the internal list is asked. A slot that
                // is both bound and listed is therefore never marked as seen, and its list entry
                // fails at the end.
                if (!command || bound.count(signature))
                    continue;
                if (InternalSlots().count(signature)) {
                    internalSeen.insert(signature);
                    continue;
                }
                ADD_FAILURE() << meta->className() << "::" << signature
                              << " is a command without an action (add one, or list it as internal with the reason)";
            }
        }
    }
    // A stale entry hides nothing, but says the list needs care.
    for (const auto& [slot, reason] : InternalSlots())
        EXPECT_TRUE(internalSeen.count(slot)) << slot << " is listed as internal but no object has it";
}

// Reads actions.xml directly, so the program need not be started.
TEST_F(ReachTest, ActionIconsNameFilesOfTheResources)
{
    const QDomNodeList actions = ReadXml(QDir(Resources()).filePath(QStringLiteral("actions.xml")))
                                     .elementsByTagName(QStringLiteral("action"));
    ASSERT_GT(actions.count(), 150);
    // The missing files are gathered first and reported together, so that one run shows the
    // complete list.
    QStringList missing;
    for (int i = 0; i < actions.count(); ++i) {
        const QDomElement action = actions.at(i).toElement();
        const QString id = action.attribute(QStringLiteral("id"));
        const QString icon = action.attribute(QStringLiteral("icon"));
        EXPECT_FALSE(icon.isEmpty()) << "action \"" << id.toStdString() << "\" has no icon";
        // An action without an icon has already failed on the line above and is kept out of the
        // list of missing files.
        if (!icon.isEmpty() && !QFile::exists(QDir(Resources()).filePath(icon)))
            missing << id + QStringLiteral(": ") + icon;
    }
    if (missing.isEmpty())
        return;
    const std::string list = missing.join(QStringLiteral("\n  ")).toStdString();
    if (kMissingIconsFail)
        ADD_FAILURE() << missing.size() << " icon files are missing:\n  " << list;
    else
        std::printf(
            "[ WARNING  ] %lld icon files are missing:\n  %s\n", static_cast<long long>(missing.size()), list.c_str());
}

// The history starts empty and gets a single step, so the step is always in one of the two lists:
// in the undo list when done, in the redo list when undone. Both the menu and the keys are checked
// against that.
TEST_F(ReachTest, EditMenuAndItsKeysUndoAndRedoTheDocumentsLastStep)
{
    KVOApplication& app = StartWithStrip();
    if (HasFatalFailure())
        return;
    UT_UndoRedoManager& history = *app.GetWorkingDocument()->GetAnimationSet()->GetUndoRedoManager();
    ASSERT_TRUE(history.IsUndoListEmpty());
    // The name given here is the one the menu has to show, as "Undo Stroke".
    history.AddUndo(std::make_unique<Edit>(), UT_String(u"Stroke"));

    // The Edit menu as a user opens it: Undo is there and enabled.
    GUT_Action* undo = app.GetAccelerators().GetAction(QStringLiteral("editUndo"));
    ASSERT_NE(undo, nullptr);
    QMenu* edit = nullptr;
    for (QAction* title : app.GetMenuBar()->actions())
        if (title->menu() && title->menu()->actions().contains(undo->GetQAction()))
            edit = title->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title().remove(QLatin1Char('&')), QStringLiteral("Edit"));
    // The enabled state and the text are read while the menu is open, because this is when the
    // user sees them.
    edit->popup(app.GetMainWindow()->mapToGlobal(QPoint(20, 20)));
    Settle();
    EXPECT_TRUE(undo->GetQAction()->isEnabled());
    EXPECT_EQ(undo->GetQAction()->text(), QStringLiteral("Undo Stroke"));
    EXPECT_FALSE(app.GetAccelerators().GetAction(QStringLiteral("editRedo"))->GetQAction()->isEnabled());
    // The popup has to be closed before the keys are sent, as an open menu takes the keyboard for
    // itself.
    edit->close();
    Settle();

    // The rows build on each other and have to stay in this order. The first Ctrl+Z empties the
    // undo list, Ctrl+Shift+Z fills it again, the second Ctrl+Z empties it and Ctrl+Y, the other
    // redo key, fills it once more.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool undone;
    } keys[] = {
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Y, Qt::ControlModifier, false},
    };
    for (const auto& k : keys) {
        // The focus widget is asked for anew at each key, so the event goes where a real key press
        // would go after the step before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.key), k.modifiers);
        Settle();
        EXPECT_EQ(history.IsUndoListEmpty(), k.undone) << QKeySequence(k.key | k.modifiers).toString().toStdString();
        EXPECT_EQ(history.IsRedoListEmpty(), !k.undone) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }
}

// First each key has to choose its tool, then the same kind of key has to leave the tool alone
// while a text is being typed.
TEST_F(ReachTest, ToolKeysChooseTheirToolButNotWhileTyping)
{
    KVOApplication& app = StartWithStrip();
    if (HasFatalFailure())
        return;
    DT_DrawingToolManager& tools = *DrawingTools(app);
    QWidget* canvas = CanvasOf(app, KVOApplication::kDrawingEditor);
    using T = DT_DrawingToolManager;
    // The last two rows belong together: the row before them leaves the text tool chosen, so B has
    // to bring back the brush before Shift+B can go on from it to the pencil. That B also shows
    // that choosing the text tool does not yet take the letters away.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        T::ToolEnum tool;
    } cases[] = {
        {Qt::Key_B, {}, T::kBrushTool},
        {Qt::Key_E, {}, T::kEraserTool},
        {Qt::Key_P, {}, T::kPencilTool},
        {Qt::Key_L, {}, T::kLineTool},
        {Qt::Key_R, {}, T::kRectangleTool},
        {Qt::Key_O, {}, T::kEllipseTool},
        {Qt::Key_Y, {}, T::kPolylineTool},
        {Qt::Key_K, {}, T::kPaintTool},
        {Qt::Key_U, {}, T::kUnpaintTool},
        {Qt::Key_I, {}, T::kDropperTool},
        {Qt::Key_G, {}, T::kCloseGapTool},
        {Qt::Key_V, {}, T::kSelectTool},
        {Qt::Key_C, {}, T::kContourEditorTool},
        {Qt::Key_M, {}, T::kRepositionAllTool},
        {Qt::Key_Z, {}, T::kZoomTool},
        {Qt::Key_H, {}, T::kGrabberTool},
        {Qt::Key_T, {}, T::kTextTool},
        // The brush group goes on from the brush.
        {Qt::Key_B, {}, T::kBrushTool},
        {Qt::Key_B, Qt::ShiftModifier, T::kPencilTool},
    };
    for (const auto& c : cases) {
        QTest::keyClick(canvas, Qt::Key(c.key), c.modifiers);
        Settle();
        EXPECT_EQ(tools.GetDrawingToolID(), c.tool) << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }

    // Typing a text: the letters are the text's, not the tools'.
    QTest::keyClick(canvas, Qt::Key_T);
    // The click is what starts the typing; T alone only chooses the tool.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    Settle();
    // Without this the letters below would be tried in the wrong state, and the failure would look
    // like one of the tool keys.
    ASSERT_TRUE(tools.isGrabbingKeyBoard()) << "the text tool is not typing after a click";
    // Each of these letters is a tool key in the table above: b for the brush, e for the eraser, l
    // for the line. If the last one got through, the tool would be kLineTool.
    QTest::keyClicks(canvas, QStringLiteral("bel"));
    Settle();
    EXPECT_EQ(tools.GetDrawingToolID(), T::kTextTool);
}
