/*
 * Opens new projects in the three levels and checks the tool palette: which buttons exist, which
 * action each one carries, and what a click does to the tool managers, the check marks and the
 * panel at the bottom left. A button is found by its object name, which for a tool is the action's
 * id followed by "Button". OpenLevel() has to come first in each test, since the other helpers
 * search the layout of the running application. Clicks are real mouse events, and Settle() runs
 * before their effects are read.
 */
#include "DT_DrawingToolManager.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "SP_ScenePlanningToolManager.h"

#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>


using namespace kvotest;

namespace {

// Action ids of the tools expected in the second and third levels. The order does not matter, as
// the test only loops over them.
const std::vector<std::string> kDrawingTools {"selectTool", "contourEditorTool", "perspectiveTool", "repositionAllTool",
    "brushTool", "pencilTool", "rectangleTool", "ellipseTool", "polylineTool", "lineTool", "paintTool", "unpaintTool",
    "paintUnpaintedTool", "dropperTool", "closeGapTool", "strokeTool", "editTextureTool", "eraserTool", "cutterTool",
    "scissorTool", "zoomTool", "grabberTool", "textTool"};
// The smaller set of the first level; each id here is also in kDrawingTools.
const std::vector<std::string> kBeginnerTools {"selectTool", "grabberTool", "zoomTool", "brushTool", "pencilTool",
    "lineTool", "rectangleTool", "ellipseTool", "textTool", "paintTool", "eraserTool"};
// Tools of the scene strip, looked for in the third level in addition to the drawing tools.
const std::vector<std::string> kSceneTools {"sceneSelectTool", "transformTool", "staticTransformTool", "rotateTool",
    "scaleTool", "skewTool", "motionTool", "sceneGrabberTool", "sceneZoomTool"};
// The order buttons keep the names the application shows and hides them by.
const std::vector<std::pair<std::string, std::string>> kOrderButtons {
    {"sendSelToFront", "sendToFront"}, {"sendSelToBack", "sendToBack"}, {"drawBehindLayer", "drawBehindLayer"}};

class PaletteTest : public AppTest
{
protected:
    // A new project in that level, its window shown and validated once.
    KVOApplication& OpenLevel(int phase)
    {
        // The application starts once and is kept, so one test can call this for several levels in
        // turn.
        if (!m_app) {
            Start();
            Settle();
        }
        // The level must be set before the new project is made, because the project opens with
        // that level's layout.
        m_app->SetPhase(phase);
        m_app->OnFileNew();
        Settle();
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure is
        // recorded here and the test goes on.
        EXPECT_TRUE(ShowActive(*m_app->GetMainWindow()));
        Settle();
        return *m_app;
    }

    // Searches the current layout afresh on each call and gives null if the level has no such
    // button, which the tests for absent tools rely on.
    QToolButton* Button(const std::string& name) const
    {
        return m_app->GetLayoutRoot()->findChild<QToolButton*>(QString::fromStdString(name));
    }

    // The cast is unchecked and relies on the drawing editor's manager being of this type.
    DT_DrawingToolManager* DrawingTools() const
    {
        return static_cast<DT_DrawingToolManager*>(
            m_app->GetEnvironment(KVOApplication::kDrawingEditor)->GetDrawingToolManager());
    }

    // Gives the page a stack shows now, or null if the layout has no stack of that name.
    QWidget* ShownPage(const char* stack) const
    {
        const auto* pages = m_app->GetLayoutRoot()->findChild<QStackedWidget*>(QString::fromLatin1(stack));
        return pages ? pages->currentWidget() : nullptr;
    }
};

TEST_F(PaletteTest, EachLevelShowsItsToolsBoundToTheirActions)
{
    // The scene tools of the third level are not in this table; the loop adds them for that level.
    const struct
    {
        int phase;
        std::vector<std::string> tools;
        std::vector<std::string> absent;
    } levels[] = {
        {1, kBeginnerTools, {"contourEditorToolButton", "scissorToolButton", "sceneSelectToolButton"}},
        {2, kDrawingTools, {"sceneSelectToolButton"}},
        {3, kDrawingTools, {}},
    };
    for (const auto& level : levels) {
        KVOApplication& app = OpenLevel(level.phase);
        // A copy for each level that pairs a button's name with its action's id, such as
        // "brushToolButton" with "brushTool". The order buttons come first because their names do
        // not follow that pattern.
        std::vector<std::pair<std::string, std::string>> buttons = kOrderButtons;
        for (const std::string& id : level.tools)
            buttons.emplace_back(id + "Button", id);
        if (level.phase == 3) {
            for (const std::string& id : kSceneTools)
                buttons.emplace_back(id + "Button", id);
        }
        for (const auto& [name, id] : buttons) {
            const QToolButton* button = Button(name);
            // Fatal, since the lines below use the pointer.
            ASSERT_TRUE(button) << "level " << level.phase << ": " << name;
            ASSERT_TRUE(button->defaultAction()) << name;
            EXPECT_EQ(button->defaultAction()->objectName().toStdString(), id);
            EXPECT_FALSE(button->icon().isNull()) << name << " shows its drawing";
            // Buttons are drawn larger in the first level, at 32 pixels against 24 in the other
            // two.
            EXPECT_EQ(button->iconSize().width(), level.phase == 1 ? 32 : 24) << name;
        }
        for (const std::string& name : level.absent)
            EXPECT_FALSE(Button(name)) << "level " << level.phase << ": " << name;
        // Validated at idle time: the brush is the tool a project starts with.
        EXPECT_TRUE(Button("brushToolButton")->isChecked()) << "level " << level.phase;
        EXPECT_FALSE(Button("eraserToolButton")->isChecked()) << "level " << level.phase;
        EXPECT_EQ(ShownPage("BottomLeftPanelStack"),
            app.GetLayoutRoot()->findChild<QFrame*>(QStringLiteral("brushToolFrame")));
        // PELLAR_SCREENSHOT_DIR keeps the window at its first size to look at.
        if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0') {
            // Runs only when the variable names a folder, and its result is not checked, so it
            // cannot fail the test.
            app.GetMainWindow()->resize(1015, 670);
            Settle();
            // Each level gets its own file, for example palette_level2.png, so the loop does not
            // overwrite earlier pictures.
            app.GetMainWindow()->grab().save(
                QString::fromUtf8(folder) + QStringLiteral("/palette_level%1.png").arg(level.phase));
        }
    }
}

