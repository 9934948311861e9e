#include "CDopeSheetView.h"
#include "CAnimationSetObj.h"
#include "GUT_TestApp.h"

#include <QTest>

#include <gtest/gtest.h>

class DopeSheetStrip : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
        m_set.SetCurrentDopeSheet(m_set.GetCurrentDopeSheet(), CAnimationSetObj::kScene);
    }
    void TearDown() override { CAnimationSetObj::s_pAS = nullptr; }

    CAnimationSetObj m_set;
};

// Counts the current-cell notices the strip sends.
class CellWatcher : public AS_CellIteratorObserverInterface
{
public:
    CellWatcher() { AS_GlobalCellIteratorObservable().AddObserver(this); }
    ~CellWatcher() override { AS_GlobalCellIteratorObservable().RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        if (data.m_kind == AS_CellIteratorObserverData::kCurrentCellMoved)
            m_moves.push_back(data.m_value);
    }
    std::vector<int> m_moves;
};

TEST_F(DopeSheetStrip, ClickOnAPanelMakesItsFrameCurrentOnce)
{
    CDopeSheetView strip(nullptr);
    strip.resize(420, 110);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    CellWatcher watcher;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.PanelRect(2).center());
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 2);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.PanelRect(2).center());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(watcher.m_moves, std::vector<int>({2})) << "a click on the current panel or between panels moves nothing";
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.PanelRect(0).center());
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 0);

    const QImage shot = strip.grab().toImage();
    for (int panel = 0; panel < CDopeSheetView::kPanels; ++panel) {
        ASSERT_FALSE(strip.PanelImage(panel).isNull()) << "panel " << panel << " rendered";
        EXPECT_EQ(strip.PanelImage(panel).size(), strip.PanelRect(panel).size());
    }
    // The current panel is outlined in its own colour.
    const QRect current = strip.PanelRect(0);
    const QRect other = strip.PanelRect(3);
    EXPECT_NE(shot.pixel(current.left() + 1, current.center().y()), shot.pixel(other.left() + 1, other.center().y()));
}
