/*
 * Exercises the drop shadow panel by typing, dragging and clicking, and compares the effect's
 * members with what was entered. Tests that need other starting values write them to the effect or
 * the preferences before opening the panel, which reads them in its first Refresh and leaves the
 * undo history empty. Opacity is a float in the effect but a whole number from 0 to 255 in the
 * panel, so several expected values are fractions of 255.
 */
#include "FXUI_TestWorld.h"

#include "FXUI_DropShadow.h"
#include "GUT_LineEdit.h"
#include "UI_ColorLabel.h"

#include <QCheckBox>

namespace {

class DropShadowPanel : public FXUI_World
{
protected:
    FXUI_DropShadow* Open() { return Host<FXUI_DropShadow>("FXUI_DropShadow.ui", kShadow, 0); }
};

TEST_F(DropShadowPanel, AxisComponentsAreClamped)
{
    using Member = double FX_DropShadow::*;
    struct Case
    {
        const char* field;
        const char* typed;
        Member member;
        double stored;
    };
    // Axis components are held within -9999 and 9999, so 12345 and 9999.5 both become 9999. The
    // origin is not held to that range: 30000 is stored as typed.
    const Case cases[] = {
        {"_xAxisXLE", "12345", &FX_DropShadow::m_axis1X, 9999},
        {"_xAxisYLE", "-20000", &FX_DropShadow::m_axis1Y, -9999},
        {"_yAxisXLE", "0.25", &FX_DropShadow::m_axis2X, 0.25},
        {"_yAxisYLE", "9999.5", &FX_DropShadow::m_axis2Y, 9999},
        {"_originXLE", "-12", &FX_DropShadow::m_originX, -12},
        {"_originYLE", "30000", &FX_DropShadow::m_originY, 30000},
    };
    ASSERT_TRUE(Open());
    int depth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Type(Edit(c.field), c.typed, true);
        EXPECT_DOUBLE_EQ(Shadow().*c.member, c.stored);
        // Each entry adds exactly one undo step, although Type sends Return and then a focus loss.
        EXPECT_EQ(UndoDepth(), ++depth);
        EXPECT_EQ(UndoLabel(), "Change Drop Shadow");
    }
    // The same text again is no change.
    Type(Edit("_xAxisXLE"), "12345", true);
    EXPECT_EQ(Text("_xAxisXLE"), "9999");
    EXPECT_EQ(UndoDepth(), depth);
}

TEST_F(DropShadowPanel, OriginFieldsTakeTheirAxisUnits)
{
    // Set before opening because the texts are written during Refresh. The fixture's constructor
    // sets both preferences again for the next test.
    PR_Preferences::GetInstance().m_coordinateUnit = 3;
    PR_Preferences::GetInstance().m_showUnits = true;
    // Divided as float and then widened, about 208.33; a division in double would differ by more
    // than EXPECT_DOUBLE_EQ allows. One vertical unit is 0.75 of this, 156.25, so "3 S" is stored
    // as -468.75.
    const double field = double(5000.0f / 24.0f);
    Shadow().m_originX = -2 * field;
    Shadow().m_originY = 0.75 * field;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text("_originXLE"), "2 W");
    EXPECT_EQ(Text("_originYLE"), "1 N");
    // 0.5 * 255 = 127.5 is cut to 127, and no unit is added to it.
    EXPECT_EQ(Text("_alphaLineEdit"), "127");
    Type(Edit("_originYLE"), "3 S", true);
    EXPECT_DOUBLE_EQ(Shadow().m_originY, -3 * 0.75 * field);
}

TEST_F(DropShadowPanel, ResetKeepsOpacityColourAndHiding)
{
    Shadow().m_axis1X = 3;
    Shadow().m_axis2Y = -2;
    Shadow().m_originX = 40;
    Shadow().m_color = VS_RGBA(10, 20, 30, 255);
    Shadow().m_shadowOnly = true;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Child<QCheckBox>("_hideElements")->isChecked());
    QTest::mouseClick(Child<QAbstractButton>("_resetB"), Qt::LeftButton);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_DOUBLE_EQ(Shadow().m_axis1X, 1);
    EXPECT_DOUBLE_EQ(Shadow().m_axis1Y, 0);
    EXPECT_DOUBLE_EQ(Shadow().m_axis2X, 1);
    EXPECT_DOUBLE_EQ(Shadow().m_axis2Y, 1);
    EXPECT_DOUBLE_EQ(Shadow().m_originX, 0);
    // The opacity passes through the panel's whole steps, so the initial 0.5 comes back as 127 /
    // 255, about 0.498.
    EXPECT_FLOAT_EQ(Shadow().m_opacity, 127.0f / 255.0f);
    // Red sits in the lowest byte: 10, 20, 30 are 0A, 14, 1E from low to high. The mask drops the
    // top byte.
    EXPECT_EQ(Shadow().m_color.Packed() & 0xFFFFFFu, 0x1E140Au);
    EXPECT_TRUE(Shadow().m_shadowOnly);
}

