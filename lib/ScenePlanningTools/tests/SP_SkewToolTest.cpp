#include "SP_TestWorld.h"

#include "SP_CanvasSkewTool.h"
#include "SP_PickableHandle.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

VS_Matrix Skew(double factor, double angle)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(1.0f, float(factor), 1.0f);
    m.SkewX(float(angle));
    return m;
}

// Handle 7 pressed h above (or below) the centre and dragged to the side by
// h skews by a quarter turn and stretches by root 2; straight up it only
// stretches; a press level with the centre keeps the stretch at 1.
TEST(SkewDrag, AngleAndFactorOfTheHandle)
{
    const double r2 = std::sqrt(2.0);
    const double q = std::numbers::pi / 4.0;
    const VS_Vector centre(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        VS_Vector start, current;
        double factor, angle;
    } cases[] = {
        {"top handle to the right", {0, 10, 0}, {10, 10, 0}, r2, q},
        {"top handle to the left", {0, 10, 0}, {-10, 10, 0}, r2, -q},
        {"bottom handle to the right", {0, -10, 0}, {10, -10, 0}, r2, -q},
        {"straight up", {0, 10, 0}, {0, 25, 0}, 2.5, 0.0},
        {"pointer on the anchor", {0, 10, 0}, {0, 0, 0}, 0.0, 0.0},
        {"press level with the centre", {5, 0, 0}, {5, 10, 0}, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        VS_Matrix m = VS_Matrix::CreateIdentity();
        ASSERT_TRUE(SP_CanvasSkewTool::CalculateCurrentTransform(7, c.current, c.start, centre, m)) << c.name;
        const VS_Matrix expected = Skew(c.factor, c.angle);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-5) << c.name << " " << i << "," << j;
    }

    // About a centre elsewhere the centre stays put.
    VS_Matrix m;
    const VS_Vector c(30.0f, 40.0f, 0.0f);
    ASSERT_TRUE(SP_CanvasSkewTool::CalculateCurrentTransform(7, {40, 50, 0}, {30, 50, 0}, c, m));
    const VS_Vector fixed = m.TransformVector(c);
    EXPECT_NEAR(fixed.m_x, 30.0f, 1e-4);
    EXPECT_NEAR(fixed.m_y, 40.0f, 1e-4);

    // No handle, or a pointer that is no number, leaves the matrix alone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [handle, current] : {std::pair {-1, VS_Vector(1, 1, 0)}, std::pair {7, VS_Vector(nan, 1, 0)}}) {
        VS_Matrix kept = VS_Matrix::CreateTranslate(VS_Vector(1, 2, 3));
        EXPECT_FALSE(SP_CanvasSkewTool::CalculateCurrentTransform(handle, current, {0, 10, 0}, centre, kept));
        EXPECT_EQ(kept, VS_Matrix::CreateTranslate(VS_Vector(1, 2, 3)));
    }
}

class SkewTool : public SP_ManagerWorld
{
protected:
    static constexpr int32_t kLonePeg = 3600;

    SkewTool()
    {
        m_camera->show();
        m_manager->SelectTool(Tool::kSkewTool);
        Select(kPeg, 4);
        while (Undo().Undo()) { }
    }
    SP_CanvasSkewTool& Current() { return *static_cast<SP_CanvasSkewTool*>(m_manager->GetCurrentTool()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), m_camera->mapToGlobal(QPointF(at)), button, buttons, {});
        QCoreApplication::sendEvent(m_camera.get(), &event);
    }
    // A drag whose view draws the tool after the press, as a repaint does.
    void DragTo(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Current().Draw(*m_camera->GetGrOps());
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        for (int i = 0; i < steps; ++i)
            Undo().Redo();
        return steps;
    }
};

// A drag of the skew handle keys only the skewing angle at the frame, as
// one step "IDS_SC_TRANSFORM"; keys are swallowed.
TEST_F(SkewTool, HandleDragKeysTheSkewOnly)
{
    const int frame = 4;
    const double rotation = Peg().GetPegRotationAngleValueAt(frame);
    const double ew = Peg().GetPegScaleEWValueAt(frame);
    const double ns = Peg().GetPegScaleNSValueAt(frame);
    const C3DPoint path = Peg().GetPegMotionPathValueAt(frame);
    const double skew = Peg().GetPegSkewingAngleValueAt(frame);
    m_camera->Draw(100, 40, std::make_unique<SP_PickableHandle>(SP_CanvasSkewTool::kSkewingHandle, 0.0));
    DragTo(QPoint(100, 40), QPoint(140, 40));
    EXPECT_FALSE(Current().InInteractiveMode());
    EXPECT_NE(Peg().GetPegSkewingAngleValueAt(frame), skew);
    EXPECT_TRUE(Peg().GetPegSkewingAngle()->IsKeyPoint(frame - Peg().GetStartFrame()));
    EXPECT_NEAR(Peg().GetPegRotationAngleValueAt(frame), rotation, 1e-4);
    EXPECT_NEAR(Peg().GetPegScaleEWValueAt(frame), ew, 1e-4);
    EXPECT_NEAR(Peg().GetPegScaleNSValueAt(frame), ns, 1e-4);
    EXPECT_NEAR(Peg().GetPegMotionPathValueAt(frame).GetX(), path.GetX(), 1e-3);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Transform"));
    Undo().Undo();
    EXPECT_NEAR(Peg().GetPegSkewingAngleValueAt(frame), skew, 1e-9);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(m_camera.get(), &key);
    EXPECT_TRUE(Current().OnKeyDown(m_manager->GetToolContext(), PL_Keyboard::Key(Qt::Key_Right), false));
    EXPECT_EQ(UndoSteps(), 0);
}

// The pivot handle moves the peg's pivot through the rotate command, one
// step, and leaves the skew alone.
TEST_F(SkewTool, PivotDragMovesThePivot)
{
    Peg().SetPivotAppliesToScaling(false);
    const double skew = Peg().GetPegSkewingAngleValueAt(4);
    const C3DPoint pivot = Peg().GetPegPivotPointValueAt(4, true);
    m_camera->Draw(60, 60, std::make_unique<SP_PickableHandle>(SP_CanvasSkewTool::kPivotHandle, 0.0));
    DragTo(QPoint(60, 60), QPoint(90, 80));
    EXPECT_NE(Peg().GetPegPivotPointValueAt(4, true).GetX(), pivot.GetX());
    EXPECT_DOUBLE_EQ(Peg().GetPegSkewingAngleValueAt(4), skew);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Move Pivot"));
}

// A peg without children cannot be skewed: its handle starts nothing.
TEST_F(SkewTool, ChildlessPegStartsNothing)
{
    AddPeg(kLonePeg);
    EXPECT_TRUE(SP_CanvasSkewTool::IsValid(Level(kElement)));
    EXPECT_TRUE(SP_CanvasSkewTool::IsValid(Level(kPeg)));
    EXPECT_FALSE(SP_CanvasSkewTool::IsValid(Level(kLonePeg)));
    EXPECT_FALSE(SP_CanvasSkewTool::IsValid(Level(kCamera)));
    Select(kLonePeg, 4);
    const std::vector<unsigned char> before = Record(kLonePeg);
    m_camera->Draw(100, 40, std::make_unique<SP_PickableHandle>(SP_CanvasSkewTool::kSkewingHandle, 0.0));
    DragTo(QPoint(100, 40), QPoint(140, 40));
    EXPECT_EQ(Record(kLonePeg), before);
    EXPECT_EQ(UndoSteps(), 0);
}

} // namespace
