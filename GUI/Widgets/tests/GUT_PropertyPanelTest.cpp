/*
 * Checks when a property panel refreshes: not while hidden, once when shown, and from then on by
 * the kind of notice, which comes through the global cell iterator observable or a direct
 * OnUpdateDopeSheetObj call. CountingPanel counts calls instead of doing work, and the tests
 * compare its counters. The last test checks that the focus-loss handler is not entered again from
 * within itself.
 */
#include "WidgetsTestSupport.h"

#include "GUT_PropertyPanel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {

class CountingPanel : public GUT_PropertyPanel
{
public:
    CountingPanel()
        : GUT_PropertyPanel(nullptr, "panel")
    { }
    void SetWorkingDoc(KVODocument*) override { }
    void Refresh() override { ++m_refreshes; }
    void RefreshForFrameChange() override { ++m_frameRefreshes; }
    // Calls back into the function that leads here, so the count stays at 1 only if the base class
    // drops the nested call.
    void OnEditLostFocus() override
    {
        ++m_focusLosses;
        // A message box takes the focus and gives it back: a nested call.
        OnLineEditLostFocus();
    }
    int m_refreshes = 0;
    int m_frameRefreshes = 0;
    int m_focusLosses = 0;
};

void Notify(int kind)
{
    AS_CellIteratorObserverData data;
    data.m_kind = kind;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
}

class PropertyPanelTest : public guttest::GuiTest
{
};

} // namespace

TEST_F(PropertyPanelTest, HiddenPanelIgnoresNoticesAndRefreshesOnceWhenShown)
{
    CountingPanel panel;
    for (int kind = 0; kind < 7; ++kind)
        Notify(kind);
    panel.OnUpdateDopeSheetObj(AS_DopeSheetUpdateData());
    EXPECT_EQ(panel.m_refreshes, 0);
    EXPECT_EQ(panel.m_frameRefreshes, 0);
    // The seven cell notices and the dope sheet update sent so far end in one full refresh, not in
    // one for each.
    panel.show();
    EXPECT_EQ(panel.m_refreshes, 1);
    EXPECT_EQ(panel.m_frameRefreshes, 0);
}

TEST_F(PropertyPanelTest, VisiblePanelRefreshesByTheNoticeTable)
{
    CountingPanel panel;
    panel.show();
    struct CellCase
    {
        int kind, refreshes, frameRefreshes;
    };
    for (const CellCase c : {CellCase {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 1}, {4, 0, 1}, {5, 1, 0}, {6, 0, 0}}) {
        SCOPED_TRACE(c.kind);
        // Showing the panel has already counted a refresh and earlier cases add theirs, so every
        // case starts from zero.
        panel.m_refreshes = panel.m_frameRefreshes = 0;
        Notify(c.kind);
        EXPECT_EQ(panel.m_refreshes, c.refreshes);
        EXPECT_EQ(panel.m_frameRefreshes, c.frameRefreshes);
    }

    using D = AS_DopeSheetUpdateData;
    struct ChangeCase
    {
        int category, kind, refreshes;
    };
    // The category matters as well as the kind: kOtherChange refreshes under the preferences but
    // not under the animation settings.
    const ChangeCase changes[] = {
        {D::kSceneCategory, D::kCurrentSceneChanged, 1},
        {D::kSceneCategory, D::kBeforeCurrentSceneChanged, 0},
        {D::kSceneCategory, D::kSceneRenamed, 0},
        {D::kLevelCategory, D::kLevelsAdded, 1},
        {D::kLevelCategory, D::kLevelRemoved, 1},
        {D::kLevelCategory, D::kLevelRenamed, 0}, // not the current level
        {D::kLevelCategory, D::kElementNoteChanged, 0},
        {D::kDrawingCategory, D::kDrawingContentSet, 1},
        {D::kTimingCategory, D::kCellsChanged, 1},
        {D::kTimingCategory, D::kBeforeCurrentSceneChanged, 0},
        {D::kCompositionOrderCategory, D::kCompositionOrderChanged, 0},
        {D::kScenePlanningCategory, D::kMotionPathPointDeleted, 1},
        {D::kScenePlanningCategory, D::kCameraMoved, 1},
        {D::kAnimSettingsCategory, D::kOtherChange, 0},
        {D::kPreferencesCategory, D::kOtherChange, 1},
        {D::kEffectCategory, D::kColorTransformUpdated, 1},
    };
    for (const ChangeCase& c : changes) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.kind);
        panel.m_refreshes = 0;
        D data;
        data.m_category = c.category;
        data.m_kind = static_cast<D::enNotifKind>(c.kind);
        panel.OnUpdateDopeSheetObj(data);
        EXPECT_EQ(panel.m_refreshes, c.refreshes);
    }
}

TEST_F(PropertyPanelTest, FocusLossHandlerDoesNotNest)
{
    CountingPanel panel;
    auto* field = new QLineEdit(&panel);
    QObject::connect(field, &QLineEdit::editingFinished, &panel, &GUT_BasePanelDlg::OnLineEditLostFocus);
    // The field needs an active window to get the focus, so the test stops here if the panel does
    // not become active.
    ASSERT_TRUE(guttest::ShowActive(panel));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12"));
    // Return makes the line edit emit editingFinished, which starts the outer call; the nested one
    // must leave the count at 1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(panel.m_focusLosses, 1);
}
