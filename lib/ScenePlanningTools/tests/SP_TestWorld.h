/*
 * Builds the world the scene-planning tool tests run in: a tool manager wired to three views, with
 * recording tools and simple application and cursor objects around it. The fixture installs a tool
 * factory while it constructs the manager, so chosen tool ids become spies whose call log a test
 * can read. It also points two process-wide instance pointers at its own members and puts the
 * former values back on destruction. A test sends events to a view or calls the manager, then
 * looks at the spies, the last cursor or the model.
 */
#pragma once

#include "SPC_TestWorld.h"

#include "GUT_WaitCursorInterface.h"
#include "KVOAppCommandInterface.h"
#include "RM_CursorManagerInterface.h"
#include "SP_CanvasTool.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_SelectionManager.h"
#include "SP_TestSceneView.h"

#include <QApplication>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One widget application for the whole test program.
inline QApplication& SP_TestApplication()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static.
    // The inline function's statics are shared by the test sources that include this header, which
    // gives them one application, created on the first call.
    static int argc = 1;
    static char name[] = "ScenePlanningTools_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

// A tool that writes down what reaches it; a press starts a drag that the
// release or a reset ends.
class SP_SpyTool : public SP_CanvasTool
{
public:
    explicit SP_SpyTool(int id)
        : m_id(id)
    { }

    void OnEnterTool() override { m_calls.push_back("enter"); }
    void OnExitTool() override { m_calls.push_back("exit"); }
    void OnEnterOverride() override { m_calls.push_back("enterOverride"); }
    void OnExitOverride() override { m_calls.push_back("exitOverride"); }
    void Refresh(SP_ToolContext&, bool displaced) override { m_calls.push_back(displaced ? "refresh1" : "refresh0"); }
    int GetInteractiveCursor(SP_ToolContext&, const UT_Point&) override { return 100 + m_id; }
    // The hundreds tell which question was answered and the rest which tool answered: id 3 gives
    // 103 in a drag, 203 over nothing and 303 over a picked object. These queries are not logged
    // in m_calls.
    int GetCursor(SP_ToolContext&, SP_PickableObject* picked) override { return picked ? 300 + m_id : 200 + m_id; }
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override
    {
        m_calls.push_back("down");
        // Set before the throw, so a press that fails still leaves the tool in interactive mode
        // until a release or reset. The exception here is a bare const char*, which a handler for
        // std::exception does not catch; OnKeyDown throws a std::runtime_error instead.
        m_dragging = true;
        if (m_throw)
            throw m_throw;
    }
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override
    {
        m_calls.push_back("up");
        m_dragging = false;
    }
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override
    {
        m_calls.push_back("move");
    }
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { m_calls.push_back("dbl"); }
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { m_calls.push_back("rup"); }
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override
    {
        m_calls.push_back("key");
        if (m_throw)
            throw std::runtime_error(m_throw);
        return m_handlesKeys;
    }
    bool OnKeyUp(SP_ToolContext&, PL_Keyboard::Key) override
    {
        m_calls.push_back("keyup");
        return true;
    }
    bool InInteractiveMode() override { return m_dragging; }
    void ResetTool(SP_ToolContext&) override
    {
        m_calls.push_back("reset");
        m_dragging = false;
    }
    void SetSelectedHandle(int handle) override { m_calls.push_back("handle" + std::to_string(handle)); }

    // Matches whole entries only: "refresh" counts neither "refresh0" nor "refresh1".
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : m_calls)
            n += c == call;
        return n;
    }

    int m_id;
    bool m_dragging = false;
    bool m_handlesKeys = false;
    // What the press and key handlers throw; nothing when null.
    const char* m_throw = nullptr;
    std::vector<std::string> m_calls;
};

// The application as the managers ask it: the focused canvas view.
class SP_TestApplicationInterface : public KVOAppCommandInterface
{
public:
    CCanvasViewInterface* CanvasWndWithFocus() override { return m_focus; }
    bool XSheetInFocus() override { return false; }
    bool DrawingViewInFocus() override { return false; }
    void EnableTabletContext(bool) override { }
    void RefreshAllEditors(CCanvasViewInterface*) override { }
    DT_ToolManager* GetCurrentToolManager() override { return nullptr; }
    bool InPlayback() override { return false; }
    bool LibraryIsVisible() override { return false; }
    void TextToolBrushSizeToolSwapper(bool) override { }

