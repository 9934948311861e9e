/*
 * Puts single tabs on a bare window with one line edit in place of a loaded form, and checks that
 * they still refresh and commit. The set-up follows the order of SUI_TabWorld::Host: select a
 * level, build the tab with its field, set the animation set, then FinishCreate, Refresh and show.
 * Typing then drives the field as a user would, and the outcome is read from the scene and the
 * undo history.
 */
#include "SUI_TabTestWorld.h"

#include "CCameraTabDlg.h"
#include "CElementTabDlg.h"
#include "CPegTabDlg.h"
#include "GUT_LineEdit.h"

#include <functional>

namespace {

class PartialForm : public SUI_TabWorld
{
};

// A form that holds one field of a tab: the tab finishes, refreshes and
// commits that field alone.
TEST_F(PartialForm, TabsWorkWithTheChildrenTheyFind)
{
    struct Case
    {
        const char* name;
        int32_t level;
        const char* field;
        std::function<GUT_BasePanelDlg*(QWidget*)> make;
        std::function<double()> value;
    };
    const Case cases[] = {
        {"camera", kCamera, "offsetEW",
            [this](QWidget* parent) {
                auto* tab = new CCameraTabDlg(parent, "camera");
                tab->SetAnimationSet(&m_set);
                return tab;
            },
            [this] { return Camera().GetX(); }},
        {"element", kElement, "offsetFB",
            [this](QWidget* parent) {
                auto* tab = new CElementTabDlg(parent, "element");
                tab->SetAnimationSet(&m_set);
                return tab;
            },
            [this] { return Element().GetOffsetFB(); }},
        {"peg", kPeg, "scaleEW",
            [this](QWidget* parent) {
                auto* tab = new CPegTabDlg(parent, "peg");
                tab->SetAnimationSet(&m_set);
                return tab;
            },
            [this] { return Peg().GetPegStaticScaleEW(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Select comes before the tab is built, so Refresh already finds a current level of the
        // matching kind.
        Select(c.level, 0);
        // Replacing the window destroys the previous case's window with its tab and edit, so no
        // two cases share widgets.
        m_window = std::make_unique<QWidget>();
        GUT_BasePanelDlg* tab = c.make(m_window.get());
        auto* edit = new GUT_LineEdit(tab, QString::fromLatin1(c.field));
        (new QVBoxLayout(m_window.get()))->addWidget(tab);
        tab->FinishCreate();
        tab->Refresh();
        ASSERT_TRUE(guttest::ShowActive(*m_window));
        Type(edit, "7", true);
        EXPECT_DOUBLE_EQ(c.value(), 7);
        // The text is compared as well as the value, so a commit that rewrote 7 as 7.00 would fail
        // here.
        EXPECT_EQ(edit->text().toStdString(), "7");
    }
}

// Without a current level of its kind a tab keeps what it showed and
// commits nothing.
TEST_F(PartialForm, NoCurrentLevelLeavesTheTabAsItWas)
{
    // A shadow level is current, so the camera tab has no level of its own to show or change.
    Select(kShadow, 0);
    m_window = std::make_unique<QWidget>();
    auto* tab = new CCameraTabDlg(m_window.get(), "camera");
    tab->SetAnimationSet(&m_set);
    auto* edit = new GUT_LineEdit(tab, QStringLiteral("offsetEW"));
    (new QVBoxLayout(m_window.get()))->addWidget(tab);
    tab->FinishCreate();
    tab->Refresh();
    ASSERT_TRUE(guttest::ShowActive(*m_window));
    EXPECT_EQ(edit->text().toStdString(), "");
    Type(edit, "9", true);
    EXPECT_EQ(UndoDepth(), 0);
}

} // namespace