TEST_F(PaletteTest, ClickingAToolChoosesItAndMovesTheCheckMark)
{
    KVOApplication& app = OpenLevel(3);
    // These pointers can be kept for the whole test because no other project is opened in it.
    QToolButton* brush = Button("brushToolButton");
    QToolButton* eraser = Button("eraserToolButton");
    QToolButton* text = Button("textToolButton");
    ASSERT_TRUE(brush && eraser && text);
    // The brush must be current at the start, or the change to the eraser would show nothing.
    ASSERT_EQ(DrawingTools()->GetDrawingToolID(), DT_DrawingToolManager::kBrushTool);
    ASSERT_TRUE(brush->isChecked());

    QTest::mouseClick(eraser, Qt::LeftButton);
    Settle();
    EXPECT_EQ(DrawingTools()->GetDrawingToolID(), DT_DrawingToolManager::kEraserTool);
    EXPECT_TRUE(eraser->isChecked());
    EXPECT_FALSE(brush->isChecked());

    // A second click keeps the eraser: a palette always shows one tool.
    QTest::mouseClick(eraser, Qt::LeftButton);
    Settle();
    // A checkable button on its own would be switched off by this second click.
    EXPECT_EQ(DrawingTools()->GetDrawingToolID(), DT_DrawingToolManager::kEraserTool);
    EXPECT_TRUE(eraser->isChecked());

    // The text tool swaps the brush size for the font panel, and back.
    QTest::mouseClick(text, Qt::LeftButton);
    Settle();
    EXPECT_EQ(DrawingTools()->GetDrawingToolID(), DT_DrawingToolManager::kTextTool);
    EXPECT_EQ(ShownPage("BottomLeftPanelStack"), app.GetLayoutRoot()->findChild<QFrame*>(QStringLiteral("fontFrame")));
    // Going back to the brush must restore its panel as well as the tool, so both are checked.
    QTest::mouseClick(brush, Qt::LeftButton);
    Settle();
    EXPECT_EQ(DrawingTools()->GetDrawingToolID(), DT_DrawingToolManager::kBrushTool);
    EXPECT_EQ(
        ShownPage("BottomLeftPanelStack"), app.GetLayoutRoot()->findChild<QFrame*>(QStringLiteral("brushToolFrame")));
    EXPECT_TRUE(brush->isChecked());
    EXPECT_FALSE(eraser->isChecked());
    EXPECT_FALSE(text->isChecked());
}

TEST_F(PaletteTest, SceneToolStripChoosesTheSceneTools)
{
    // The third level is needed, as its palette is the one tested for the scene tools.
    KVOApplication& app = OpenLevel(3);
    SP_ScenePlanningToolManager* scene
        = app.GetEnvironment(KVOApplication::kCameraEditor)->GetScenePlanningToolManager();
    ASSERT_TRUE(scene);
    // The order matters: the motion tool is clicked last, so the check after the loop can expect
    // rotate to be released.
    for (const auto& [name, id] : {std::pair {"rotateToolButton", SP_ScenePlanningToolManager::kRotateTool},
             std::pair {"motionToolButton", SP_ScenePlanningToolManager::kMotionTool}}) {
        QToolButton* button = Button(name);
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        // Asks the manager and the button separately, so a check mark without a change of tool is
        // noticed.
        EXPECT_EQ(scene->GetCurrentToolID(), id) << name;
        EXPECT_TRUE(button->isChecked()) << name;
    }
    EXPECT_FALSE(Button("rotateToolButton")->isChecked()) << "one scene tool at a time";
}

TEST_F(PaletteTest, ToolTipNamesTheToolAndItsShortcut)
{
    OpenLevel(3);
    QToolButton* eraser = Button("eraserToolButton");
    ASSERT_TRUE(eraser && eraser->defaultAction());
    // Native text differs by platform, so the expected ending is built from the action's own
    // shortcut in that form.
    const QString keys = eraser->defaultAction()->shortcut().toString(QKeySequence::NativeText);
    ASSERT_FALSE(keys.isEmpty()) << "a drawing tool has a one-key shortcut";
    // The help event is sent straight to the button, which avoids waiting for the mouse to rest on
    // it.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), eraser->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(eraser, &help);
    const QString tip = QToolTip::text();
    // The ending takes the keys plus three characters: a space and two brackets. For a one-letter
    // key that is four, so a longer tip must have text before it.
    EXPECT_TRUE(tip.endsWith(QStringLiteral(" (") + keys + QLatin1Char(')'))) << tip.toStdString();
    EXPECT_GT(tip.size(), keys.size() + 3) << "the tool's name comes first";
}

} // namespace