    // Not owned; null means that no canvas view has the focus, and a test sets it before sending
    // keys that depend on focus.
    CCanvasViewInterface* m_focus = nullptr;
};

// The last cursor set on a window.
class SP_TestCursors : public RM_CursorManagerInterface
{
public:
    void ChangeCursor(Cursor cursor, const PL_Window&) override { m_cursor = cursor; }
    void ChangeCursor(Cursor cursor, QWidget*) override { m_cursor = cursor; }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override { return nullptr; }
    int m_cursor = 0;
};

// The test world's project with its scene-planning manager over a camera,
// a top and a side view. Tools of the ids in `spies` are spies.
class SP_ManagerWorld : public SPC_TestWorld
{
protected:
    explicit SP_ManagerWorld(std::vector<SP_ScenePlanningToolManager::ToolEnum> spies = {})
    {
        // The views are widgets, and Qt needs its application object before the first widget is
        // constructed.
        SP_TestApplication();
        SP_ScenePlanningToolManager::SetToolFactory(
            [this, spies](SP_ScenePlanningToolManager::ToolEnum id) -> std::unique_ptr<SP_CanvasTool> {
                // Logged for every id the factory is asked for, spy or not.
                m_made.push_back(id);
                for (auto spy : spies)
                    if (spy == id) {
                        auto tool = std::make_unique<SP_SpyTool>(id);
                        // Borrowed pointer, taken before ownership leaves with the return; it is
                        // good only while the tool lives.
                        m_spies[id] = tool.get();
                        return tool;
                    }
                return nullptr;
            });
        m_manager = std::make_unique<SP_ScenePlanningToolManager>(&m_set, &m_settings);
        // The factory captures this, so it is cleared at once rather than left to outlive the
        // fixture.
        SP_ScenePlanningToolManager::SetToolFactory(nullptr);
        // The manager has to exist first because each view takes a pointer to it; the setters
        // below then complete the link in the other direction.
        m_camera = std::make_unique<SP_TestSceneView>(m_manager.get(), VL_ViewType::kCameraView);
        m_top = std::make_unique<SP_TestSceneView>(m_manager.get(), VL_ViewType::kTopView);
        m_side = std::make_unique<SP_TestSceneView>(m_manager.get(), VL_ViewType::kSideView);
        m_manager->SetCameraView(m_camera.get());
        m_manager->SetTopView(m_top.get());
        m_manager->SetSideView(m_side.get());
        m_previousApplication = KVOAppCommandInterface::_instance;
        KVOAppCommandInterface::_instance = &m_application;
        m_previousCursors = RM_CursorManagerInterface::m_instance;
        RM_CursorManagerInterface::m_instance = &m_cursors;
    }
    ~SP_ManagerWorld() override
    {
        // Goes first, while the views and the two installed instances are still alive for anything
        // its teardown calls. Left to member order, the views, declared after the manager, would
        // be destroyed before it.
        m_manager.reset();
        KVOAppCommandInterface::_instance = m_previousApplication;
        RM_CursorManagerInterface::m_instance = m_previousCursors;
    }

    // Returns null for an id that was not made as a spy, since the map's operator[] adds an empty
    // entry.
    SP_SpyTool* Spy(SP_ScenePlanningToolManager::ToolEnum id) { return m_spies[id]; }

    SP_TestApplicationInterface m_application;
    SP_TestCursors m_cursors;
    std::unique_ptr<SP_ScenePlanningToolManager> m_manager;
    std::unique_ptr<SP_TestSceneView> m_camera;
    std::unique_ptr<SP_TestSceneView> m_top;
    std::unique_ptr<SP_TestSceneView> m_side;
    std::vector<SP_ScenePlanningToolManager::ToolEnum> m_made;
    std::map<int, SP_SpyTool*> m_spies;

private:
    KVOAppCommandInterface* m_previousApplication = nullptr;
    RM_CursorManagerInterface* m_previousCursors = nullptr;
};
