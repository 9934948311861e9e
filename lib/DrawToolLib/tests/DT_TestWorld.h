/*
 * Builds a small project in memory for the drawing tool tests and plays the application around it.
 * The fixture registers a configuration and an application interface, fills a scene with two
 * columns, and then creates a tool manager, whose tools come from a factory set here, and a view
 * on it. Tests send input through the view or as messages and read what the recording tools, the
 * application and the message recorder have collected. Much of what it installs is process-wide,
 * so the destructor takes it back, and only one fixture can be alive at a time.
 */
#pragma once

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDrawTool.h"
#include "DT_BareTwin.h"
#include "DT_DrawingToolManager.h"
#include "DT_TestCanvasView.h"
#include "DT_TextTool.h"
#include "FUI_FontPropObservable.h"
#include "GR_PenStyleManager.h"
#include "GR_PenStyleObservable.h"
#include "GR_VectorDrawingObj.h"
#include "KVOAppCommandInterface.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

// One widget application for the whole test program.
inline QApplication& DT_TestApplication()
{
    // QApplication keeps a reference to argc and uses argv as long as it lives, so all of these
    // are static; the list ends in null as the one given to main does.
    static int argc = 1;
    static char name[] = "DrawToolLib_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

// This product's configuration, with the switches a test may turn.
class DT_TestConfig : public UT_Config
{
public:
    explicit DT_TestConfig(std::map<int, bool> switches = {})
        : m_switches(std::move(switches))
    { }
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        // The test's switches are written over these defaults: {{44, false}} turns key 44 off and
        // leaves the other nine as listed, and a key not listed here is simply added.
        std::map<int, bool> values = {{0, false}, {1, false}, {3, false}, {5, false}, {6, false}, {7, false},
            {8, false}, {40, false}, {44, true}, {54, true}};
        for (const auto& [key, value] : m_switches)
            values[key] = value;
        for (const auto& [key, value] : values)
            SetConfig(BoolConfig_t(key), value);
        CheckConfigs();
    }

private:
    std::map<int, bool> m_switches;
};

// The application as the tools ask it, every answer set by the test.
class DT_TestApplicationInterface : public KVOAppCommandInterface
{
public:
    CCanvasViewInterface* CanvasWndWithFocus() override { return m_focusView; }
    bool XSheetInFocus() override { return m_xsheetFocus; }
    bool DrawingViewInFocus() override { return m_drawingFocus; }
    void EnableTabletContext(bool) override { }
    void RefreshAllEditors(CCanvasViewInterface*) override { ++m_refreshes; }
    DT_ToolManager* GetCurrentToolManager() override { return m_toolManager; }
    bool InPlayback() override { return m_playback; }
    bool LibraryIsVisible() override { return m_libraryVisible; }
    void TextToolBrushSizeToolSwapper(bool textTool) override { m_textSwaps.push_back(textTool); }

    CCanvasViewInterface* m_focusView = nullptr;
    DT_ToolManager* m_toolManager = nullptr;
    bool m_xsheetFocus = false;
    bool m_drawingFocus = true;
    bool m_playback = false;
    bool m_libraryVisible = false;
    int m_refreshes = 0;
    std::vector<bool> m_textSwaps;
};

// Every message shown, by type.
class DT_MessageRecorder : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_types.push_back(type);
        m_texts.push_back(text);
        // Answers at once with 1, so no test waits for a user; of the strings only the second is
        // kept.
        return 1;
    }
    std::vector<MessageType> m_types;
    std::vector<UT_String> m_texts;
};

// A tool that records what the manager hands it and throws when told to.
class DT_RecordingTool : public DT_TextTool
{
public:
    DT_RecordingTool(DT_ToolContext& context, int32_t features, bool lockAware)
        : DT_TextTool(context)
        , m_features(features)
        , m_lockAware(lockAware)
    { }

