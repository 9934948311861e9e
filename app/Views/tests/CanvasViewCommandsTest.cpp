/*
 * Fires canvas commands at a view by slot name and checks what they leave behind: zoom step,
 * rotation and offset in the view's VL_View, the number of draws, and the enabled or checked state
 * of the menu entries. Most tests build their own CanvasViewWorld, call Invoke or Update, and read
 * the model straight after. Repaints and resizes arrive through the event loop, so tests that
 * count draws or compare canvas sizes process events first. The registered UT_Config and
 * PR_Preferences outlive a single test and are set back at its end.
 */
#include "CanvasViewTestSupport.h"
#include "GUT_CmdUI.h"
#include "PR_Preferences.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VL_DrawingView.h"
#include "VL_TopView.h"
#include "VS_Canvas.h"
#include "VS_RecordingCanvas.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

// Runs a command slot by name, as the chain of command does.
void Invoke(QObject& target, const char* slot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&target, slot)) << slot;
}

// The state starts enabled, so a disabled result shows that the slot itself switched it off. A
// slot name that cannot be found fails the expectation and returns the state still enabled.
GUT_CmdUI Update(QObject& target, const char* slot)
{
    GUT_CmdUI state;
    state.SetEnabled(true);
    EXPECT_TRUE(QMetaObject::invokeMethod(&target, slot, Q_ARG(GUT_CmdUI*, &state))) << slot;
    return state;
}

// A product whose zoom and rotation commands are switched off.
class NoZoomConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kZoomCommandsDisabled, true);
        CheckConfigs();
    }
};

} // namespace

TEST(CanvasViewCommands, ZoomAndRotationOffInAProductThatSwitchesThemOff)
{
    CanvasViewWorld world;
    TestCanvasView& view = *world.m_view;
    VL_View& model = *view.GetViewParameters();
    // Zoomed in to step 1 first, so that the later checks can tell a command that does nothing
    // from one that resets to 0.
    Invoke(view, "OnCanvasZoomIn");
    // Lets the repaint for this zoom happen now; otherwise it would be counted after drawsBefore
    // is taken.
    QCoreApplication::processEvents();
    UT_Config::Register(new NoZoomConfig);
    const int drawsBefore = view.m_draws;
    // In and out, like the two turns, would cancel each other in the model, so the draw count is
    // compared as well.
    for (const char* command : {"OnCanvasZoomIn", "OnCanvasZoomOut", "OnCanvasRotateClockwise",
             "OnCanvasRotateCounterClockwise", "OnCenterOnMouse"})
        Invoke(view, command);
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 1);
    EXPECT_EQ(model.GetRotation(), 0.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.m_draws, drawsBefore) << "no repaint either";
    Invoke(view, "OnResetCanvasZoom");
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 0) << "the resets still work";
    // The configuration is shared by the whole process; left registered, it would keep zoom
    // switched off for later tests.
    UT_Config::Register(nullptr);
}

TEST(CanvasViewCommands, ZoomStopsAtTheDrawingViewsLimits)
{
    CanvasViewWorld world;
    TestCanvasView& view = *world.m_view;
    VL_View& model = *view.GetViewParameters();
    // Twenty steps from 0 run three past the limit of 17. The zoom out that follows lands on 16 at
    // once, so the surplus steps are not remembered.
    for (int i = 0; i < 20; ++i)
        Invoke(view, "OnCanvasZoomIn");
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 17);
    Invoke(view, "OnCanvasZoomOut");
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 16);
    // Thirty steps down from 16 would end at -14, but the zoom stops at -7.
    for (int i = 0; i < 30; ++i)
        Invoke(view, "OnCanvasZoomOut");
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, -7);
    Invoke(view, "OnResetCanvasZoom");
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 0);
}

TEST(CanvasViewCommands, OnlyTheDrawingAndCameraViewsRotate)
{
    CanvasViewWorld drawing;
    VL_View& model = *drawing.m_view->GetViewParameters();
    // Each clockwise command takes 30 degrees off, so two give -60, and one turn back gives -30.
    Invoke(*drawing.m_view, "OnCanvasRotateClockwise");
    Invoke(*drawing.m_view, "OnCanvasRotateClockwise");
    EXPECT_DOUBLE_EQ(model.GetRotation(), -60.0);
    Invoke(*drawing.m_view, "OnCanvasRotateCounterClockwise");
    EXPECT_DOUBLE_EQ(model.GetRotation(), -30.0);
    Invoke(*drawing.m_view, "OnResetCanvasRotation");
    EXPECT_DOUBLE_EQ(model.GetRotation(), 0.0);

    CanvasViewWorld top(std::make_unique<VL_TopView>(), "IDS_WINDOWNAME_TOPVIEW");
    Invoke(*top.m_view, "OnCanvasRotateClockwise");
    EXPECT_DOUBLE_EQ(top.m_view->GetViewParameters()->GetRotation(), 0.0);
}

