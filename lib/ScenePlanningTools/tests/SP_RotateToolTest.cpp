#include "SP_TestWorld.h"

#include "DC_InteractiveRotateCommand.h"
#include "SP_CanvasRotateTool.h"
#include "SP_PickableLevelObj.h"

#include <QMouseEvent>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

class RotateTool : public SP_ManagerWorld
{
protected:
    RotateTool()
    {
        m_camera->show();
        m_manager->SelectTool(Tool::kRotateTool);
        Select(kPeg, 4);
        while (Undo().Undo()) { }
    }
    SP_CanvasRotateTool& Current() { return *static_cast<SP_CanvasRotateTool*>(m_manager->GetCurrentTool()); }
};

// A level within 10 degrees of no turn cannot be dragged by a child's arm;
// the turn is the keyed angle at the frame and the static one together.
TEST_F(RotateTool, ArmNeedsTenDegrees)
{
    const struct
    {
        double degrees;
        bool draggable;
    } cases[] = {{5.0, false}, {-5.0, false}, {355.0, false}, {725.0, false}, {10.0, true}, {30.0, true}, {-30.0, true},
        {350.0, true}};
    const double keyed = Peg().GetPegRotationAngleValueAt(4);
    for (const auto& c : cases) {
        Peg().SetPegStaticRotation(c.degrees - keyed);
        EXPECT_EQ(SP_CanvasRotateTool::CheckForDraggingAngle(&Peg()), c.draggable) << c.degrees;
    }
    EXPECT_FALSE(SP_CanvasRotateTool::CheckForDraggingAngle(nullptr));
}

// Without Alt a click on a child selects it; no selection, no command.
TEST_F(RotateTool, PlainClickSelectsTheChild)
{
    m_camera->Draw(100, 100, std::make_unique<SP_PickableBaseLevelObj>(&Element()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), m_camera->mapToGlobal(QPointF(100, 100)),
        Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_camera.get(), &press);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsLevelSelected(kElement));
    EXPECT_FALSE(Current().InInteractiveMode());
    AS_GlobalCellIteratorObservable().SetEmptySelection();
    CGraphicOps ops;
    Current().Draw(ops);
    EXPECT_EQ(Current().GetCommand(), nullptr);
}

} // namespace