    void OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float pressure) override
    {
        // Thrown before anything is recorded, so a press that fails leaves no "down", point or
        // pressure behind.
        Throw("down");
        m_events.push_back("down");
        m_points.push_back(point);
        m_pressures.push_back(pressure);
    }
    void OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point) override
    {
        // A release adds a point but no pressure, so the two lists run apart: a press, a move of
        // two samples and a release leave three events, four points and three pressures.
        m_events.push_back("up");
        m_points.push_back(point);
    }
    void OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float* pressures, unsigned count) override
    {
        m_events.push_back("move");
        for (unsigned i = 0; i < count; ++i) {
            m_points.push_back(points[i]);
            m_pressures.push_back(pressures[i]);
        }
    }
    void OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point&) override { m_events.push_back("double"); }
    void ResetTool() override { ++m_resets; }
    void ActivateTool() override
    {
        Throw("activate");
        ++m_activations;
    }
    bool OnKeyDown(PL_Keyboard::Key key, bool) override
    {
        Throw("key");
        m_keys.push_back(key.GetCode());
        return true;
    }
    // This overload keeps its keys in a list of its own, so a test can tell by which of the two a
    // key came in.
    bool OnKeyDown(PL_Keyboard::Key key, bool, const UT_String&) override
    {
        m_textKeys.push_back(key.GetCode());
        return true;
    }
    void Draw(CGraphicOps&) override { ++m_draws; }
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override
    {
        m_cursorPoints.push_back(point);
        return m_cursor;
    }
    bool IsSupportingFeature(Feature feature) const override { return MaskSupports(m_features, feature); }
    bool LockedDrawingAware() const override { return m_lockAware; }
    bool IsTyping() const override { return m_typing; }
    // A recording tool keeps no selection of its own, whatever the text
    // tool it stands on keeps.
    bool StoreSelection(CPersistentStore& store) override { return CDrawTool::StoreSelection(store); }
    bool RestoreSelection(CPersistentStore& store) override { return CDrawTool::RestoreSelection(store); }

    // Compares by content, so m_throwAt set to "down", "activate" or "key" makes the matching call
    // fail, and the empty default matches none of them. What is thrown is a plain const char*,
    // which a handler for std::exception does not catch.
    void Throw(const char* where)
    {
        if (m_throwAt == where)
            throw "Invalid canvas abort";
    }

    int32_t m_features;
    bool m_lockAware;
    std::vector<std::string> m_events;
    std::vector<UT_Point> m_points;
    std::vector<float> m_pressures;
    std::vector<int> m_keys;
    std::vector<int> m_textKeys;
    std::vector<UT_Point> m_cursorPoints;
    RM_CursorManagerInterface::Cursor m_cursor = RM_CursorManagerInterface::kArrow;
    std::string m_throwAt;
    bool m_typing = false;
    int m_resets = 0;
    int m_activations = 0;
    int m_draws = 0;
};

// A project whose scene has a vector column "Ink" (drawings on frames 0-1
// and 2) and a bitmap column "Photo", a drawing tool manager with
// recording tools, and a test drawing view; the current cell is frame 0 of
// "Ink".
class DT_ManagerTest : public ::testing::Test
{
protected:
    static constexpr int32_t kScene = 1;
    static constexpr int32_t kInk = 3001;
    static constexpr int32_t kPhoto = 3002;
    using Tool = DT_DrawingToolManager::ToolEnum;