TEST(CanvasViewCommands, CentreOnMouseOnlyInsideTheWindowAndResets)
{
    CanvasViewWorld world;
    TestCanvasView& view = *world.m_view;
    VL_View& model = *view.GetViewParameters();
    // A cursor 50 pixels outside the top left corner must leave the offset alone.
    QCursor::setPos(world.m_widget->mapToGlobal(QPoint(-50, -50)));
    Invoke(view, "OnCenterOnMouse");
    EXPECT_EQ(model.GetViewOffset().m_x, 0.0);
    EXPECT_EQ(model.GetViewOffset().m_y, 0.0);

    QCursor::setPos(world.m_widget->mapToGlobal(QPoint(240, 60)));
    // Some platforms do not let a program move the cursor, so the centring is only checked if it
    // really arrived.
    if (world.m_widget->mapFromGlobal(QCursor::pos()) == QPoint(240, 60)) {
        Invoke(view, "OnCenterOnMouse");
        EXPECT_NE(model.GetViewOffset().m_x, 0.0);
        EXPECT_NE(model.GetViewOffset().m_y, 0.0);
    }
    // Gives the transform reset a zoom and a rotation to undo, besides any offset left from the
    // centring.
    Invoke(view, "OnCanvasZoomIn");
    Invoke(view, "OnCanvasRotateClockwise");
    Invoke(view, "OnResetCanvasTransform");
    EXPECT_EQ(model.GetViewOffset().m_x, 0.0);
    EXPECT_EQ(model.GetCurrentViewPoint().m_zoomStep, 0);
    EXPECT_EQ(model.GetRotation(), 0.0);
}

TEST(CanvasViewCommands, GridAndEditCommandsNeedTheirTargets)
{
    CanvasViewWorld world;
    TestCanvasView& view = *world.m_view;
    for (const char* update : {"OnUpdateShowHideGrid", "OnUpdateShowHideGridMenu", "OnUpdateNormalGrid",
             "OnUpdate12FieldGrid", "OnUpdate16FieldGrid", "OnUpdateOverlayGrid", "OnUpdateOverlayGridMenu",
             "OnUpdateTVSafety", "OnUpdateRatioField"})
        EXPECT_FALSE(Update(view, update).IsEnabled()) << update << " without a grid";
    view.InitGridControl();
    Invoke(view, "On16FieldGrid");
    EXPECT_TRUE(Update(view, "OnUpdate16FieldGrid").IsChecked());
    Invoke(view, "OnShowHideGridMenu");
    EXPECT_TRUE(view.GetGridControl()->IsShown());

    EXPECT_TRUE(Update(view, "updateCut").IsEnabled());
    Invoke(view, "cut");
    EXPECT_EQ(world.m_tools.m_cuts, 1);
    // Only the view's pointer is cleared. The recording manager lives on in the world, so its
    // count can show that the second cut never reached it.
    view.m_tools = nullptr;
    for (const char* update :
        {"updateCut", "updateCopy", "OnUpdateClear", "updateSelectAll", "updateDeselect", "OnUpdateEditPasteSpecial"})
        EXPECT_FALSE(Update(view, update).IsEnabled()) << update << " without a tool manager";
    Invoke(view, "cut");
    Invoke(view, "OnEditPasteSpecial");
    EXPECT_EQ(world.m_tools.m_cuts, 1);
    GUT_CmdUI paste;
    EXPECT_FALSE(view.updatePasteStrategy(&paste));
}

TEST(CanvasViewCommands, BackgroundOfTheDrawingView)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    // Set before the world is built, because the background is checked without an explicit update
    // the first time.
    prefs.m_useSceneBGColor = true;
    CanvasViewWorld world;
    const VL_View& model = *world.m_view->GetViewParameters();
    EXPECT_EQ(world.m_visual->GetBackground(), VS_RGBA(model.GetBackgroundColor())) << "its own colour";
    // Without a project there is no scene colour to take.
    prefs.m_useSceneBGColor = false;
    world.m_view->UpdateCanvasBackgroundColor();
    EXPECT_EQ(world.m_visual->GetBackground(), VS_RGBA(model.GetBackgroundColor()));
    prefs.m_useSceneBGColor = true;
}

TEST(CanvasViewCommands, ACanvasOfNoSizeDrawsNothingAndMakesNoPickingCanvas)
{
    CanvasViewWorld world;
    // Starts at one pixel, so a size of 100 by 80 afterwards can only come from the resize.
    VS_RecordingCanvas picking(1, 1);
    world.m_environment->SetFrame(world.m_widget.get(), world.m_visual, &picking);
    world.m_widget->resize(100, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(picking.GetImage().size(), QSize(100, 80)) << "made again at the new size";
    const int before = world.m_view->m_draws;
    world.m_widget->resize(0, 0);
    QCoreApplication::processEvents();
    // Called directly, because Qt sends no paint event to a widget without any area.
    world.m_view->HandlePaintEvent();
    EXPECT_EQ(world.m_view->m_draws, before);
    EXPECT_EQ(picking.GetImage().size(), QSize(100, 80));
    QObject* delegate = nullptr;
    QMetaObject::invokeMethod(world.m_widget.get(), "GetDelegate", Q_ARG(QObject**, &delegate));
    EXPECT_EQ(delegate, world.m_view.get());
}