TEST_F(DropShadowPanel, OpacityDragCommitsOneChangeOnRelease)
{
    ASSERT_TRUE(Open());
    auto* slider = Child<QSlider>("_alphaSlider");
    ASSERT_EQ(slider->value(), 127);
    const QPoint start = Handle(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    QTest::mouseMove(slider, start + QPoint(-20, 0));
    QTest::mouseMove(slider, start + QPoint(-40, 0));
    ASSERT_LT(slider->value(), 127);
    EXPECT_EQ(UndoDepth(), 0);
    // During the drag the effect keeps its exact 0.5; the release stores the slider's position
    // over 255.
    EXPECT_FLOAT_EQ(Shadow().m_opacity, 0.5f);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(-40, 0));
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_FLOAT_EQ(Shadow().m_opacity, slider->value() / 255.0f);
    EXPECT_EQ(Text("_alphaLineEdit"), std::to_string(slider->value()));
}

// A form with only the opacity, colour and hide-elements children.
TEST_F(DropShadowPanel, WorksWithoutTheGeometryFields)
{
    // Built by hand in the order Host uses. The children need their object names before
    // FinishCreate, as the panel finds them by name.
    Select(kShadow, 0);
    m_window = std::make_unique<QWidget>();
    auto* panel = new FXUI_DropShadow(m_window.get(), "shadow");
    auto* layout = new QVBoxLayout(panel);
    auto* slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(QStringLiteral("_alphaSlider"));
    layout->addWidget(slider);
    auto* edit = new GUT_LineEdit(panel, QStringLiteral("_alphaLineEdit"));
    layout->addWidget(edit);
    auto* colour = new UI_ColorLabel(panel, "_colorLabel");
    layout->addWidget(colour);
    auto* hide = new QCheckBox(QStringLiteral("Hide"), panel);
    hide->setObjectName(QStringLiteral("_hideElements"));
    layout->addWidget(hide);
    (new QVBoxLayout(m_window.get()))->addWidget(panel);
    panel->SetAnimationSet(&m_set);
    panel->FinishCreate();
    panel->Refresh();
    ASSERT_TRUE(guttest::ShowActive(*m_window));
    // A new QSlider ends at 99, so the 255 comes from the panel.
    EXPECT_EQ(slider->maximum(), 255);

    struct Case
    {
        const char* typed;
        float opacity;
    };
    // Values beyond 0 to 255 are clamped and fractions are cut: 99.9 becomes 99.
    for (const Case c : {Case {"100", 100 / 255.0f}, {"300", 1.0f}, {"-5", 0.0f}, {"99.9", 99 / 255.0f}}) {
        SCOPED_TRACE(c.typed);
        Type(edit, c.typed, true);
        EXPECT_FLOAT_EQ(Shadow().m_opacity, c.opacity);
        // Adding a half before the cut keeps float rounding from turning 99 into 98.
        EXPECT_EQ(slider->value(), int(c.opacity * 255.0f + 0.5f));
    }
    Q_EMIT colour->ColorChanged(QColor(1, 2, 3));
    EXPECT_EQ(Shadow().m_color.Packed() & 0xFFFFFFu, 0x030201u);
    QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(6, hide->height() / 2));
    EXPECT_TRUE(Shadow().m_shadowOnly);
    // Four opacities, one colour and one hide click.
    EXPECT_EQ(UndoDepth(), 6);
}

TEST_F(DropShadowPanel, AnotherKindOfLevelCommitsNothing)
{
    FXUI_DropShadow* panel = Host<FXUI_DropShadow>("FXUI_DropShadow.ui", kTransform, kStart);
    ASSERT_TRUE(panel);
    // Not read from the shadow level, whose 0.5 would show as 127.
    EXPECT_EQ(Text("_alphaLineEdit"), "255");
    Type(Edit("_alphaLineEdit"), "10", true);
    QTest::mouseClick(Child<QAbstractButton>("_resetB"), Qt::LeftButton);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_FLOAT_EQ(Shadow().m_opacity, 0.5f);
}

} // namespace