    // The tools of `realTools` are the library's own, the others record.
    explicit DT_ManagerTest(std::map<int, bool> switches = {}, std::set<int> realTools = {})
    {
        // Qt needs the application object before the first widget, and the view is created further
        // down.
        DT_TestApplication();
        m_penBefore = GR_GlobalPenStyleObservable.GetCurrentPen();
        m_brushModeBefore = GR_GlobalPenStyleManager.IsBrushMode();
        m_fontBefore = FUI_GlobalFontPropObservable().GetFontProperties();
        UT_Config::Register(new DT_TestConfig(std::move(switches)));
        KVOAppCommandInterface::_instance = &m_application;
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        scene->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), kPhoto));
        AddDrawing(kInk, "1", 0, 2);
        AddDrawing(kInk, "2", 2, 1);
        MoveTo(0, kInk);
        // Set before the manager is built, so that the manager finds this factory from its
        // constructor on. The lambda holds a pointer to the fixture, which is why the destructor
        // has to remove it.
        DT_DrawingToolManager::SetToolFactory([this, realTools](Tool id, int type, DT_ToolContext& context) {
            // An empty pointer leaves the tool to the library, and such a tool does not show up in
            // m_tools.
            if (realTools.count(int(id)))
                return std::unique_ptr<CDrawTool>();
            const bool aware = id == 1 || id == 13 || id == 18 || id == 23 || id == 24;
            // Works out as 0x20 for tools 1, 23 and 24, 0x1F for 18 and 0 for the rest; tool 13 is
            // therefore aware of locked drawings yet has an empty feature mask.
            const int32_t features = id == 1 || id == 23 || id == 24 ? 0x20 : id == 18 ? 0x1F : 0;
            auto tool = std::make_unique<DT_RecordingTool>(context, features, aware);
            // Ownership goes out with the returned pointer; this raw one is for looking only and
            // is valid as long as the tool lives.
            m_tools[{type, int(id)}] = tool.get();
            return std::unique_ptr<CDrawTool>(std::move(tool));
        });
        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        m_view = std::make_unique<DT_TestCanvasView>(m_manager.get());
        m_manager->SetDrawingView(m_view.get());
        m_application.m_focusView = m_view.get();
        m_manager->SetTwinToolManager(&m_twin);
        m_twin.SetTwinToolManager(m_manager.get());
        // MoveTo sent no notice, and the manager did not exist then, so the current cell is
        // announced now.
        Notice();
        m_manager->SetCurrentToolManager(true);
    }
    ~DT_ManagerTest() override
    {
        // The view goes first because it was given a raw pointer to the manager, and the twin lets
        // go of the manager for the same reason.
        m_view.reset();
        m_twin.SetTwinToolManager(nullptr);
        m_manager.reset();
        DT_DrawingToolManager::SetToolFactory(nullptr);
        // The pen styles and the font panel's properties are process-wide: a
        // test that ends with the eraser chosen or a bold caret would
        // otherwise hand them to every test after it.
        if (GR_GlobalPenStyleManager.IsBrushMode() != m_brushModeBefore) {
            if (m_brushModeBefore)
                GR_GlobalPenStyleManager.switchToBrushStyle();
            else
                GR_GlobalPenStyleManager.switchToEraserStyle();
        }
        GR_GlobalPenStyleObservable.SetCurrentPen(m_penBefore);
        FUI_GlobalFontPropObservable().GetFontProperties() = m_fontBefore;
        // The animation set and the application interface are members of the fixture and are
        // destroyed once this body ends, so the global pointers to them are cleared here.
        CAnimationSetObj::s_pAS = nullptr;
        KVOAppCommandInterface::_instance = nullptr;
        UT_Config::Register(nullptr);
    }

    CDopeSheetObj* Scene() { return m_set.GetDopeSheet(kScene); }
    // Throws std::bad_cast for a level that is no drawing level; the id itself must belong to the
    // scene, since the pointer is dereferenced unchecked.
    AS_DrawingLevelObj& Level(int32_t id) { return dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(id)); }
    // The cell selection and position take a column's visible index and not a level id, so MoveTo
    // translates through this.
    AS_COVisIdx Column(int32_t level) { return Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, level); }
    DopeSheetDrawingId AddDrawing(int32_t level, const char* name, unsigned frame, unsigned count)
    {
        const DopeSheetDrawingId id = Level(level).CreateDrawing(UT_String(name));
        Level(level).GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
        // Exposes the drawing on count frames starting at frame: 0 and 2 cover frames 0 and 1,
        // which leaves frame 2 to the next drawing.
        Level(level).SetCellDrawingId(id, frame, count);
        return id;
    }
    // Makes the cell current, as the exposure sheet does, without a notice.
    void MoveTo(int32_t frame, int32_t level)
    {
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.SetSelection(frame, Column(level), frame, Column(level));
        cells.SetCurrentPos(frame, Column(level));
    }
    void Notice() { AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, AS_CellIteratorObserverData()); }
    // Gives null for a tool that the factory above did not make, such as one of the library's own,
    // so tests ask only for recording tools.
    DT_RecordingTool* ToolOf(int id, int type = 1) { return m_tools[{type, id}]; }
    bool Message(DT_ToolManager::DrawingViewToolMessage kind, std::vector<UT_Point> points)
    {
        // One pressure for each point, as both arrays are passed with a single count.
        std::vector<float> pressures(points.size(), 0.5f);
        return m_manager->HandleToolMessage(
            kind, PL_Keyboard::Flags(false), points.data(), pressures.data(), int(points.size()), m_view->GetWindow());
    }

    CPenStyle* m_penBefore = nullptr;
    bool m_brushModeBefore = false;
    OB_FontProperties m_fontBefore;
    CAnimationSetObj m_set;
    DT_TestApplicationInterface m_application;
    DT_MessageRecorder m_messages;
    // Declared after the recorder it points to, so it is set up later and destroyed earlier.
    UT_MsgHandlerSetter m_messageSetter {&m_messages};
    std::map<std::pair<int, int>, DT_RecordingTool*> m_tools;
    BareTwin m_twin;
    std::unique_ptr<DT_DrawingToolManager> m_manager;
    std::unique_ptr<DT_TestCanvasView> m_view;
};
